// nearest_grid: the scan, and the grid search that gives the same answer.
#include "engine/nearest_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Fewer points than this are scanned: a grid would not pay for itself.
constexpr std::size_t kSmallestGridded = 64;
constexpr std::size_t kPointsPerCell = 2;
constexpr std::size_t kMostCells = std::size_t{1} << 16;

float DistanceSq(const detail::TaggedPosition& point, Vec3 origin) {
    const Vec3 d = point.position - origin;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

bool Finite(float v) {
    return std::isfinite(v);
}

}  // namespace

std::size_t NearestByScan(const detail::TaggedPosition* points, std::size_t count, Vec3 origin) {
    // The first point is kept unless a later one is strictly nearer. Four lanes take every fourth
    // point each, keeping their own first strict minimum; the lanes then meet by distance, the
    // lower index winning a tie: the same answer as one pass.
    float best = DistanceSq(points[0], origin);
    std::size_t bestIndex = 0;
    if (best != best) return 0;  // not a number first: nothing compares nearer
    constexpr std::size_t kLanes = 4;
    constexpr std::size_t kNone = ~std::size_t{0};
    float laneBest[kLanes];
    std::size_t laneIndex[kLanes];
    for (std::size_t l = 0; l < kLanes; ++l) {
        laneBest[l] = std::numeric_limits<float>::infinity();
        laneIndex[l] = kNone;
    }
    std::size_t i = 1;
    for (; i + kLanes <= count; i += kLanes)
        for (std::size_t l = 0; l < kLanes; ++l) {
            const float d = DistanceSq(points[i + l], origin);
            if (d < laneBest[l]) {
                laneBest[l] = d;
                laneIndex[l] = i + l;
            }
        }
    for (; i < count; ++i) {  // the rest come after every lane's points: lane 0 takes them
        const float d = DistanceSq(points[i], origin);
        if (d < laneBest[0]) {
            laneBest[0] = d;
            laneIndex[0] = i;
        }
    }
    for (std::size_t l = 0; l < kLanes; ++l) {
        if (laneIndex[l] == kNone) continue;
        if (laneBest[l] < best || (laneBest[l] == best && laneIndex[l] < bestIndex)) {
            best = laneBest[l];
            bestIndex = laneIndex[l];
        }
    }
    return bestIndex;
}

void NearestGrid::Build(const detail::TaggedPosition* points, std::size_t count) {
    usable_ = false;
    outside_.clear();
    if (count < kSmallestGridded) return;
    float minX = std::numeric_limits<float>::infinity(), maxX = -minX;
    float minZ = minX, maxZ = -minX;
    for (std::size_t i = 0; i < count; ++i) {
        const Vec3 p = points[i].position;
        if (!Finite(p.x) || !Finite(p.z)) {
            outside_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    const float extentX = maxX - minX;
    const float extentZ = maxZ - minZ;
    if (outside_.size() == count || !Finite(extentX) || !Finite(extentZ)) return;  // the scan serves

    // Cells about square, about kPointsPerCell points each on average.
    const auto cells = static_cast<double>(std::clamp<std::size_t>(count / kPointsPerCell, 1, kMostCells));
    int columns = 1;
    int rows = 1;
    if (extentX > 0.0f && extentZ > 0.0f) {
        columns = static_cast<int>(std::lround(std::sqrt(cells * extentX / extentZ)));
        columns = std::clamp(columns, 1, static_cast<int>(cells));
        rows = std::clamp(static_cast<int>(cells / columns), 1, static_cast<int>(cells));
    } else if (extentX > 0.0f) {
        columns = static_cast<int>(cells);
    } else if (extentZ > 0.0f) {
        rows = static_cast<int>(cells);
    }
    columns_ = columns;
    rows_ = rows;
    minX_ = minX;
    minZ_ = minZ;
    cellX_ = extentX > 0.0f ? extentX / static_cast<float>(columns) : 1.0f;
    cellZ_ = extentZ > 0.0f ? extentZ / static_cast<float>(rows) : 1.0f;
    inverseX_ = 1.0f / cellX_;
    inverseZ_ = 1.0f / cellZ_;
    // A margin for the rounding of the cell a point was put in.
    marginX_ = cellX_ * 1e-3f + (std::fabs(minX_) + cellX_ * static_cast<float>(columns_)) * 1e-6f;
    marginZ_ = cellZ_ * 1e-3f + (std::fabs(minZ_) + cellZ_ * static_cast<float>(rows_)) * 1e-6f;

    // Counting sort by cell: indices stay ascending within a cell.
    const auto cellCount = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    cellStart_.assign(cellCount + 1, 0);
    cellOf_.resize(count);
    std::size_t o = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (o < outside_.size() && outside_[o] == i) {
            ++o;
            cellOf_[i] = static_cast<std::uint32_t>(cellCount);  // in no cell
            continue;
        }
        const Vec3 p = points[i].position;
        const int cx = std::min(static_cast<int>((p.x - minX) * inverseX_), columns - 1);
        const int cz = std::min(static_cast<int>((p.z - minZ) * inverseZ_), rows - 1);
        const auto cell = static_cast<std::uint32_t>(cz * columns + cx);
        cellOf_[i] = cell;
        ++cellStart_[cell + 1];
    }
    for (std::size_t c = 0; c < cellCount; ++c) cellStart_[c + 1] += cellStart_[c];
    cellEntries_.resize(cellStart_[cellCount]);
    // Each cell's start moves on as it fills, ending at the next cell's start.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t cell = cellOf_[i];
        if (cell == cellCount) continue;
        cellEntries_[cellStart_[cell]++] = static_cast<std::uint32_t>(i);
    }
    // Shift the starts back into place.
    for (std::size_t c = cellCount; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
    cellStart_[0] = 0;
    usable_ = true;
}

float NearestGrid::CellLowerBound(int cx, int cz, Vec3 origin) const {
    const float loX = minX_ + cellX_ * static_cast<float>(cx) - marginX_;
    const float hiX = minX_ + cellX_ * static_cast<float>(cx + 1) + marginX_;
    const float loZ = minZ_ + cellZ_ * static_cast<float>(cz) - marginZ_;
    const float hiZ = minZ_ + cellZ_ * static_cast<float>(cz + 1) + marginZ_;
    const float dx = std::max({0.0f, loX - origin.x, origin.x - hiX});
    const float dz = std::max({0.0f, loZ - origin.z, origin.z - hiZ});
    return (dx * dx + dz * dz) * 0.999f;
}

void NearestGrid::Consider(const detail::TaggedPosition* points, std::uint32_t index, Vec3 origin,
                           Best& best) const {
    const float d = DistanceSq(points[index], origin);
    if (d < best.distanceSq || (d == best.distanceSq && index < best.index)) best = Best{d, index};
}

std::size_t NearestGrid::Nearest(const detail::TaggedPosition* points, std::size_t count, Vec3 origin) const {
    if (!usable_ || !Finite(origin.x) || !Finite(origin.y) || !Finite(origin.z))
        return NearestByScan(points, count, origin);
    Best best{DistanceSq(points[0], origin), 0};
    if (best.distanceSq != best.distanceSq) return 0;  // as the pass: nothing compares nearer
    for (std::uint32_t index : outside_) Consider(points, index, origin, best);

    // The cell holding the place (or the grid's nearest cell to it), then rings of cells around
    // it. A ring's cells are no nearer than the nearest of the ring inside it, so once a whole
    // ring lies beyond the best distance found, nothing farther out can beat it.
    auto clampCell = [](float f, int cells) {
        return f <= 0.0f ? 0 : f >= static_cast<float>(cells) ? cells - 1 : static_cast<int>(f);
    };
    const int ox = clampCell((origin.x - minX_) * inverseX_, columns_);
    const int oz = clampCell((origin.z - minZ_) * inverseZ_, rows_);
    const int rings = std::max({ox, columns_ - 1 - ox, oz, rows_ - 1 - oz});
    auto visit = [&](int cx, int cz, float& ringNearest) {
        if (cx < 0 || cz < 0 || cx >= columns_ || cz >= rows_) return;
        const float bound = CellLowerBound(cx, cz, origin);
        ringNearest = std::min(ringNearest, bound);
        if (bound > best.distanceSq) return;
        const auto cell =
            static_cast<std::size_t>(cz) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(cx);
        for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k)
            Consider(points, cellEntries_[k], origin, best);
    };
    for (int r = 0; r <= rings; ++r) {
        float ringNearest = std::numeric_limits<float>::infinity();
        if (r == 0) {
            visit(ox, oz, ringNearest);
        } else {
            for (int cx = ox - r; cx <= ox + r; ++cx) {
                visit(cx, oz - r, ringNearest);
                visit(cx, oz + r, ringNearest);
            }
            for (int cz = oz - r + 1; cz <= oz + r - 1; ++cz) {
                visit(ox - r, cz, ringNearest);
                visit(ox + r, cz, ringNearest);
            }
        }
        if (ringNearest > best.distanceSq) break;
    }
    return best.index;
}

}  // namespace engine
