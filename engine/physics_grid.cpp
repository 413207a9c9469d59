// physics_grid: uniform hash grid and flat pair set of the contact pass.
#include "engine/physics_grid.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kCellLimit = 1 << 20;  // cell coordinates are clamped to +-this

int CellOf(float coordinate, float inverseCell) {
    float c = std::floor(coordinate * inverseCell);
    return static_cast<int>(std::clamp(c, static_cast<float>(-kCellLimit), static_cast<float>(kCellLimit)));
}

std::size_t HashCell(int x, int y, int z) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(z) * 83492791u;
    return h;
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

}  // namespace

// ---- SpatialGrid

SpatialGrid::SpatialGrid(float cellSize) { SetCellSize(cellSize); }

void SpatialGrid::SetCellSize(float size) {
    cellSize_ = size > 0.0f ? size : 1.0f;
    inverseCell_ = 1.0f / cellSize_;
}

SpatialGrid::CellRange SpatialGrid::RangeOf(const Aabb& box) const {
    return {CellOf(box.min.x, inverseCell_), CellOf(box.min.y, inverseCell_), CellOf(box.min.z, inverseCell_),
            CellOf(box.max.x, inverseCell_), CellOf(box.max.y, inverseCell_), CellOf(box.max.z, inverseCell_)};
}

std::size_t SpatialGrid::Find(int x, int y, int z) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = HashCell(x, y, z) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.used) return npos;
        if (s.x == x && s.y == y && s.z == z) return i;
    }
}

std::size_t SpatialGrid::FindOrAdd(int x, int y, int z) {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = HashCell(x, y, z) & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (!s.used) {
            s = Slot{x, y, z, 0, 0, true};
            return i;
        }
        if (s.x == x && s.y == y && s.z == z) return i;
    }
}

void SpatialGrid::Build(const Aabb* bounds, std::size_t count) {
    oversized_.clear();
    std::size_t covered = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!Finite(bounds[i])) {
            oversized_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        long long cells = RangeOf(bounds[i]).Count();
        if (cells > kMaxCellsPerItem)
            oversized_.push_back(static_cast<std::uint32_t>(i));
        else
            covered += static_cast<std::size_t>(cells);
    }
    std::size_t wanted = PowerOfTwoAtLeast(covered * 2);
    if (slots_.size() < wanted) slots_.resize(wanted);
    std::fill(slots_.begin(), slots_.end(), Slot{});
    items_.resize(covered);

    auto isOversized = [&](std::size_t i, std::size_t& next) {
        if (next < oversized_.size() && oversized_[next] == i) {
            ++next;
            return true;
        }
        return false;
    };
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (isOversized(i, next)) continue;
        ForEachCell(RangeOf(bounds[i]), [&](int x, int y, int z) { ++slots_[FindOrAdd(x, y, z)].count; });
    }
    std::uint32_t running = 0;
    for (Slot& s : slots_) {
        if (!s.used) continue;
        s.begin = running;
        running += s.count;
        s.count = 0;
    }
    next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (isOversized(i, next)) continue;
        ForEachCell(RangeOf(bounds[i]), [&](int x, int y, int z) {
            Slot& s = slots_[Find(x, y, z)];
            items_[s.begin + s.count++] = static_cast<std::uint32_t>(i);
        });
    }
}

// ---- PairSet

bool PairSet::Insert(std::uint64_t key) {
    if ((size_ + 1) * 2 > table_.size()) Grow();
    std::size_t mask = table_.size() - 1;
    for (std::size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        if (table_[i] == key) return false;
        if (table_[i] == kEmpty) {
            table_[i] = key;
            ++size_;
            return true;
        }
    }
}

bool PairSet::Contains(std::uint64_t key) const {
    if (table_.empty()) return false;
    std::size_t mask = table_.size() - 1;
    for (std::size_t i = HashKey(key) & mask;; i = (i + 1) & mask) {
        if (table_[i] == key) return true;
        if (table_[i] == kEmpty) return false;
    }
}

void PairSet::Clear() {
    if (size_ == 0) return;
    std::fill(table_.begin(), table_.end(), kEmpty);
    size_ = 0;
}

void PairSet::Grow() {
    std::vector<std::uint64_t> old;
    old.swap(table_);
    table_.assign(PowerOfTwoAtLeast(old.size() * 2), kEmpty);
    size_ = 0;
    for (std::uint64_t k : old)
        if (k != kEmpty) Insert(k);
}

}  // namespace engine
