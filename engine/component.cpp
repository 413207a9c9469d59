// component: the base component's place, enable flag, routines and delayed calls.
#include "engine/component.h"

#include <atomic>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace engine {

// Implements the enabled flag, the queueing of Start, routines and named delayed calls. Routines
// and delayed calls are kept by the scene's scheduler, so those calls first check that the
// component has an object to reach the scene through. A copy keeps the enabled flag and type id
// but belongs to no object yet.
Component::Component(const Component& other)
    : RefTarget(other), enabled_(other.enabled_), typeId_(other.typeId_) {}

std::uint16_t Component::NextTypeId() {
    static std::atomic<std::uint16_t> last{0};
    // Incrementing first makes the first id 1, which keeps 0 free for components without one.
    return ++last;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    OnStateChanged();
    // Enabling before Awake queues nothing here, and once started_ is set, switching off and on
    // does not queue Start again.
    if (enabled && !started_ && awoken_ && !destroyed_) gameObject_->scene().QueueStart(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

void Component::StartRoutine(Routine routine) {
    if (destroyed_ || gameObject_ == nullptr || gameObject_->isTemplate() || scene().tearingDown()) return;
    if (!gameObject_->activeInHierarchy()) {
        // Routines end when their object goes inactive, so one cannot start there.
        Log::Warning("routine not started: object " + gameObject_->name() + " is inactive");
        return;
    }
    scene().routines().Start(*this, std::move(routine));
}

void Component::StopAllRoutines() {
    if (gameObject_ != nullptr) scene().routines().StopAll(*this);
}

void Component::Invoke(std::string_view operationName, float delaySeconds) {
    if (destroyed_ || gameObject_ == nullptr || gameObject_->isTemplate()) return;
    scene().routines().Invoke(*this, std::string(operationName), delaySeconds);
}

void Component::CancelInvoke() {
    ++invokeEpoch_;
}

bool Component::IsInvoking() const {
    return gameObject_ != nullptr && scene().routines().IsInvoking(*this);
}

}  // namespace engine
