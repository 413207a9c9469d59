// nearest_grid: which of a set of points is nearest to a place, answered exactly as one pass over
// them would: the smallest squared distance (x² + y² + z² of the offset, in 32-bit floats), the
// lowest index on a tie, index 0 when its own distance is not a number.
//
// A search on a new place costs a few cells of a grid laid over the points (across x and z)
// instead of every point; building the grid costs one pass. Small sets, and places or points the
// grid cannot hold (not finite), are answered by the pass itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/tag_positions.h"

namespace engine {

// The one pass, four lanes at a time.
std::size_t NearestByScan(const detail::TaggedPosition* points, std::size_t count, Vec3 origin);

class NearestGrid {
public:
    // Lays the grid over `points` (count >= 1) as they are now.
    void Build(const detail::TaggedPosition* points, std::size_t count);
    // The nearest of the points the grid was built on; they must not have moved since.
    std::size_t Nearest(const detail::TaggedPosition* points, std::size_t count, Vec3 origin) const;

private:
    struct Best {
        float distanceSq;
        std::size_t index;
    };
    void Consider(const detail::TaggedPosition* points, std::uint32_t index, Vec3 origin, Best& best) const;
    // Squared distance across x and z from `origin` to the cell, a little short of it so that
    // rounding never makes a cell look farther than a point in it.
    float CellLowerBound(int cx, int cz, Vec3 origin) const;

    bool usable_ = false;
    float minX_ = 0.0f, minZ_ = 0.0f;
    float cellX_ = 1.0f, cellZ_ = 1.0f;
    float inverseX_ = 1.0f, inverseZ_ = 1.0f;
    float marginX_ = 0.0f, marginZ_ = 0.0f;
    int columns_ = 1, rows_ = 1;
    std::vector<std::uint32_t>
        cellStart_;  // entries of cell c: cellEntries_[cellStart_[c] .. cellStart_[c+1])
    std::vector<std::uint32_t> cellEntries_;  // point indices, ascending within a cell
    std::vector<std::uint32_t> outside_;      // points with a coordinate that is not finite
    std::vector<std::uint32_t> cellOf_;       // scratch of Build
};

}  // namespace engine
