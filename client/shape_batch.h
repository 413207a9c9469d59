// shape_batch: shapes expanded on the CPU into one vertex and index list (world positions,
// normals, colors), drawn with a single call. Software rasterisers pay for every instance of
// an instanced draw, so there a distant crowd of small meshes is cheaper merged this way.
#pragma once

#include <cstdint>
#include <vector>

#include "client/meshes.h"
#include "client/models.h"
#include "client/scene_walk.h"

namespace client {

struct BatchVertex {
    float position[3];
    float normal[3];
    float color[4];
};

class ShapeBatch {
public:
    void Clear();
    // Appends the mesh placed, sized and colored as the instance says (the vertex shader's
    // sizing, capsule ends included, done here instead).
    void Add(const Mesh& mesh, const ShapeInstance& instance);
    // Appends a model's mesh placed as the instance says, its tinted parts in the instance's
    // color (standing still: far models do not move their parts).
    void Add(const ModelMesh& mesh, const ShapeInstance& instance);

    const std::vector<BatchVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    bool empty() const { return indices_.empty(); }

private:
    std::vector<BatchVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace client
