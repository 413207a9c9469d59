// physics_grid: the contact pass's broad phase (a uniform grid) and its pair set.
//
// Both keep their storage between steps, so a steady scene allocates nothing per step.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics_shapes.h"

namespace engine {

// Buckets item indexes by the grid cells their bounds cover. When the occupied block of cells
// is compact (the usual case: everything near the road) the cells are one dense array filled
// by a counting sort; a sparse layout falls back to a hash table of cells. Items that would
// cover more than kMaxCellsPerItem cells (a ground plane, a huge marker) go to a list every
// query visits.
class SpatialGrid {
public:
    static constexpr int kMaxCellsPerItem = 64;

    explicit SpatialGrid(float cellSize);

    float cellSize() const { return cellSize_; }
    void SetCellSize(float size);

    // Rebuilds the buckets from the bounds of items 0..count-1. `expectedQueries` (how many
    // queries will follow) lets a sparse layout still take the dense array when the many cheap
    // look-ups pay for its cells. Each item also covers the cells up to `reach` below its bounds
    // in x and z: a query box no wider than that then looks in the one cell of its low corner.
    void Build(const Aabb* bounds, std::size_t count, std::size_t expectedQueries = 0, float reach = 0.0f);

    // Calls visit(index) for every item whose bounds may meet the box (all that do, and some
    // that do not); an item may be visited more than once, callers filter repeats.
    template <class Visit>
    void Query(const Aabb& box, Visit&& visit) const;

private:
    // Cells span the ground plane (x, z) only: the world is flat, and a column of cells would
    // cost more than it saves.
    struct CellRange {
        int x0, z0, x1, z1;
        long long Count() const { return static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1); }
    };
    struct Slot {
        std::int32_t x = 0, z = 0;
        std::uint32_t begin = 0;  // into items_
        std::uint32_t count = 0;
        bool used = false;
    };

    static constexpr float kCellLimit = 1 << 20;  // cell coordinates are clamped to +-this
    // Without branches: every solid of the step comes through here.
    static int CellOf(float coordinate, float inverseCell) {
        float c = coordinate * inverseCell;
        c = c > -kCellLimit ? c : -kCellLimit;  // NaN too: a broken position overlaps nothing anyway
        c = c < kCellLimit ? c : kCellLimit;
        const int i = static_cast<int>(c);  // truncates towards zero
        return i - static_cast<int>(c < static_cast<float>(i));
    }
    CellRange RangeOf(const Aabb& box) const {
        return {CellOf(box.min.x, inverseCell_), CellOf(box.min.z, inverseCell_),
                CellOf(box.max.x, inverseCell_), CellOf(box.max.z, inverseCell_)};
    }
    void BuildDense();
    void BuildHashed();
    std::size_t DenseIndex(int x, int z) const {
        return static_cast<std::size_t>(x - block_.x0) * static_cast<std::size_t>(block_.z1 - block_.z0 + 1) +
               static_cast<std::size_t>(z - block_.z0);
    }
    std::size_t Find(int x, int z) const;  // slot index or npos
    std::size_t FindOrAdd(int x, int z);
    void Rehash(std::size_t size);
    template <class F>
    static void ForEachCell(const CellRange& r, F&& f);
    template <class Visit>
    static void VisitRun(const std::uint32_t* first, const std::uint32_t* last, Visit& visit) {
        for (; first != last; ++first) visit(*first);
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    float cellSize_;
    float inverseCell_;
    float reach_ = 0.0f;  // of this build
    bool dense_ = true;
    bool empty_ = true;
    CellRange block_{0, 0, 0, 0};        // occupied cells, dense mode
    std::vector<std::uint32_t> starts_;  // dense mode: first item of each cell, plus an end
    std::vector<CellRange> ranges_;      // per item, this build; x0 > x1 marks oversized
    std::vector<Slot> slots_;            // hash mode: open addressing, at most half full
    std::vector<std::uint32_t> used_;    // hash mode: filled slots
    std::vector<std::uint32_t> items_;   // item indexes grouped by cell
    std::vector<std::uint32_t> oversized_;
};

// A flat open-addressing set of unordered pairs of 32-bit ids. The keys are also kept in the
// order they went in, so a walk and a clear cost the pairs held, not the table's size (which stays
// at the largest crowd seen, such as a volley of bullets spawned together).
class PairSet {
public:
    static std::uint64_t Key(std::uint32_t a, std::uint32_t b) {
        if (a > b) std::swap(a, b);
        return (static_cast<std::uint64_t>(a) << 32) | b;
    }
    static std::uint32_t First(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
    static std::uint32_t Second(std::uint64_t key) { return static_cast<std::uint32_t>(key); }

    // True when the key was not there before.
    bool Insert(std::uint64_t key);
    bool Contains(std::uint64_t key) const;
    void Clear();  // keeps the storage
    std::size_t size() const { return keys_.size(); }

    // Every key, in the order it went in.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (std::uint64_t k : keys_) visit(k);
    }

    void swap(PairSet& other) noexcept {
        table_.swap(other.table_);
        keys_.swap(other.keys_);
    }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    void Grow();
    void Place(std::uint64_t key);  // into the table only, known absent
    std::vector<std::uint64_t> table_;
    std::vector<std::uint64_t> keys_;
};

// ---- template definitions

template <class F>
void SpatialGrid::ForEachCell(const CellRange& r, F&& f) {
    for (int x = r.x0; x <= r.x1; ++x)
        for (int z = r.z0; z <= r.z1; ++z) f(x, z);
}

template <class Visit>
void SpatialGrid::Query(const Aabb& box, Visit&& visit) const {
    VisitRun(oversized_.data(), oversized_.data() + oversized_.size(), visit);
    if (empty_) return;
    const std::uint32_t* items = items_.data();
    // A box within the items' reach: any item it meets covers its low corner's cell.
    const bool corner = box.max.x - box.min.x <= reach_ && box.max.z - box.min.z <= reach_;
    if (corner && dense_) {
        const int x = CellOf(box.min.x, inverseCell_), z = CellOf(box.min.z, inverseCell_);
        if (x < block_.x0 || x > block_.x1 || z < block_.z0 || z > block_.z1) return;
        const std::size_t cell = DenseIndex(x, z);
        VisitRun(items + starts_[cell], items + starts_[cell + 1], visit);
        return;
    }
    CellRange r = RangeOf(box);
    if (corner) r.x1 = r.x0, r.z1 = r.z0;
    if (dense_) {
        r = {std::max(r.x0, block_.x0), std::max(r.z0, block_.z0), std::min(r.x1, block_.x1),
             std::min(r.z1, block_.z1)};
        if (r.x0 > r.x1 || r.z0 > r.z1) return;
        ForEachCell(r, [&](int x, int z) {
            const std::size_t cell = DenseIndex(x, z);
            VisitRun(items + starts_[cell], items + starts_[cell + 1], visit);
        });
        return;
    }
    auto visitSlot = [&](const Slot& s) { VisitRun(items + s.begin, items + s.begin + s.count, visit); };
    if (r.Count() > static_cast<long long>(used_.size())) {
        // A query box wider than the filled cells: walking those is cheaper.
        for (std::uint32_t at : used_) {
            const Slot& s = slots_[at];
            if (s.x >= r.x0 && s.x <= r.x1 && s.z >= r.z0 && s.z <= r.z1) visitSlot(s);
        }
        return;
    }
    ForEachCell(r, [&](int x, int z) {
        const std::size_t at = Find(x, z);
        if (at != npos) visitSlot(slots_[at]);
    });
}

}  // namespace engine
