// scene: owns the objects, runs the frame, and holds the scene-wide services.
//
// Frame(realDelta) runs, in order: fixed steps (FixedUpdate, then physics().Step: bodies move,
// trigger contacts raised) -> completions() drained -> input().BeginFrame (input, taps) ->
// Start of new components, then Update -> routines and delayed calls that are due ->
// LateUpdate -> removals that fell due (objects and components freed, OnDestroy).
//
// Removal: Destroy with no delay makes the object gone for the game at once (Refs report gone,
// finds skip it, no further callbacks, its children too); it stays in its parent's child list
// (and roots()) until the frame's removal stage frees it. With a delay, the same when the delay
// (game time) falls due.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/main_thread_queue.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/sky.h"
#include "engine/tag_index.h"
#include "engine/time.h"

namespace engine {

class Physics;       // engine/physics.h: default constructible; void Step(Scene&, float fixedDt)
class Input;         // engine/input.h: default constructible; void BeginFrame(Scene&)
class AudioBackend;  // engine/audio.h

class Scene {
public:
    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // Runs OnDestroy on every woken component, ends every routine, then frees everything.
    ~Scene();

    // ---- objects
    GameObject& CreateGameObject(std::string name, GameObject* parent = nullptr);
    // A template root: kept out of play (never woken, updated, or found). Its children are made
    // with CreateGameObject(name, templateRoot).
    GameObject& CreateTemplate(std::string name);
    // Deep copy of the original's tree (objects, components and their fields; Refs into the tree
    // point into the copy), placed at the world position and rotation, then woken if active.
    GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                            GameObject* parent = nullptr);
    // Same, keeping the original's local position and rotation.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Copies the component's object tree and answers the copy's matching component.
    template <class T>
    requires std::derived_from<T, Component> T& Instantiate(const T& component, Vec3 position, Quat rotation,
                                                            GameObject* parent = nullptr) {
        const std::size_t index = LiveComponentIndex(component);
        GameObject& copy = Instantiate(component.gameObject(), position, rotation, parent);
        return static_cast<T&>(LiveComponentAt(copy, index));
    }
    void Destroy(GameObject& object, float delaySeconds = 0.0f);
    void Destroy(Component& component, float delaySeconds = 0.0f);

    // ---- finding (templates and removed objects are never found)
    // Live objects active in the hierarchy with that tag. Valid until the next change of tags,
    // activity or objects: copy it before destroying while iterating.
    const std::vector<GameObject*>& FindGameObjectsWithTag(std::string_view tag) const;
    GameObject* FindWithTag(std::string_view tag) const;
    // Of the objects FindGameObjectsWithTag answers, the one with the smallest squared distance
    // to `origin`, the first in that list on a tie; nullptr if there is none. Scans a packed copy
    // of the positions, not the objects.
    GameObject* FindNearestWithTag(std::string_view tag, Vec3 origin) const;
    // Path of names from a root, "Canvas/Upgrades/DamageButton"; finds inactive objects too.
    GameObject* Find(std::string_view path) const;
    // First live, active component of type T.
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : components_)
            if (!c->destroyed_ && c->gameObject_->activeInHierarchy_)
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // First live component (active or not) whose type is or derives from the named type.
    Component* FindComponentByTypeName(std::string_view typeName) const;
    // Root objects (including ones removed during this frame; check alive()).
    const std::vector<GameObject*>& roots() const { return roots_; }
    const std::vector<GameObject*>& templates() const { return templates_; }
    // A template root by name.
    GameObject* FindTemplate(std::string_view name) const;
    // Live objects outside templates.
    std::size_t objectCount() const { return liveObjects_; }

    // ---- play
    // Wakes the objects built so far (Awake on active ones); from now on AddComponent and
    // Instantiate wake at once.
    void BeginPlay();
    bool playing() const { return playing_; }
    bool tearingDown() const { return inTearDown_; }
    void Frame(float realDeltaSeconds);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    RoutineScheduler& routines() { return routines_; }
    // Completions of outside services, run at the frame's completion stage.
    MainThreadQueue& completions() { return completions_; }

    // ---- hooks to physics, input, audio
    Physics& physics() { return *physics_; }
    Input& input() { return *input_; }
    // Null by default (silence); not owned.
    void SetAudioBackend(AudioBackend* backend) { audioBackend_ = backend; }
    AudioBackend* audioBackend() const { return audioBackend_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);
    // OnTap on the object's enabled components (if it is live and active in the hierarchy).
    void Tap(GameObject& object);

    // ---- services: type-indexed, not owned
    template <class S>
    void SetService(S* service) {
        services_[std::type_index(typeid(S))] = service;
    }
    template <class S>
    S* GetService() const {
        auto it = services_.find(std::type_index(typeid(S)));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second);
    }

    // ---- application events
    void SetApplicationPause(bool paused);
    void SetApplicationFocus(bool focused);
    // OnApplicationQuit on every live woken component, once; then quitRequested() is true.
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    // ---- sky
    const SkyMaterial* sky() const { return sky_.material(); }
    void SetSky(const SkyMaterial* material) { sky_.SetMaterial(material); }
    void RecomputeAmbient() { sky_.RecomputeAmbient(); }
    Color ambientLight() const { return sky_.ambient(); }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct DelayedRemoval {
        double due;
        std::uint64_t seq;
        Ref<GameObject> object;
        Ref<Component> component;
    };

    static std::size_t LiveComponentIndex(const Component& component);
    static Component& LiveComponentAt(GameObject& object, std::size_t index);
    GameObject& NewObject(std::string name, GameObject* parent, bool isTemplate);
    void AdoptComponent(Component& component);
    void WakeObject(GameObject& object);
    void WakeComponent(Component& component);
    void QueueStart(Component& component);
    void MarkObjectDestroyed(GameObject& object);
    void MarkComponentDestroyed(Component& component);
    void OnActiveChanged(GameObject& object);
    void OnParentChanged(GameObject& object, Transform* oldParent);
    void IndexTag(GameObject& object) { tags_.Add(object); }
    void UnindexTag(GameObject& object) { tags_.Remove(object); }
    enum Stage { kUpdateStage, kLateUpdateStage, kFixedUpdateStage, kStageCount };
    void EnterStages(Component& component);
    void LeaveStage(Component& component, int stage);
    void RunStage(int stage);
    void RunFixedSteps();
    void RunStartsAndUpdates();
    void RunRemovals();
    void FreeObjectTree(GameObject& object);
    void TellDestroyed(Component& component);
    void TellTreeDestroyed(GameObject& object);
    void FreeComponent(Component& component);
    GameObject& CopyTree(const GameObject& original, GameObject* parent);

    Time time_;
    RoutineScheduler routines_;
    MainThreadQueue completions_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Input> input_;
    AudioBackend* audioBackend_ = nullptr;
    int screenWidth_ = 1080;
    int screenHeight_ = 1920;
    Sky sky_;
    std::unordered_map<std::type_index, void*> services_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // every object, templates included
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> templates_;
    std::vector<Component*> components_;  // live and pending-free components outside templates
    // Started components that (still) have the stage's callback: the frame walks only these. The
    // object and the component's frame data ride along so all can be fetched ahead of their turn.
    struct StageEntry {
        Component* component;
        GameObject* object;
        const void* frameData;
    };
    std::vector<StageEntry> stages_[kStageCount];
    std::vector<Component*> startQueue_;
    std::vector<Component*> startQueueRunning_;
    TagIndex tags_;
    std::vector<GameObject*> pendingFreeObjects_;    // tree roots marked destroyed
    std::vector<Component*> pendingFreeComponents_;  // components destroyed on their own
    std::vector<Component*> freeingComponents_;      // the batch being freed (kept for its capacity)
    std::vector<GameObject*> freeingObjects_;
    std::vector<GameObject*> removedRoots_;        // sorted, while freeing a batch
    std::vector<DelayedRemoval> delayedRemovals_;  // min-heap on (due, seq)
    std::uint64_t removalSeq_ = 0;
    std::size_t liveObjects_ = 0;
    bool playing_ = false;
    bool quitRequested_ = false;
    bool inTearDown_ = false;
};

}  // namespace engine
