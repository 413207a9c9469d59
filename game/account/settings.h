// settings: the settings panel. So far the load of the stored values when the record arrives.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"

namespace game {

class settings : public engine::ComponentOf<settings> {
public:
    static constexpr std::string_view kTypeName = "settings";
    static inline settings* instance = nullptr;

    void Yukle();
    void Kaydet() {}

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    static void RegisterOperations(engine::OperationBinder<settings>& ops) {
        ops.Add("Yukle", &settings::Yukle);
        ops.Add("Kaydet", &settings::Kaydet);
    }
};

}  // namespace game
