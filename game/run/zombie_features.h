// ZombieFeatures: the small panel a tap on a zombie shows once: its health and what it would
// pay, above the zombie for 3 seconds.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "game/run/zombie_class.h"

namespace game {

class ZombieFeatures : public engine::ComponentOf<ZombieFeatures> {
public:
    static constexpr std::string_view kTypeName = "ZombieFeatures";
    static constexpr float kPanelSeconds = 3.0f;

    engine::Ref<engine::GameObject> Instantiate_Features;  // panel template
    engine::Ref<ZombieClass> zombieFeatures_Take;
    bool already_Instantiate = false;
    engine::Ref<engine::GameObject> TextsParent;

    void OnTap() override;

    static void RegisterOperations(engine::OperationBinder<ZombieFeatures>& ops);
};

}  // namespace game
