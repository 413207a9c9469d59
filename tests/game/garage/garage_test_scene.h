// Helpers for the garage tests: rows of plain model objects, each car model with a "top_pos"
// child at its own height, so a test can tell which model a hat was put on.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/scene.h"
#include "game/garage/car_appearance.h"

namespace gametest {

// The hat anchor of car model i sits this high above the model.
inline float TopHeight(int i) {
    return 1.0f + 0.5f * static_cast<float>(i);
}

// Six objects named prefix1..prefix6 under the parent; car models get their anchor.
inline game::ModelList MakeModels(engine::Scene& scene, engine::GameObject& parent, const std::string& prefix,
                                  bool withTopPosition, int count = 6) {
    game::ModelList models;
    for (int i = 0; i < count; ++i) {
        auto& model = scene.CreateGameObject(prefix + std::to_string(i + 1), &parent);
        if (withTopPosition) {
            auto& top = scene.CreateGameObject("TopPos", &model);
            top.SetTag(game::Car_Appearance::kTopPositionTag);
            top.transform().SetLocalPosition({0.0f, TopHeight(i), 0.0f});
        }
        models.emplace_back(&model);
    }
    return models;
}

inline engine::Vec3 TopOf(const game::ModelList& models, int i) {
    return models[static_cast<std::size_t>(i)]->transform().GetChild(0)->position();
}

}  // namespace gametest
