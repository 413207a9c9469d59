// meshes: the four primitive shapes as triangle meshes of unit extent centred on the origin
// (a box, a sphere, a capsule and a cylinder 1 wide, 1 high and 1 deep), with normals.
//
// A capsule's vertices also carry which cap they belong to (+1 top, -1 bottom, 0 none), so the
// vertex shader can stretch the middle to the shape's height without squashing its round ends.
#pragma once

#include <cstdint>
#include <vector>

#include "game/scene/shape.h"

namespace client {

struct MeshVertex {
    float position[3];
    float normal[3];
    float cap;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Far meshes have fewer facets: distant crowds cost a fraction of the triangles.
enum class MeshDetail { Near, Far };
inline constexpr std::size_t kMeshDetailCount = 2;

Mesh MakeMesh(game::ShapeKind kind, MeshDetail detail = MeshDetail::Near);

}  // namespace client
