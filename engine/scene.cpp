// scene: object lifetime, finding objects, copying trees, and the frame's stages.
#include "engine/scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"

namespace engine {

namespace {
// Order for the delayed removals, as a "less than" for std heaps: the earliest due is in front,
// and of two due at 3.0 the one with the lower seq.
bool HeapLater(double dueA, std::uint64_t seqA, double dueB, std::uint64_t seqB) {
    return dueA != dueB ? dueA > dueB : seqA > seqB;
}
}  // namespace

// ---- construction and tear-down

Scene::Scene() : physics_(std::make_unique<Physics>()), input_(std::make_unique<Input>()) {}

Scene::~Scene() {
    inTearDown_ = true;
    // With playing_ off, objects and components created by an OnDestroy below are not woken.
    playing_ = false;
    // OnDestroy for every woken component not yet told, so singleton pointers are cleared.
    for (std::size_t i = 0; i < components_.size(); ++i) TellDestroyed(*components_[i]);
    // Must come before the objects are freed, because it writes to the owners of the routines, and
    // locals of those routines may still use components.
    routines_.DestroyAll();
    objects_.clear();
}

// ---- objects

GameObject& Scene::NewObject(std::string name, GameObject* parent, bool isTemplate) {
    // A destroyed parent is ignored and the object becomes a top-level one. Being a template, on
    // the other hand, is inherited from the parent.
    if (parent != nullptr && parent->destroyed_) parent = nullptr;
    isTemplate = isTemplate || (parent != nullptr && parent->isTemplate_);
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), isTemplate));
    // Stays valid when objects_ grows, since the vector holds pointers and the object itself does
    // not move.
    GameObject& object = *owned;
    object.sceneIndex_ = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back(std::move(owned));
    if (parent != nullptr) {
        object.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&object.transform_);
        // A child made under an inactive parent starts inactive in the hierarchy, and so is
        // neither indexed by tag nor marked awoken below.
        object.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        (isTemplate ? templates_ : roots_).push_back(&object);
    }
    if (!isTemplate) {
        ++liveObjects_;
        if (object.activeInHierarchy_) IndexTag(object);
        if (playing_ && object.activeInHierarchy_) object.awoken_ = true;
    }
    return object;
}

GameObject& Scene::CreateGameObject(std::string name, GameObject* parent) {
    return NewObject(std::move(name), parent, false);
}

GameObject& Scene::CreateTemplate(std::string name) {
    return NewObject(std::move(name), nullptr, true);
}

void Scene::AdoptComponent(Component& component) {
    components_.push_back(&component);
    // Stored as position plus one, so that 0 can mean "not registered"; FreeComponent relies on
    // it. An object's sceneIndex_ is the plain position.
    component.sceneIndex_ = static_cast<std::uint32_t>(components_.size());
    GameObject& object = *component.gameObject_;
    if (playing_ && object.activeInHierarchy_) WakeComponent(component);
}

void Scene::WakeComponent(Component& component) {
    // An earlier Awake may have removed or deactivated the object.
    if (component.awoken_ || component.destroyed_ || !component.gameObject_->activeInHierarchy_) return;
    // Set before the call, so that an Awake which leads back here, for example by activating its
    // own object, does not run twice. TellDestroyed uses the same flag to pair OnDestroy with
    // Awake.
    component.awoken_ = true;
    component.Awake();
    // Awake may have destroyed or disabled the component, so both are looked at only now.
    if (!component.destroyed_ && component.enabled_) QueueStart(component);
}

void Scene::WakeObject(GameObject& object) {
    if (object.destroyed_ || object.isTemplate_ || !object.activeInHierarchy_) return;
    object.awoken_ = true;
    // Walked by index because Awake may add components and reallocate the list. One added that way
    // is already awake when the loop gets to it, and WakeComponent returns at once. Components
    // wake before the children do.
    for (std::size_t i = 0; i < object.components_.size(); ++i) WakeComponent(*object.components_[i]);
    const auto& children = object.transform_.children_;
    for (std::size_t i = 0; i < children.size(); ++i) WakeObject(*children[i]->gameObject_);
}

void Scene::QueueStart(Component& component) {
    // The flag keeps a component from being queued twice and tells FreeComponent whether the queue
    // has to be searched.
    if (component.startQueued_ || component.started_) return;
    component.startQueued_ = true;
    startQueue_.push_back(&component);
}

void Scene::OnActiveChanged(GameObject& object) {
    // Deactivation needs no work here: RunStage and RunStartsAndUpdates check the active state
    // themselves.
    if (playing_ && object.activeInHierarchy_) WakeObject(object);
}

void Scene::OnParentChanged(GameObject& object, Transform* oldParent) {
    if (object.destroyed_) return;
    // Expects the new parent to be set already. The top-level list changes only when the object
    // gains its first parent or loses its last; a move from one parent to another leaves it alone.
    auto& list = object.isTemplate_ ? templates_ : roots_;
    const Transform* parent = object.transform_.parent_;
    if (oldParent == nullptr && parent != nullptr)
        list.erase(std::remove(list.begin(), list.end(), &object), list.end());
    if (oldParent != nullptr && parent == nullptr) list.push_back(&object);
    // The active state follows the new parent and has to be settled before OnActiveChanged, which
    // wakes the subtree if it has become active.
    object.UpdateActiveInHierarchy(parent == nullptr || parent->gameObject_->activeInHierarchy_);
    OnActiveChanged(object);
    tags_.Retrack(object);
}

// ---- tag index

const std::vector<GameObject*>& Scene::FindGameObjectsWithTag(std::string_view tag) const {
    return tags_.Objects(tag);
}

GameObject* Scene::FindNearestWithTag(std::string_view tag, Vec3 origin) const {
    return tags_.Nearest(tag, origin);
}

GameObject* Scene::FindTemplate(std::string_view name) const {
    // Looks through top-level templates only; objects below a template are not in this list.
    for (GameObject* t : templates_)
        if (!t->destroyed_ && t->name_ == name) return t;
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    const auto& found = FindGameObjectsWithTag(tag);
    return found.empty() ? nullptr : found.front();
}

GameObject* Scene::Find(std::string_view path) const {
    // "/World/Door" and "World/Door" are the same path: a root named World, then its child Door.
    // Inactive objects are found too, and templates are not.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    GameObject* current = nullptr;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        // Without a slash, find gives npos and substr takes the whole rest, which makes this the
        // last step.
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        GameObject* next = nullptr;
        if (current == nullptr) {
            for (GameObject* root : roots_)
                if (!root->destroyed_ && root->name_ == name) {
                    next = root;
                    break;
                }
        } else {
            for (Transform* child : current->transform_.children_)
                if (!child->gameObject_->destroyed_ && child->gameObject_->name_ == name) {
                    next = child->gameObject_;
                    break;
                }
        }
        // There is no backtracking. If two roots are called World and only the second has a child
        // Door, "World/Door" gives null, since the first World was taken.
        if (next == nullptr) return nullptr;
        current = next;
    }
    return current;
}

Component* Scene::FindComponentByTypeName(std::string_view typeName) const {
    const OperationRegistry& registry = OperationRegistry::Instance();
    for (Component* c : components_)
        if (!c->destroyed_ && registry.IsA(c->TypeName(), typeName)) return c;
    return nullptr;
}

// ---- copying trees

GameObject& Scene::Instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
    GameObject& copy = CopyTree(original, parent);
    // Placed before it is woken, so that Awake already sees the final position and rotation.
    copy.transform_.SetPosition(position);
    copy.transform_.SetRotation(rotation);
    if (playing_) WakeObject(copy);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, GameObject* parent) {
    GameObject& copy = CopyTree(original, parent);
    if (playing_) WakeObject(copy);
    return copy;
}

std::size_t Scene::LiveComponentIndex(const Component& component) {
    std::size_t index = 0;
    for (const auto& c : component.gameObject_->components_) {
        if (c.get() == &component) break;
        // Destroyed components are not counted, to match a copy that lacks them: with three
        // components of which the second is destroyed, the third has index 1.
        if (!c->destroyed_) ++index;
    }
    return index;
}

Component& Scene::LiveComponentAt(GameObject& object, std::size_t index) {
    return *object.components_[index];  // a fresh copy holds exactly the original's live components
}

namespace {
// Preorder list of the live objects of a tree.
void CollectTree(const GameObject& object, std::vector<const GameObject*>& out) {
    // The top object is added whether or not it is alive; only its descendants are filtered.
    out.push_back(&object);
    for (const Transform* child : object.transform().children())
        if (child->gameObject().alive()) CollectTree(child->gameObject(), out);
}
}  // namespace

GameObject& Scene::CopyTree(const GameObject& original, GameObject* parent) {
    if (parent != nullptr && (parent->destroyed_ || parent->isTemplate_)) parent = nullptr;
    // Reserve a slot for every object and component of the copy, so Refs copied while cloning can
    // be pointed at the copy's counterpart before it exists.
    std::vector<const GameObject*> originals;
    // The list is complete before the copy is linked anywhere, so copying a tree to a place inside
    // itself does not copy the copy.
    CollectTree(original, originals);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (const GameObject* o : originals) {
        // Slot 0 means the object has no Ref slot, so there is nothing to redirect for it.
        if (o->refSlot() != 0) pairs.emplace_back(o->refSlot(), detail::AcquireRefSlot(nullptr));
        for (const auto& c : o->components_)
            if (!c->destroyed_ && c->refSlot() != 0)
                pairs.emplace_back(c->refSlot(), detail::AcquireRefSlot(nullptr));
    }
    // Sorted by the original's slot, then split into two parallel arrays: pairs (7,20) and (3,21)
    // become from {3,7} and to {21,20}.
    std::sort(pairs.begin(), pairs.end());
    std::vector<std::uint32_t> from(pairs.size());
    std::vector<std::uint32_t> to(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) std::tie(from[i], to[i]) = pairs[i];
    const detail::RefRemap remap{from.data(), to.data(), static_cast<std::uint32_t>(pairs.size())};
    // Put back after the cloning, so that an outer remap stays in force if one was active. The
    // remap points into local vectors and must not stay set after this function.
    const detail::RefRemap* previous = detail::gActiveRemap;
    detail::gActiveRemap = &remap;

    std::vector<GameObject*> copies;
    copies.reserve(originals.size());
    for (const GameObject* o : originals) {
        auto owned = std::unique_ptr<GameObject>(new GameObject(*this, *o));
        GameObject* copy = owned.get();
        copy->sceneIndex_ = static_cast<std::uint32_t>(objects_.size());
        // Exactly the lists the original has: thousands of copies then hold no spare room.
        copy->components_.reserve(o->components_.size());
        copy->transform_.children_.reserve(o->transform_.children_.size());
        objects_.push_back(std::move(owned));
        if (o != &original) {  // link under the copy of the original's parent (already made: preorder)
            const GameObject& originalParent = o->transform_.parent_->gameObject();
            // originals and copies run in parallel, so the parent's position in one is its copy's
            // position in the other.
            const std::size_t at =
                std::find(originals.begin(), originals.end(), &originalParent) - originals.begin();
            copy->transform_.parent_ = &copies[at]->transform_;
            copies[at]->transform_.children_.push_back(&copy->transform_);
        }
        for (const auto& c : o->components_) {
            // Leaving these out is what makes an index from LiveComponentIndex fit the copy
            // directly.
            if (c->destroyed_) continue;
            std::unique_ptr<Component> clone = c->Clone();
            // The clone is tied to its new object by hand; it enters components_ only in the last
            // loop, once the whole tree is built.
            clone->gameObject_ = copy;
            clone->transform_ = &copy->transform_;
            clone->scene_ = this;
            copy->components_.push_back(std::move(clone));
        }
        copies.push_back(copy);
    }
    detail::gActiveRemap = previous;
    for (std::uint32_t slot : to)  // slots whose object did not take them (a copy that made its own)
        if (detail::gRefTable.slots[slot].target == nullptr) detail::ReleaseRefSlot(slot);

    GameObject& root = *copies.front();
    if (parent != nullptr) {
        root.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&root.transform_);
    } else {
        roots_.push_back(&root);
    }
    for (GameObject* copy : copies) {
        const Transform* p = copy->transform_.parent_;
        // Works in one pass because a parent comes before its children, so its state is final when
        // a child reads it. An inactive top makes the whole copy inactive. Nothing is woken here;
        // Instantiate does that.
        copy->activeInHierarchy_ = copy->activeSelf_ && (p == nullptr || p->gameObject_->activeInHierarchy_);
        ++liveObjects_;
        if (copy->activeInHierarchy_) IndexTag(*copy);
        for (auto& c : copy->components_) {
            components_.push_back(c.get());
            c->sceneIndex_ = static_cast<std::uint32_t>(components_.size());
        }
    }
    return root;
}

// ---- removal

void Scene::Destroy(GameObject& object, float delaySeconds) {
    if (object.destroyed_) return;
    if (delaySeconds > 0.0f) {
        // Due in game time: at 12.0 with a delay of 0.5 the object goes at 12.5, and not while the
        // time scale is 0. The Ref lets RunRemovals notice that the object has gone in the
        // meantime.
        delayedRemovals_.push_back(
            DelayedRemoval{time_.time_ + delaySeconds, removalSeq_++, Ref<GameObject>(&object), {}});
        std::push_heap(delayedRemovals_.begin(), delayedRemovals_.end(),
                       [](const auto& a, const auto& b) { return HeapLater(a.due, a.seq, b.due, b.seq); });
        return;
    }
    // The object counts as destroyed from now on, but its memory stays until RunRemovals, so
    // pointers held in this frame can still be read.
    MarkObjectDestroyed(object);
    pendingFreeObjects_.push_back(&object);
}

void Scene::Destroy(Component& component, float delaySeconds) {
    if (component.destroyed_) return;
    if (delaySeconds > 0.0f) {
        delayedRemovals_.push_back(
            DelayedRemoval{time_.time_ + delaySeconds, removalSeq_++, {}, Ref<Component>(&component)});
        std::push_heap(delayedRemovals_.begin(), delayedRemovals_.end(),
                       [](const auto& a, const auto& b) { return HeapLater(a.due, a.seq, b.due, b.seq); });
        return;
    }
    MarkComponentDestroyed(component);
    pendingFreeComponents_.push_back(&component);
}

void Scene::MarkComponentDestroyed(Component& component) {
    // Set before OnStateChanged, so that an override which reads the state, as Rigidbody does to
    // inform the physics, sees the new one.
    component.destroyed_ = true;
    component.OnStateChanged();
    component.ReleaseRef();
}

void Scene::MarkObjectDestroyed(GameObject& object) {
    // A child destroyed earlier on its own is passed over, so liveObjects_ goes down once per
    // object.
    if (object.destroyed_) return;
    UnindexTag(object);
    object.destroyed_ = true;
    object.ReleaseRef();
    if (!object.isTemplate_) --liveObjects_;
    for (auto& c : object.components_)
        if (!c->destroyed_) MarkComponentDestroyed(*c);
    // Descendants are marked but not queued; FreeObjectTree reaches them from the queued top.
    for (Transform* child : object.transform_.children_) MarkObjectDestroyed(*child->gameObject_);
}

void Scene::FreeComponent(Component& component) {
    // From here on, each list of the scene that holds a raw pointer to the component lets go of it
    // before the caller frees the memory.
    routines_.StopAll(component);
    for (int stage = 0; stage < kStageCount; ++stage) LeaveStage(component, stage);
    if (component.sceneIndex_ != 0) {
        const std::size_t pos = component.sceneIndex_ - 1;
        // The last component fills the gap, so removal is cheap but the order is not kept. With
        // five components, removing the second moves the fifth to position 1 and gives it
        // sceneIndex_ 2.
        Component* last = components_.back();
        components_[pos] = last;
        last->sceneIndex_ = static_cast<std::uint32_t>(pos + 1);
        components_.pop_back();
        // Must follow the swap: when the component is itself the last one, the lines above have
        // just written its index again.
        component.sceneIndex_ = 0;
    }
    if (component.startQueued_) {
        startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), &component), startQueue_.end());
        component.startQueued_ = false;
    }
}

void Scene::FreeObjectTree(GameObject& object) {
    for (Transform* child : object.transform_.children_) FreeObjectTree(*child->gameObject_);
    for (auto& c : object.components_) FreeComponent(*c);
    // Read after the children are freed, since each of those removals may have moved this object
    // to another position in objects_.
    const std::size_t pos = object.sceneIndex_;
    // Taken out first and destroyed at the end, so objects_ and its indices are already consistent
    // when the destructor runs.
    std::unique_ptr<GameObject> owned = std::move(objects_[pos]);
    if (pos + 1 != objects_.size()) {
        objects_[pos] = std::move(objects_.back());
        objects_[pos]->sceneIndex_ = static_cast<std::uint32_t>(pos);
    }
    objects_.pop_back();
    owned.reset();
}

void Scene::RunRemovals() {
    auto later = [](const DelayedRemoval& a, const DelayedRemoval& b) {
        return HeapLater(a.due, a.seq, b.due, b.seq);
    };
    while (!delayedRemovals_.empty() && delayedRemovals_.front().due <= time_.time_) {
        std::pop_heap(delayedRemovals_.begin(), delayedRemovals_.end(), later);
        DelayedRemoval removal = std::move(delayedRemovals_.back());
        delayedRemovals_.pop_back();
        // A removal holds either an object or a component, and the other Ref is empty. Destroy
        // without a delay puts the target on the pending lists handled below.
        if (GameObject* o = removal.object.Get()) Destroy(*o);
        if (Component* c = removal.component.Get()) Destroy(*c);
    }
    // OnDestroy may destroy or create more; repeat until nothing is pending.
    for (int round = 0; round < 16 && (!pendingFreeObjects_.empty() || !pendingFreeComponents_.empty());
         ++round) {
        std::vector<Component*>& components = freeingComponents_;
        std::vector<GameObject*>& objects = freeingObjects_;
        // Destroy calls made by an OnDestroy land in the emptied pending lists and are handled in
        // the next round. What is left after 16 rounds waits for the next frame.
        components.swap(pendingFreeComponents_);
        objects.swap(pendingFreeObjects_);
        // OnDestroy first, while everything is still in memory.
        for (Component* c : components) TellDestroyed(*c);
        for (GameObject* o : objects) TellTreeDestroyed(*o);
        // Components removed on their own leave their (live) objects.
        for (Component* c : components) {
            // Still in memory even if it is being removed as well, because objects are freed after
            // this loop. The tree's removal then no longer finds this component.
            GameObject& owner = *c->gameObject_;
            FreeComponent(*c);
            auto& list = owner.components_;
            list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; }));
        }
        // Detach every removed tree from its parent first, so nested ones free once.
        for (GameObject* o : objects) {
            if (Transform* p = o->transform_.parent_) {
                auto& siblings = p->children_;
                siblings.erase(std::remove(siblings.begin(), siblings.end(), &o->transform_), siblings.end());
                o->transform_.parent_ = nullptr;
            }
        }
        // Removed roots are exactly the removed trees' tops: the lists are filtered on their own
        // pointers (a bit mask first, then a sorted look-up), without reading every root object.
        removedRoots_.assign(objects.begin(), objects.end());
        std::sort(removedRoots_.begin(), removedRoots_.end());
        // 256 bits, one for each value the hash below can give.
        std::uint64_t mask[4] = {0, 0, 0, 0};
        auto bit = [](const GameObject* o) {
            const auto h =
                static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(o) >> 6) * 0x9E3779B1u);
            return h >> 24;  // 0..255
        };
        // The upper two bits of the hash choose the word and the lower six the bit: 130 is word 2,
        // bit 2.
        for (const GameObject* o : removedRoots_) mask[bit(o) >> 6] |= std::uint64_t{1} << (bit(o) & 63);
        auto removed = [&](GameObject* o) {
            const std::uint32_t b = bit(o);
            // A clear bit proves that the object is not being removed. A set bit may come from
            // another object with the same hash, so the sorted list decides.
            return (mask[b >> 6] >> (b & 63) & 1) != 0 &&
                   std::binary_search(removedRoots_.begin(), removedRoots_.end(), o);
        };
        roots_.erase(std::remove_if(roots_.begin(), roots_.end(), removed), roots_.end());
        templates_.erase(std::remove_if(templates_.begin(), templates_.end(), removed), templates_.end());
        for (GameObject* o : objects) FreeObjectTree(*o);
        // Needed for the next swap, which hands these vectors to the pending lists; left filled,
        // they would bring freed pointers back.
        components.clear();
        objects.clear();
    }
}

void Scene::TellDestroyed(Component& component) {
    // A component that never had Awake gets no OnDestroy. Clearing the flag before the call also
    // keeps a component reached twice, on its own and through its object, from being told twice.
    if (!component.awoken_) return;
    component.awoken_ = false;
    component.OnDestroy();
}

void Scene::TellTreeDestroyed(GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) TellDestroyed(*object.components_[i]);
    for (std::size_t i = 0; i < object.transform_.children_.size(); ++i)
        TellTreeDestroyed(*object.transform_.children_[i]->gameObject_);
}

// ---- the frame

void Scene::BeginPlay() {
    if (playing_) return;
    // Set first, so that objects created by an Awake are woken on creation. The loop goes by index
    // because such objects can be appended to roots_.
    playing_ = true;
    for (std::size_t i = 0; i < roots_.size(); ++i) WakeObject(*roots_[i]);
}

void Scene::SetScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
}

void Scene::Frame(float realDeltaSeconds) {
    if (!playing_) BeginPlay();
    // A negative or NaN delta fails the comparison and counts as 0, so the clocks do not run
    // backwards for it.
    const float real = realDeltaSeconds > 0.0f ? realDeltaSeconds : 0.0f;
    const float scaled = real * time_.timeScale_;
    ++time_.frameCount_;
    time_.unscaledDeltaTime_ = real;
    time_.deltaTime_ = scaled;
    time_.unscaledTime_ += real;
    time_.time_ += scaled;
    // Comes before the stages that run game code, so that a wait started in one of them is new to
    // this frame and not resumed by this frame's RunDue.
    routines_.BeginFrame(time_.time_, time_.unscaledTime_);

    // The order of the stages is what game code can count on: fixed steps, completions, input,
    // starts and updates, routines, late updates. Removals come last, so what is destroyed during
    // a frame stays in memory until its stages are over.
    RunFixedSteps();
    completions_.Drain();
    input_->BeginFrame(*this);
    RunStartsAndUpdates();
    routines_.RunDue();
    RunStage(kLateUpdateStage);
    RunRemovals();
}

void Scene::EnterStages(Component& component) {
    for (int stage = 0; stage < kStageCount; ++stage) {
        // Bit n of skip_ belongs to stage n, which the static_assert in RunStage ties to the named
        // constants. A nonzero slot means the component is already in that list.
        if (component.stageSlot_[stage] != 0 || (component.skip_ & (1u << stage))) continue;
        stages_[stage].push_back({&component, component.gameObject_, component.FrameData()});
        component.stageSlot_[stage] = static_cast<std::uint32_t>(stages_[stage].size());
    }
}

// The entry is blanked, not filled from the end: the lists keep the order components started in,
// which is also (nearly) the order their memory was taken in, so a stage reads memory in a row.
// The next run of the stage closes the gaps.
void Scene::LeaveStage(Component& component, int stage) {
    // Slots are position plus one and 0 is "not in this list", so FreeComponent can ask for each
    // stage without checking first.
    if (component.stageSlot_[stage] == 0) return;
    stages_[stage][component.stageSlot_[stage] - 1] = StageEntry{nullptr, nullptr, nullptr};
    component.stageSlot_[stage] = 0;
}

void Scene::RunStage(int stage) {
    static_assert(Component::kSkipUpdate == 1u << kUpdateStage &&
                  Component::kSkipLateUpdate == 1u << kLateUpdateStage &&
                  Component::kSkipFixedUpdate == 1u << kFixedUpdateStage);
    auto& list = stages_[stage];
    const std::uint8_t skipBit = static_cast<std::uint8_t>(1u << stage);
    // The lists only grow when components start, never during a stage, and only this loop and
    // the removal stage take entries out. Entries that stay slide down over the gaps as it goes.
    // The component's first line (vtable pointer, flags), its frame data and the object's first
    // two lines (flags, transform, tracked position) are asked for a few turns early; further
    // ahead, the lines of that many turns fill the memory queue and slow the walk down.
    constexpr std::size_t kAhead = 8;
    const std::size_t count = list.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count && list[i + kAhead].component != nullptr) {
            const StageEntry& next = list[i + kAhead];
            __builtin_prefetch(next.component);
            __builtin_prefetch(next.object);
            __builtin_prefetch(reinterpret_cast<const char*>(next.object) + 64);
            if (next.frameData != nullptr) __builtin_prefetch(next.frameData);
        }
        const StageEntry entry = list[i];
        Component* c = entry.component;
        if (c == nullptr) continue;
        // A disabled or inactive component misses its call but keeps its entry, so it goes on at
        // its old place when it is active again.
        if (c->enabled_ && !c->destroyed_ && entry.object->activeInHierarchy_) {
            switch (stage) {
                case kUpdateStage:
                    c->Update();
                    break;
                case kLateUpdateStage:
                    c->LateUpdate();
                    break;
                default:
                    c->FixedUpdate();
                    break;
            }
            // The bit can be set during the call. The entry is then dropped, and since EnterStages
            // checks the same bit, the component does not come back to this stage.
            if (c->skip_ & skipBit) {
                c->stageSlot_[stage] = 0;
                continue;
            }
        }
        // Closes gaps in place: for A, gap, B, the entry of B moves to position 1 and its slot
        // becomes 2. Without the new slot, LeaveStage would blank the wrong entry.
        if (kept != i) {
            list[kept] = entry;
            c->stageSlot_[stage] = static_cast<std::uint32_t>(kept + 1);
        }
        ++kept;
    }
    assert(list.size() == count && "components enter the stages only before the updates");
    list.resize(kept);
}

void Scene::RunFixedSteps() {
    constexpr double kStep = Time::kFixedDeltaTime;
    // Time above the limit is dropped, not caught up later, so one long frame cannot cause an
    // unbounded run of steps.
    time_.fixedAccumulator_ = std::min(time_.fixedAccumulator_ + time_.deltaTime_,
                                       static_cast<double>(Time::kMaxFixedTimePerFrame));
    // The tolerance keeps rounding from delaying a step: an accumulator 5e-8 short of kStep still
    // steps and carries -5e-8 over, so no time is gained.
    while (time_.fixedAccumulator_ >= kStep - 1e-7) {
        time_.fixedAccumulator_ -= kStep;
        time_.fixedTime_ += kStep;
        time_.inFixedStep_ = true;
        // FixedUpdate runs before the physics, so forces it adds count in this same step.
        RunStage(kFixedUpdateStage);
        physics_->Step(*this, Time::kFixedDeltaTime);
        time_.inFixedStep_ = false;
    }
}

void Scene::RunStartsAndUpdates() {
    startQueueRunning_.clear();
    // A component queued by one of the Start calls below goes into the emptied queue and gets its
    // own Start in the next frame.
    startQueueRunning_.swap(startQueue_);
    for (Component* c : startQueueRunning_) {
        if (c->destroyed_ || c->started_) {
            // Also spares FreeComponent a search, since the component is no longer in startQueue_.
            c->startQueued_ = false;
            continue;
        }
        if (!c->isActiveAndEnabled()) {
            startQueue_.push_back(c);  // waits until its object is active and it is enabled
            continue;
        }
        c->startQueued_ = false;
        // Set before Start, so that QueueStart turns the component away if Start leads back to it.
        c->started_ = true;
        c->Start();
        // Entering here gives the component its first Update in this same frame, but its first
        // FixedUpdate in a later one, as this frame's fixed steps are over.
        if (!c->destroyed_) EnterStages(*c);
    }
    startQueueRunning_.clear();
    RunStage(kUpdateStage);
}

// ---- taps and application events

void Scene::Tap(GameObject& object) {
    if (object.destroyed_ || object.isTemplate_ || !object.activeInHierarchy_) return;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        // Checked again for each component, because an earlier OnTap may have destroyed or
        // deactivated the object.
        if (c->awoken_ && c->enabled_ && !c->destroyed_ && object.activeInHierarchy_) c->OnTap();
    }
}

namespace {
template <class F>
void ForEachWoken(const std::vector<Component*>& components, F&& call) {
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i];
        // Does not look at enabled_, so disabled components hear application events too. The
        // awoken_ test is left to the callers. The index loop allows for callbacks that add
        // components.
        if (c->alive() && c->gameObject().activeInHierarchy()) call(*c);
    }
}
}  // namespace

void Scene::SetApplicationPause(bool paused) {
    ForEachWoken(components_, [&](Component& c) {
        if (c.awoken_) c.OnApplicationPause(paused);
    });
}

void Scene::SetApplicationFocus(bool focused) {
    ForEachWoken(components_, [&](Component& c) {
        if (c.awoken_) c.OnApplicationFocus(focused);
    });
}

void Scene::Quit() {
    if (quitRequested_) return;
    // Set before the callbacks, so that an OnApplicationQuit which calls Quit again returns at
    // once.
    quitRequested_ = true;
    ForEachWoken(components_, [](Component& c) {
        if (c.awoken_) c.OnApplicationQuit();
    });
}

}  // namespace engine
