// garage_screen: builds the garage part of the scene: the car models and hats on the player's car,
// the showroom with its own models and camera, the cover, and the garage's widgets (tabs,
// arrows, one panel per car and hat with its buy / owned / equip / equipped entries), every
// control bound to its Car_Select operation. Prices and names come from content/garage.toml.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "game/config/load_result.h"
#include "game/garage/car_select.h"

namespace game {

struct GarageContent {
    // Coin prices of cars 2 to 6 (tank_para, traktor_para, ucak_para, motorcycle_para,
    // air_balloon_para) and of hats 2 to 6 (hat2para ... hat6para).
    std::array<int, 5> carPrices{};
    std::array<int, 5> hatPrices{};
    std::array<std::string, Car_Select::kItemCount> carNames;
    std::array<std::string, Car_Select::kItemCount> hatNames;
};

using GarageContentResult = LoadResult<GarageContent>;

// Reads garage content from TOML text; `source` names it in errors.
GarageContentResult ParseGarageContent(std::string_view text, std::string_view source);
GarageContentResult LoadGarageContent(const std::string& path);
// content/garage.toml as shipped with the game.
std::string DefaultGarageContentPath();

// The side-menu entry that opens the garage when the main interface is built first; the garage
// shows the browsed car's 3D view in "Canvas/Garage/Preview".
inline constexpr std::string_view kGarageMenuEntryPath = "Canvas/SideMenu/GarageButton";

// Where the showroom stands, well away from the road.
inline constexpr engine::Vec3 kShowroomPosition{2000.0f, 0.0f, 0.0f};

// Builds the garage from the given content. The idle-run models are the player car's "Models"
// and "Hats" children when the car already carries six of each (each model with a direct child
// tagged "top_pos"), else they are created here; the showroom shows copies of them. The idle
// camera is the object tagged "MainCamera" at build time, if any. Call before scene.BeginPlay().
void BuildGarage(engine::Scene& scene, engine::GameObject& canvas, engine::GameObject& playerCar,
                 Car_Select& carSelect, const GarageContent& content);

// Loads content/garage.toml and builds the garage; when the file is unusable, logs the error
// and builds nothing (the garage then stays empty and inert).
void BuildGarage(engine::Scene& scene, engine::GameObject& canvas, engine::GameObject& playerCar,
                 Car_Select& carSelect);

}  // namespace game
