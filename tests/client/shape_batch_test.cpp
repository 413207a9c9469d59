// Shape batch: meshes placed, sized and colored on the CPU as the vertex shader would.
#include "client/shape_batch.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace client {
namespace {

// Adds meshes to a ShapeBatch and reads the finished vertices and indices back, so placement is
// checked without a GPU. Instance supplies the placement with a matrix that only translates, while
// the size is passed separately, so the batch itself has to apply it to the mesh.
ShapeInstance Instance(glm::vec3 position, glm::vec3 size, glm::vec4 color) {
    ShapeInstance instance;
    instance.model = glm::translate(glm::mat4(1.0f), position);
    instance.size = glm::vec4(size, 0.0f);
    instance.color = color;
    return instance;
}

TEST(ShapeBatchTest, PlacesEachShapeAndOffsetsItsIndices) {
    const Mesh box = MakeMesh(game::ShapeKind::Box);
    ShapeBatch batch;
    batch.Add(box, Instance({10, 0, 0}, {2, 4, 6}, {1, 0, 0, 1}));
    batch.Add(box, Instance({0, 0, 0}, {1, 1, 1}, {0, 1, 0, 1}));
    ASSERT_EQ(batch.vertices().size(), 2 * box.vertices.size());
    ASSERT_EQ(batch.indices().size(), 2 * box.indices.size());
    // Indices are relative to the whole batch: the second box's first index is shifted by the
    // number of vertices the first box put in front of it.
    EXPECT_EQ(batch.indices()[box.indices.size()], box.indices[0] + box.vertices.size());
    float maxX = -100, maxY = -100;
    // Covers the first box only; the second one is green and would fail the red check.
    for (std::size_t i = 0; i < box.vertices.size(); ++i) {
        maxX = std::max(maxX, batch.vertices()[i].position[0]);
        maxY = std::max(maxY, batch.vertices()[i].position[1]);
        EXPECT_EQ(batch.vertices()[i].color[0], 1.0f);
    }
    // Half the width of 2 added to the centre at x 10 gives 11. Likewise half the height of 4
    // gives 2 for y.
    EXPECT_FLOAT_EQ(maxX, 11.0f);
    EXPECT_FLOAT_EQ(maxY, 2.0f);
    EXPECT_EQ(batch.vertices().back().color[1], 1.0f);
    batch.Clear();
    EXPECT_TRUE(batch.empty());
}

TEST(ShapeBatchTest, CapsulesKeepRoundEndsWhenStretched) {
    ShapeBatch batch;
    batch.Add(MakeMesh(game::ShapeKind::Capsule, MeshDetail::Far),
              Instance({0, 0, 0}, {0.9f, 1.8f, 0.9f}, {1, 1, 1, 1}));
    // Starts below any vertex of a capsule centred on the origin, so the first comparison replaces
    // it.
    float top = -10, widest = 0;
    for (const BatchVertex& v : batch.vertices()) {
        top = std::max(top, v.position[1]);
        widest = std::max(widest, v.position[0]);
    }
    EXPECT_NEAR(top, 0.9f, 1e-5f);      // the full height, not the width's sphere
    EXPECT_NEAR(widest, 0.45f, 1e-5f);  // the radius stays half the width
}

}  // namespace
}  // namespace client
