// BuildingManager: a marker component on the buildings' parent; it has no behaviour of its own.
#pragma once

#include <string_view>

#include "engine/component.h"

namespace game {

class BuildingManager : public engine::ComponentOf<BuildingManager> {
public:
    static constexpr std::string_view kTypeName = "BuildingManager";
};

}  // namespace game
