// key_mapping: see the header.
#include "client/key_mapping.h"

namespace client {

namespace {

struct KeyPair {
    SDL_Scancode scancode;
    engine::KeyCode key;
};

// Several scancodes may share one key, but a scancode needs a single row, since the lookup stops
// at the first match.
constexpr KeyPair kKeys[] = {
    {SDL_SCANCODE_ESCAPE, engine::KeyCode::Escape},       {SDL_SCANCODE_AC_BACK, engine::KeyCode::Escape},
    {SDL_SCANCODE_RETURN, engine::KeyCode::Return},       {SDL_SCANCODE_KP_ENTER, engine::KeyCode::Return},
    {SDL_SCANCODE_BACKSPACE, engine::KeyCode::Backspace}, {SDL_SCANCODE_TAB, engine::KeyCode::Tab},
    {SDL_SCANCODE_SPACE, engine::KeyCode::Space},         {SDL_SCANCODE_LEFT, engine::KeyCode::LeftArrow},
    {SDL_SCANCODE_RIGHT, engine::KeyCode::RightArrow},    {SDL_SCANCODE_UP, engine::KeyCode::UpArrow},
    {SDL_SCANCODE_DOWN, engine::KeyCode::DownArrow},
};

}  // namespace

// Scans the table from the top; a scancode without a row falls through to None, which is how
// unread keys are dropped without an error.
engine::KeyCode MapScancode(SDL_Scancode scancode) {
    for (const KeyPair& pair : kKeys)
        if (pair.scancode == scancode) return pair.key;
    return engine::KeyCode::None;
}

}  // namespace client
