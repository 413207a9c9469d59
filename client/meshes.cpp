// meshes: see the header.
#include "client/meshes.h"

#include <cmath>
#include <numbers>

namespace client {

namespace {

// Facets around the y axis and rings from pole to pole, near and far.
struct Facets {
    int segments;
    int rings;
};
// Keep the ring counts even: MakeRound takes ring rings / 2 as the equator, here ring 5 of 10 and,
// for the far mesh, ring 2 of 4.
constexpr Facets kNearFacets{16, 10};
constexpr Facets kFarFacets{6, 4};

// Splits the quad along the diagonal from a to c. The corners must be given in order around the
// edge, or the two triangles overlap.
void AddQuad(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

Mesh MakeBox() {
    Mesh mesh;
    // Each face: its normal axis and sign; four corners around it.
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            // The faces share no vertices, because a corner needs a different normal on each of
            // its three faces: 6 faces of 4 make 24 vertices and 36 indices.
            const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
            // The two axes that span the face: for axis 1 (y) they are 2 (z) and 0 (x). The
            // corners then run (-,-), (+,-), (+,+), (-,+) in u and v, the order AddQuad needs.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int corner = 0; corner < 4; ++corner) {
                MeshVertex vertex{};
                vertex.position[axis] = 0.5f * static_cast<float>(sign);
                vertex.position[u] = (corner == 1 || corner == 2) ? 0.5f : -0.5f;
                vertex.position[v] = (corner >= 2) ? 0.5f : -0.5f;
                vertex.normal[axis] = static_cast<float>(sign);
                mesh.vertices.push_back(vertex);
            }
            AddQuad(mesh, base, base + 1, base + 2, base + 3);
        }
    }
    return mesh;
}

// Rings of a sphere of radius 0.5 from the top pole down; a capsule doubles its equator so
// the two halves carry their own cap sign.
Mesh MakeRound(bool capsule, Facets facets) {
    const int segments = facets.segments, rings = facets.rings;
    Mesh mesh;
    std::vector<float> ringAngles;
    for (int ring = 0; ring <= rings; ++ring) {
        ringAngles.push_back(std::numbers::pi_v<float> * static_cast<float>(ring) / rings);
        // The repeated angle gives a capsule one row more than a sphere, 12 instead of 11 for the
        // near mesh. The quads between the twin rows have no height until the halves are moved
        // apart.
        if (capsule && ring == rings / 2) ringAngles.push_back(ringAngles.back());
    }
    for (std::size_t r = 0; r < ringAngles.size(); ++r) {
        const float polar = ringAngles[r];
        // Of the twin equator rows the first belongs to the top: in the near mesh rows 0 to 5 get
        // cap 1 and rows 6 to 11 get -1.
        const bool topHalf = capsule && r <= static_cast<std::size_t>(rings / 2);
        // The last vertex repeats the first one's place at a full turn, so the quads can use s + 1
        // without wrapping around.
        for (int s = 0; s <= segments; ++s) {
            const float around = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
            const float nx = std::sin(polar) * std::cos(around), ny = std::cos(polar),
                        nz = std::sin(polar) * std::sin(around);
            MeshVertex vertex{{0.5f * nx, 0.5f * ny, 0.5f * nz}, {nx, ny, nz}, 0.0f};
            if (capsule) vertex.cap = topHalf ? 1.0f : -1.0f;
            mesh.vertices.push_back(vertex);
        }
    }
    // Vertices per row, the stride of the indices below. In the near mesh it is 17, so the quad at
    // r = 1, s = 2 joins 19, 20, 37 and 36.
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r + 1 < ringAngles.size(); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
            AddQuad(mesh, r * row + s, r * row + s + 1, (r + 1) * row + s + 1, (r + 1) * row + s);
    return mesh;
}

Mesh MakeCylinder(Facets facets) {
    const int segments = facets.segments;
    Mesh mesh;
    // Side: two rings with outward normals; caps: a centre and a ring each, facing up or down.
    for (int end = 0; end < 2; ++end) {
        const float y = end == 0 ? 0.5f : -0.5f;
        for (int s = 0; s <= segments; ++s) {
            const float around = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
            const float x = std::cos(around), z = std::sin(around);
            mesh.vertices.push_back({{0.5f * x, y, 0.5f * z}, {x, 0.0f, z}, 0.0f});
        }
    }
    // The top ring fills indices 0 to segments and the bottom ring starts at row, so this loop
    // must run on the side vertices alone, numbered from 0.
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
        AddQuad(mesh, s, s + 1, row + s + 1, row + s);
    for (int end = 0; end < 2; ++end) {
        const float y = end == 0 ? 0.5f : -0.5f;
        // The caps cannot reuse the side's rings, whose normals point outwards; this is where the
        // cap's own vertices start.
        const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
        // y is 0.5 or -0.5, so doubling it gives a unit normal pointing up or down.
        mesh.vertices.push_back({{0.0f, y, 0.0f}, {0.0f, y * 2.0f, 0.0f}, 0.0f});
        for (int s = 0; s <= segments; ++s) {
            const float around = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
            mesh.vertices.push_back(
                {{0.5f * std::cos(around), y, 0.5f * std::sin(around)}, {0.0f, y * 2.0f, 0.0f}, 0.0f});
        }
        // A fan around the centre, whose ring starts at centre + 1. With 16 segments the last
        // triangle ends at centre + 17, the repeated seam vertex.
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
            mesh.indices.insert(mesh.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
    }
    return mesh;
}

}  // namespace

// The shapes are centred on the origin and one unit across, so they can be sized by scaling. A box
// has no facets to reduce and is the same at either detail.
Mesh MakeMesh(game::ShapeKind kind, MeshDetail detail) {
    const Facets facets = detail == MeshDetail::Near ? kNearFacets : kFarFacets;
    switch (kind) {
        case game::ShapeKind::Box:
            return MakeBox();
        case game::ShapeKind::Sphere:
            return MakeRound(false, facets);
        case game::ShapeKind::Capsule:
            return MakeRound(true, facets);
        case game::ShapeKind::Cylinder:
            return MakeCylinder(facets);
    }
    // Reached only when kind holds a value outside the cases above; a box stands in for it.
    return MakeBox();
}

}  // namespace client
