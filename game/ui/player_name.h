// player_name: whether the record holds a name the server registered. A new record carries the
// placeholder "new_player", which the server never registers, until a registration succeeds.
#pragma once

#include <string_view>

#include "game/data/save_data.h"

namespace game {

inline constexpr std::string_view kUnregisteredName = "new_player";

inline bool HasRegisteredName(const SaveData& record) {
    return !record.character_name.empty() && record.character_name != kUnregisteredName;
}

}  // namespace game
