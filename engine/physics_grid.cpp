// physics_grid: uniform hash grid and flat pair set of the contact pass.
#include "engine/physics_grid.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::size_t HashCell(int x, int z) {
    std::uint64_t h = static_cast<std::uint32_t>(x) * 0x9E3779B97F4A7C15ULL ^
                      static_cast<std::uint32_t>(z) * 0x165667B19E3779F9ULL;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

std::size_t HashKey(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key);
}

std::size_t PowerOfTwoAtLeast(std::size_t n) {
    std::size_t p = 16;
    while (p < n) p <<= 1;
    return p;
}

bool Finite(const Aabb& box) {
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.min.z) &&
           std::isfinite(box.max.x) && std::isfinite(box.max.y) && std::isfinite(box.max.z);
}

// The bounds moved down by `reach` in x and z, and by a little more: enough that a box no wider
// than `reach` which meets the bounds has its low corner inside, whatever the rounding.
Aabb Reached(const Aabb& box, float reach) {
    if (reach <= 0.0f) return box;
    constexpr float kSlack = 1.0f / (1 << 20);
    Aabb out = box;
    out.min.x -= reach + (std::fabs(box.min.x) + reach) * kSlack;
    out.min.z -= reach + (std::fabs(box.min.z) + reach) * kSlack;
    return out;
}

}  // namespace

// ---- SpatialGrid

SpatialGrid::SpatialGrid(float cellSize) {
    SetCellSize(cellSize);
}

void SpatialGrid::SetCellSize(float size) {
    cellSize_ = size > 0.0f ? size : 1.0f;
    inverseCell_ = 1.0f / cellSize_;
}

std::size_t SpatialGrid::Find(int x, int z) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = HashCell(x, z) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.used) return npos;
        if (s.x == x && s.z == z) return i;
    }
}

std::size_t SpatialGrid::FindOrAdd(int x, int z) {
    if ((used_.size() + 1) * 2 > slots_.size()) Rehash(slots_.size() * 2);
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = HashCell(x, z) & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (!s.used) {
            s = Slot{x, z, 0, 0, true};
            used_.push_back(static_cast<std::uint32_t>(i));
            return i;
        }
        if (s.x == x && s.z == z) return i;
    }
}

void SpatialGrid::Rehash(std::size_t size) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(PowerOfTwoAtLeast(size), Slot{});
    used_.clear();
    std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (!s.used) continue;
        std::size_t i = HashCell(s.x, s.z) & mask;
        while (slots_[i].used) i = (i + 1) & mask;
        slots_[i] = s;
        used_.push_back(static_cast<std::uint32_t>(i));
    }
}

void SpatialGrid::Build(const Aabb* bounds, std::size_t count, std::size_t expectedQueries, float reach) {
    reach_ = reach > 0.0f ? reach : 0.0f;
    oversized_.clear();
    ranges_.resize(count);
    std::size_t covered = 0;
    bool any = false;
    CellRange block{0, 0, -1, -1};
    for (std::size_t i = 0; i < count; ++i) {
        CellRange& r = ranges_[i];
        if (Finite(bounds[i])) r = RangeOf(Reached(bounds[i], reach_));
        if (!Finite(bounds[i]) || r.Count() > kMaxCellsPerItem) {
            oversized_.push_back(static_cast<std::uint32_t>(i));
            r = CellRange{1, 0, 0, 0};  // x0 > x1: in no cell
            continue;
        }
        covered += static_cast<std::size_t>(r.Count());
        if (!any) {
            block = r;
            any = true;
        } else {
            block = {std::min(block.x0, r.x0), std::min(block.z0, r.z0), std::max(block.x1, r.x1),
                     std::max(block.z1, r.z1)};
        }
    }
    empty_ = !any;
    items_.resize(covered);
    if (!any) return;
    block_ = block;
    // Dense when the block has no more than a few cells per covered cell or per query.
    constexpr long long kMinDenseCells = 4096;
    dense_ = block.Count() <= std::max(kMinDenseCells, static_cast<long long>(covered + expectedQueries) * 4);
    if (dense_)
        BuildDense();
    else
        BuildHashed();
}

void SpatialGrid::BuildDense() {
    std::size_t cells = static_cast<std::size_t>(block_.Count());
    starts_.assign(cells + 1, 0);
    for (const CellRange& r : ranges_)
        if (r.x0 <= r.x1) ForEachCell(r, [&](int x, int z) { ++starts_[DenseIndex(x, z) + 1]; });
    for (std::size_t c = 1; c <= cells; ++c) starts_[c] += starts_[c - 1];
    // Shifted by one cell, so the fill below leaves starts_[c] at the first item of cell c.
    for (std::size_t c = cells; c > 0; --c) starts_[c] = starts_[c - 1];
    starts_[0] = 0;
    for (std::uint32_t i = 0; i < ranges_.size(); ++i) {
        const CellRange& r = ranges_[i];
        if (r.x0 <= r.x1) ForEachCell(r, [&](int x, int z) { items_[starts_[DenseIndex(x, z) + 1]++] = i; });
    }
}

void SpatialGrid::BuildHashed() {
    for (std::uint32_t i : used_) slots_[i] = Slot{};
    used_.clear();
    if (slots_.empty()) slots_.assign(PowerOfTwoAtLeast(64), Slot{});
    for (const CellRange& r : ranges_)
        if (r.x0 <= r.x1) ForEachCell(r, [&](int x, int z) { ++slots_[FindOrAdd(x, z)].count; });
    std::uint32_t running = 0;
    for (std::uint32_t i : used_) {
        Slot& s = slots_[i];
        s.begin = running;
        running += s.count;
        s.count = 0;
    }
    for (std::uint32_t i = 0; i < ranges_.size(); ++i) {
        const CellRange& r = ranges_[i];
        if (r.x0 <= r.x1)
            ForEachCell(r, [&](int x, int z) {
                Slot& s = slots_[Find(x, z)];
                items_[s.begin + s.count++] = i;
            });
    }
}

// ---- PairSet

bool PairSet::Insert(std::uint64_t key) {
    if ((keys_.size() + 1) * 2 > table_.size()) Grow();
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        if (table_[i] == key) return false;
        if (table_[i] == kEmpty) {
            table_[i] = key;
            keys_.push_back(key);
            return true;
        }
    }
}

bool PairSet::Contains(std::uint64_t key) const {
    if (table_.empty()) return false;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        if (table_[i] == key) return true;
        if (table_[i] == kEmpty) return false;
    }
}

// A crowd empties the whole table; a few keys empty only their own slots, each found by probing
// as Insert did (slots emptied before it on the way are passed over: the key is known to be
// there), so the table ends all empty either way.
void PairSet::Clear() {
    if (keys_.size() * 4 >= table_.size()) {
        std::fill(table_.begin(), table_.end(), kEmpty);
    } else {
        const std::size_t mask = table_.size() - 1;
        for (std::uint64_t key : keys_) {
            std::size_t i = HashKey(key) & mask;
            while (table_[i] != key) i = (i + 1) & mask;
            table_[i] = kEmpty;
        }
    }
    keys_.clear();
}

void PairSet::Place(std::uint64_t key) {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = HashKey(key) & mask;
    while (table_[i] != kEmpty) i = (i + 1) & mask;
    table_[i] = key;
}

void PairSet::Grow() {
    table_.assign(PowerOfTwoAtLeast(table_.size() * 2), kEmpty);
    for (std::uint64_t k : keys_) Place(k);
}

}  // namespace engine
