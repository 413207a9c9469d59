// gorevler_manager: the six missions. So far only the check that kills and other progress call.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"

namespace game {

class gorevler_manager : public engine::ComponentOf<gorevler_manager> {
public:
    static constexpr std::string_view kTypeName = "gorevler_manager";
    static inline gorevler_manager* instance = nullptr;

    void CheckGorev();

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    static void RegisterOperations(engine::OperationBinder<gorevler_manager>& ops) {
        ops.Add("CheckGorev", &gorevler_manager::CheckGorev);
    }
};

}  // namespace game
