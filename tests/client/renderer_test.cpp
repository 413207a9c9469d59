// Mesh detail choice: shapes small on screen take the far mesh.
#include "client/renderer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace client {
namespace {

ShapeInstance At(glm::vec3 position, glm::vec3 size, float scale = 1.0f) {
    ShapeInstance instance;
    instance.model = glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale));
    instance.size = glm::vec4(size, 0.0f);
    return instance;
}

TEST(RendererTest, DistantSmallShapesUseTheFarMesh) {
    const glm::mat4 view(1.0f);  // at the origin looking along +z
    const glm::vec3 zombie{0.9f, 1.8f, 0.9f};
    EXPECT_FALSE(UsesFarMesh(At({0, 0, 5}, zombie), view, 60.0f));
    EXPECT_TRUE(UsesFarMesh(At({0, 0, 80}, zombie), view, 60.0f));
    EXPECT_TRUE(UsesFarMesh(At({0, 0, -80}, zombie), view, 60.0f)) << "distance, not side";
    // A boss three times the size stays detailed further out; so does a wide building.
    EXPECT_FALSE(UsesFarMesh(At({0, 0, 30}, zombie, 3.0f), view, 60.0f));
    EXPECT_FALSE(UsesFarMesh(At({0, 0, 80}, {20.0f, 1.0f, 1.0f}), view, 60.0f));
    // A narrower view magnifies.
    EXPECT_FALSE(UsesFarMesh(At({0, 0, 30}, zombie), view, 10.0f));
}

}  // namespace
}  // namespace client
