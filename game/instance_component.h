// InstanceComponent: the base of a component the rest of the game reaches through one static
// pointer. The pointer is set when the component wakes and cleared when that same component is
// freed, so a later copy that woke in the meantime stays reachable.
//
//   class RoadManager : public InstanceComponent<RoadManager> {
//       void Awake() override;  // calls InstanceComponent::Awake() first
//   };
#pragma once

#include "engine/component.h"

namespace game {

template <class T, class Base = engine::Component>
class InstanceComponent : public engine::ComponentOf<T, Base> {
public:
    using engine::ComponentOf<T, Base>::ComponentOf;

    static inline T* instance = nullptr;

    void Awake() override { instance = static_cast<T*>(this); }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace game
