// tag_index: see the header.
#include "engine/tag_index.h"

#include <cstdlib>
#include <new>

#include "engine/object.h"
#include "engine/transform.h"

namespace engine {

namespace {

// Keeps each tag's objects in an array with a packed array of positions beside it, and answers
// nearest-object searches from the positions. A transform without a parent holds a pointer
// straight into its entry, so whatever moves entries must also repair those pointers. Adding,
// retracking and removing raise the tag's moved flag, which a later search reads to decide whether
// its grid still holds.
const std::vector<GameObject*> kNoObjects;

// The process-wide table of moved flags, one per tag bucket of any scene; ids are reused.
struct TagFlagTable {
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::vector<std::uint32_t> freeIds;
};
TagFlagTable& TagFlags() {
    static TagFlagTable* table = new TagFlagTable();  // never destroyed, like the flags
    return *table;
}

// Reuses a released id if there is one, otherwise takes the next, doubling the array when full
// (64, then 128). Growth can move the array, so flags are addressed by id and not by a kept
// pointer.
std::uint32_t AcquireTagFlag() {
    TagFlagTable& table = TagFlags();
    std::uint32_t id;
    if (!table.freeIds.empty()) {
        id = table.freeIds.back();
        table.freeIds.pop_back();
    } else {
        if (table.size == table.capacity) {
            const std::uint32_t capacity = table.capacity == 0 ? 64 : table.capacity * 2;
            auto* flags = static_cast<std::uint8_t*>(std::realloc(detail::gTagMoved, capacity));
            if (flags == nullptr) throw std::bad_alloc();
            detail::gTagMoved = flags;
            table.capacity = capacity;
        }
        id = table.size++;
    }
    // A reused id still carries its old value and grown memory is uninitialised, so the flag is
    // set here.
    detail::gTagMoved[id] = 1;
    return id;
}

void ReleaseTagFlag(std::uint32_t id) {
    TagFlags().freeIds.push_back(id);
}

// Searches after a move that are answered by a pass before the grid is built: a frame with a
// single search (the car's) never pays for a grid.
constexpr std::uint32_t kScansBeforeGrid = 1;

}  // namespace

TagIndex::Bucket::Bucket() : id(AcquireTagFlag()) {}
TagIndex::Bucket::~Bucket() {
    ReleaseTagFlag(id);
}

void TagIndex::Add(GameObject& object) {
    // tagIndexPos_ is the index plus one, with 0 meaning not indexed, which makes a second Add do
    // nothing.
    if (object.tagIndexPos_ != 0 || object.isTemplate_ || object.destroyed_) return;
    Bucket& bucket = buckets_.try_emplace(*object.tag_).first->second;
    const detail::TaggedPosition* before = bucket.positions.data();
    bucket.objects.push_back(&object);
    bucket.positions.push_back(detail::TaggedPosition{Vec3{0.0f}, bucket.id});
    bucket.composed.push_back(0);
    object.tagIndexPos_ = static_cast<std::uint32_t>(bucket.objects.size());
    if (bucket.positions.data() != before) {  // moved: every root's entry pointer follows
        for (std::size_t i = 0; i + 1 < bucket.objects.size(); ++i)
            if (!bucket.composed[i]) bucket.objects[i]->transform_.trackedPosition_ = &bucket.positions[i];
    }
    Track(bucket, bucket.objects.size() - 1);
}

// Safe to repeat: composedCount changes only when the entry's state flips.
void TagIndex::Track(Bucket& bucket, std::size_t pos) {
    Transform& t = bucket.objects[pos]->transform_;
    const bool composed = t.parent_ != nullptr;
    if (bucket.composed[pos] != static_cast<std::uint8_t>(composed)) {
        bucket.composed[pos] = static_cast<std::uint8_t>(composed);
        if (composed)
            ++bucket.composedCount;
        else
            --bucket.composedCount;
    }
    t.trackedPosition_ = composed ? nullptr : &bucket.positions[pos];
    // For a root the local position is the world position; for a composed entry it is a
    // placeholder that Nearest overwrites before searching.
    bucket.positions[pos].position = t.localPosition_;
    detail::gTagMoved[bucket.id] = 1;
}

void TagIndex::Retrack(GameObject& object) {
    if (object.tagIndexPos_ == 0) return;
    Track(buckets_.find(std::string_view(*object.tag_))->second, object.tagIndexPos_ - 1);
}

// The bucket is found through the object's current tag, so this must run before the tag changes.
// The last entry fills the gap, so removal takes constant time but does not keep the order.
void TagIndex::Remove(GameObject& object) {
    if (object.tagIndexPos_ == 0) return;
    Bucket& bucket = buckets_.find(std::string_view(*object.tag_))->second;
    const std::size_t pos = object.tagIndexPos_ - 1;
    if (bucket.composed[pos]) --bucket.composedCount;
    const std::size_t lastPos = bucket.objects.size() - 1;
    GameObject* last = bucket.objects[lastPos];
    bucket.objects[pos] = last;
    bucket.positions[pos] = bucket.positions[lastPos];
    bucket.composed[pos] = bucket.composed[lastPos];
    last->tagIndexPos_ = static_cast<std::uint32_t>(pos + 1);
    if (!bucket.composed[pos]) last->transform_.trackedPosition_ = &bucket.positions[pos];
    bucket.objects.pop_back();
    bucket.positions.pop_back();
    bucket.composed.pop_back();
    // Cleared after the swap because the object may itself be the last entry, in which case the
    // lines above have just set these fields again.
    object.tagIndexPos_ = 0;
    object.transform_.trackedPosition_ = nullptr;
    detail::gTagMoved[bucket.id] = 1;
}

const std::vector<GameObject*>& TagIndex::Objects(std::string_view tag) const {
    auto it = buckets_.find(tag);
    return it == buckets_.end() ? kNoObjects : it->second.objects;
}

GameObject* TagIndex::Nearest(std::string_view tag, Vec3 origin) const {
    auto it = buckets_.find(tag);
    if (it == buckets_.end() || it->second.objects.empty()) return nullptr;
    // The packed copy and the grid are caches of the objects' positions: refreshing them changes
    // nothing seen from outside.
    auto& bucket = const_cast<Bucket&>(it->second);
    const std::size_t count = bucket.objects.size();
    const detail::TaggedPosition* positions = bucket.positions.data();
    if (bucket.composedCount != 0) {  // under parents, positions move unseen: always a pass
        for (std::size_t i = 0; i < count; ++i)
            if (bucket.composed[i]) bucket.positions[i].position = bucket.objects[i]->transform_.position();
        return bucket.objects[NearestByScan(positions, count, origin)];
    }
    // This path is reached only with no composed entries, so every position change raises the
    // flag.
    std::uint8_t& moved = detail::gTagMoved[bucket.id];
    if (moved) {
        moved = 0;
        bucket.searchesSinceMove = 0;
    }
    // With kScansBeforeGrid at 1, the first search after a move scans and leaves the counter at 1,
    // the second leaves it at 2 and builds the grid, and later ones reuse it until the flag is
    // raised.
    if (bucket.searchesSinceMove++ < kScansBeforeGrid)
        return bucket.objects[NearestByScan(positions, count, origin)];
    if (bucket.searchesSinceMove == kScansBeforeGrid + 1) bucket.grid.Build(positions, count);
    return bucket.objects[bucket.grid.Nearest(positions, count, origin)];
}

}  // namespace engine
