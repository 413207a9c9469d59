// ScopedInstance: points a component type's static `instance` at a component for one scope
// (a test or a fixture) and clears it at the end, also when an assertion ends the test early,
// so no later test finds a pointer to a component that is gone.
#pragma once

namespace game::testing {

template <class T>
class ScopedInstance {
public:
    explicit ScopedInstance(T& component) : component_(&component) { T::instance = &component; }
    ~ScopedInstance() {
        if (T::instance == component_) T::instance = nullptr;
    }
    ScopedInstance(const ScopedInstance&) = delete;
    ScopedInstance& operator=(const ScopedInstance&) = delete;

private:
    T* component_;
};

}  // namespace game::testing
