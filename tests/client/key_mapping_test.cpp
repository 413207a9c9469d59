// Key mapping: physical keys to the engine's keys; both back keys mean Escape.
#include "client/key_mapping.h"

#include <gtest/gtest.h>

namespace client {
namespace {

TEST(KeyMappingTest, MapsTheKeysTheGameReads) {
    const struct {
        SDL_Scancode scancode;
        engine::KeyCode key;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, engine::KeyCode::Escape},
        {SDL_SCANCODE_AC_BACK, engine::KeyCode::Escape},
        {SDL_SCANCODE_RETURN, engine::KeyCode::Return},
        {SDL_SCANCODE_KP_ENTER, engine::KeyCode::Return},
        {SDL_SCANCODE_BACKSPACE, engine::KeyCode::Backspace},
        {SDL_SCANCODE_LEFT, engine::KeyCode::LeftArrow},
        {SDL_SCANCODE_DOWN, engine::KeyCode::DownArrow},
        {SDL_SCANCODE_A, engine::KeyCode::None},
        {SDL_SCANCODE_F11, engine::KeyCode::None},  // full screen is the window's, not the game's
    };
    for (const auto& c : cases) EXPECT_EQ(MapScancode(c.scancode), c.key) << static_cast<int>(c.scancode);
}

}  // namespace
}  // namespace client
