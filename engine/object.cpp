// object: GameObject's tag, activity and components; the scene keeps the indexes up to date.
#include "engine/object.h"

#include <mutex>
#include <set>

#include "engine/scene.h"

namespace engine {

// Keeps an object's tag, active state and component list consistent with the scene's indexes. Tags
// are interned, so objects with equal tags share one string. Activity flows down the hierarchy:
// SetActive changes the object's own flag, then UpdateActiveInHierarchy recomputes the effective
// one for it and its descendants, indexing or unindexing tags on the way.
const std::string* GameObject::SharedTag(std::string_view tag) {
    // Never destroyed: objects may change tags from static destructors after everything else.
    static auto* lock = new std::mutex();
    static auto* tags = new std::set<std::string, std::less<>>();
    const std::lock_guard<std::mutex> held(*lock);
    auto found = tags->find(tag);
    if (found == tags->end()) found = tags->emplace(tag).first;
    // Set nodes never move and no tag is erased, so the pointer stays valid for good.
    return &*found;
}

const std::string* GameObject::UntaggedTag() {
    static const std::string* const untagged = SharedTag(kUntagged);
    return untagged;
}

GameObject::GameObject(Scene& scene, std::string name, bool isTemplate)
    : isTemplate_(isTemplate), scene_(&scene), name_(std::move(name)) {}

GameObject::GameObject(Scene& scene, const GameObject& original)
    : RefTarget(original),
      activeSelf_(original.activeSelf_),
      scene_(&scene),
      name_(original.name_),
      tag_(original.tag_) {
    // Only the local pose is copied; parent and child links are not taken over, nor are
    // components.
    transform_.localPosition_ = original.transform_.localPosition_;
    transform_.localRotation_ = original.transform_.localRotation_;
    transform_.localScale_ = original.transform_.localScale_;
}

GameObject::~GameObject() = default;

void GameObject::SetTag(std::string_view tag) {
    if (*tag_ == tag) return;
    const bool indexed = tagIndexPos_ != 0;
    // The object must leave the index while tag_ still holds the old tag. An unindexed object just
    // changes its tag and is indexed under it on activation.
    if (indexed) scene_->UnindexTag(*this);
    tag_ = SharedTag(tag);
    if (indexed) scene_->IndexTag(*this);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const Transform* parent = transform_.parent();
    // A root counts as having an active parent.
    UpdateActiveInHierarchy(parent == nullptr || parent->gameObject().activeInHierarchy_);
    scene_->OnActiveChanged(*this);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Children depend on this value alone, so if it is unchanged the whole subtree can be skipped,
    // as when a child is switched on under an inactive parent.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!isTemplate_ && !destroyed_) {
        if (now) {
            scene_->IndexTag(*this);
        } else {
            scene_->UnindexTag(*this);
            for (auto& c : components_) c->StopAllRoutines();  // routines end when their object goes inactive
        }
    }
    for (Transform* child : transform_.children()) child->gameObject().UpdateActiveInHierarchy(now);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = this;
    c.transform_ = &transform_;
    c.scene_ = scene_;
    components_.push_back(std::move(component));
    // A component added to a destroyed object is marked destroyed at once and never reaches the
    // scene, though the list still owns it.
    if (destroyed_) {
        c.destroyed_ = true;
        c.OnStateChanged();
        c.ReleaseRef();
        return;
    }
    if (!isTemplate_) scene_->AdoptComponent(c);
}

std::vector<Component*> GameObject::components() const {
    std::vector<Component*> list;
    list.reserve(components_.size());
    // Destroyed components can still be in the list, so callers get a filtered copy.
    for (const auto& c : components_)
        if (!c->destroyed_) list.push_back(c.get());
    return list;
}

}  // namespace engine
