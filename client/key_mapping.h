// key_mapping: the engine key each physical key stands for. Escape and the Android-style back
// key both mean KeyCode::Escape (the game's "back").
#pragma once

#include <SDL_scancode.h>

#include "engine/input.h"

namespace client {

// KeyCode::None for keys the game does not read.
engine::KeyCode MapScancode(SDL_Scancode scancode);

}  // namespace client
