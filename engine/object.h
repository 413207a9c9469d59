// object: GameObject, a named, tagged node of the scene with a transform and components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/transform.h"

namespace engine {

class Scene;

// Aligned to a cache line, with the flags and the transform's local values in its first line:
// the frame and the physics read those for thousands of objects.
class alignas(64) GameObject : public RefTarget, public ArenaAllocated {
public:
    static constexpr std::string_view kUntagged = "Untagged";

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return *tag_; }
    void SetTag(std::string_view tag);
    bool CompareTag(std::string_view tag) const { return *tag_ == tag; }
    // Every object with a tag points at one shared copy of it: a pass that asks the same
    // question of thousands of objects a frame takes the copy once and compares addresses.
    static const std::string& SharedTagName(std::string_view tag) { return *SharedTag(tag); }
    bool HasSharedTag(const std::string& shared) const { return tag_ == &shared; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    // Part of a template tree: never woken, updated or found.
    bool isTemplate() const { return isTemplate_; }
    // Not removed (Destroy not yet called on it or an ancestor).
    bool alive() const { return !destroyed_; }

    // ---- components
    template <class T, class... A>
    T& AddComponent(A&&... args) {
        OperationRegistry::Instance().EnsureRegistered<T>();
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        component->typeId_ = Component::TypeIdOf<T>();
        T& added = *component;
        Attach(std::move(component));
        return added;
    }
    // First live component of type T (or derived from it), nullptr if none.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        return found;
    }
    // This object first, then its descendants depth first. Inactive ones only if includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const Transform* child : transform_.children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // This object's and its descendants' (depth first). Inactive ones only if includeInactive.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    // The live components, in the order they were added.
    std::vector<Component*> components() const;
    std::size_t componentCount() const { return components_.size(); }
    Component& componentAt(std::size_t index) const { return *components_[index]; }

private:
    friend class Scene;
    friend class TagIndex;
    friend class Transform;
    friend class Component;

    GameObject(Scene& scene, std::string name, bool isTemplate);
    // A copy of `original`'s own data (name, tag, active flag, local transform); no components.
    GameObject(Scene& scene, const GameObject& original);

    void Attach(std::unique_ptr<Component> component);
    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return;
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        for (const Transform* child : transform_.children())
            child->gameObject().CollectInChildren(found, includeInactive);
    }
    void UpdateActiveInHierarchy(bool parentActive);

    // Hot fields first (read every frame), names last.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool isTemplate_ = false;
    bool awoken_ = false;
    bool destroyed_ = false;
    Transform transform_{*this};
    std::uint32_t sceneIndex_ = 0;   // position in the scene's object list
    std::uint32_t tagIndexPos_ = 0;  // position in the tag index bucket, +1 (0: not indexed)
    Scene* scene_;
    std::vector<std::unique_ptr<Component>> components_;
    std::string name_;
    // Tags are few and shared by thousands of objects: each object points at one copy of its own.
    static const std::string* SharedTag(std::string_view tag);
    static const std::string* UntaggedTag();
    const std::string* tag_ = UntaggedTag();
};

}  // namespace engine
