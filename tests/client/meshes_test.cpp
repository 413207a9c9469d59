// Primitive meshes: unit extent, valid indices, capsule halves marked.
#include "client/meshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace client {
namespace {

// Checks the primitive meshes of the listed kinds at both detail levels: whole triangles, indices
// that stay inside the vertex array, positions within half a unit of the centre and a full unit of
// height. A capsule must also mark each vertex with the half it belongs to, and the round kinds
// must get much cheaper at far detail. The array drives the first test only, while the later ones
// name their kinds themselves.
constexpr game::ShapeKind kKinds[] = {game::ShapeKind::Box, game::ShapeKind::Sphere, game::ShapeKind::Capsule,
                                      game::ShapeKind::Cylinder};

TEST(MeshesTest, EveryKindIsAUnitMeshWithValidTriangles) {
    for (game::ShapeKind kind : kKinds) {
        for (MeshDetail detail : {MeshDetail::Near, MeshDetail::Far}) {
            SCOPED_TRACE(std::string(game::ShapeKindName(kind)) +
                         (detail == MeshDetail::Near ? " near" : " far"));
            const Mesh mesh = MakeMesh(kind, detail);
            // An empty index list would pass both the modulo check and the range loop, so it has
            // to stop the test here.
            ASSERT_FALSE(mesh.indices.empty());
            EXPECT_EQ(mesh.indices.size() % 3, 0u);
            for (std::uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());
            // Each starts past the opposite end of the allowed range, so the first valid vertex
            // replaces both.
            float top = -1.0f, bottom = 1.0f;
            for (const MeshVertex& v : mesh.vertices) {
                for (float c : v.position) EXPECT_LE(std::abs(c), 0.5f + 1e-5f);
                top = std::max(top, v.position[1]);
                bottom = std::min(bottom, v.position[1]);
            }
            EXPECT_NEAR(top, 0.5f, 1e-5f);
            EXPECT_NEAR(bottom, -0.5f, 1e-5f);
        }
    }
}

TEST(MeshesTest, CapsuleHalvesCarryTheirCap) {
    const Mesh capsule = MakeMesh(game::ShapeKind::Capsule);
    for (const MeshVertex& v : capsule.vertices) {
        if (v.position[1] > 1e-4f) {
            EXPECT_EQ(v.cap, 1.0f);
        }
        if (v.position[1] < -1e-4f) {
            EXPECT_EQ(v.cap, -1.0f);
        }
        // Vertices on the seam, at a height near 0, skip both branches above but must still belong
        // to one half.
        EXPECT_NE(v.cap, 0.0f);
    }
    for (const MeshVertex& v : MakeMesh(game::ShapeKind::Sphere).vertices) EXPECT_EQ(v.cap, 0.0f);
}

TEST(MeshesTest, FarRoundMeshesHaveFewerTriangles) {
    // The box is left out, as it has no curve to coarsen. Doubling the far count demands fewer
    // than half the near triangles, not just fewer.
    for (game::ShapeKind kind :
         {game::ShapeKind::Sphere, game::ShapeKind::Capsule, game::ShapeKind::Cylinder})
        EXPECT_LT(MakeMesh(kind, MeshDetail::Far).indices.size() * 2,
                  MakeMesh(kind, MeshDetail::Near).indices.size())
            << game::ShapeKindName(kind);
}

}  // namespace
}  // namespace client
