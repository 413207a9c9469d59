// ref: the process-wide slot table behind Ref, and the remap used while copying a tree.
#include "engine/ref.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/object_arena.h"

namespace engine {

namespace detail {

namespace {
// The table is read at random by every Ref lookup (a zombie's portal, a bullet's target), so it
// lives in large pages: one translation covers a large page's worth of slots.
void Grow(RefTable& table) {
    constexpr std::size_t kSlotsPerPage = kLargePage / sizeof(RefSlot);
    const std::size_t capacity = table.capacity == 0 ? kSlotsPerPage : std::size_t{table.capacity} * 2;
    auto* slots = static_cast<RefSlot*>(AllocateLargePages(capacity * sizeof(RefSlot)));
    if (table.slots != nullptr)
        std::memcpy(static_cast<void*>(slots), table.slots, table.size * sizeof(RefSlot));
    std::free(table.slots);
    table.slots = slots;
    table.capacity = static_cast<std::uint32_t>(capacity);
    if (table.size == 0) {
        table.slots[0] = RefSlot{};  // slot 0 stands for "no target"
        table.size = 1;
    }
}
}  // namespace

std::uint32_t AcquireRefSlot(RefTarget* target) {
    RefTable& table = gRefTable;
    std::uint32_t index;
    if (table.freeHead != 0) {
        index = table.freeHead;
        table.freeHead = table.slots[index].nextFree;
    } else {
        if (table.size == table.capacity) Grow(table);
        index = table.size++;
        table.slots[index].generation = 0;
    }
    RefSlot& slot = table.slots[index];
    slot.target = target;
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;  // 0 never names a live target
    slot.nextFree = 0;
    return index;
}

void ReleaseRefSlot(std::uint32_t index) {
    RefTable& table = gRefTable;
    RefSlot& slot = table.slots[index];
    slot.target = nullptr;
    ++slot.generation;  // every Ref held so far no longer matches
    slot.nextFree = table.freeHead;
    table.freeHead = index;
}

void BindRefSlot(std::uint32_t index, RefTarget* target) {
    gRefTable.slots[index].target = target;
}

void RemapRef(std::uint32_t& slot, std::uint32_t& generation) {
    const RefRemap& remap = *gActiveRemap;
    if (slot == 0 || gRefTable.slots[slot].generation != generation) return;
    const std::uint32_t* end = remap.from + remap.count;
    const std::uint32_t* it = std::lower_bound(remap.from, end, slot);
    if (it == end || *it != slot) return;
    slot = remap.to[it - remap.from];
    generation = gRefTable.slots[slot].generation;
}

}  // namespace detail

RefTarget::RefTarget() {
    refSlot_ = detail::AcquireRefSlot(this);
    refGeneration_ = detail::gRefTable.slots[refSlot_].generation;
}

RefTarget::RefTarget(const RefTarget& original) {
    const detail::RefRemap* remap = detail::gActiveRemap;
    if (remap != nullptr && original.refSlot_ != 0) {
        const std::uint32_t* end = remap->from + remap->count;
        const std::uint32_t* it = std::lower_bound(remap->from, end, original.refSlot_);
        if (it != end && *it == original.refSlot_) {
            refSlot_ = remap->to[it - remap->from];
            refGeneration_ = detail::gRefTable.slots[refSlot_].generation;
            detail::BindRefSlot(refSlot_, this);
            return;
        }
    }
    refSlot_ = detail::AcquireRefSlot(this);
    refGeneration_ = detail::gRefTable.slots[refSlot_].generation;
}

RefTarget::~RefTarget() {
    ReleaseRef();
}

void RefTarget::ReleaseRef() {
    if (refSlot_ == 0) return;
    detail::ReleaseRefSlot(refSlot_);
    refSlot_ = 0;
    refGeneration_ = 0;
}

}  // namespace engine
