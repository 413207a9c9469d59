// shape_batch: see the header.
#include "client/shape_batch.h"

#include <algorithm>

namespace client {

// Gathers many placed meshes into one shared vertex and index list. Each Add moves a mesh's
// vertices into world space and appends them after those already there; Clear starts a new batch
// and must come before reuse, or the old shapes stay in.
void ShapeBatch::Clear() {
    vertices_.clear();
    indices_.clear();
}

void ShapeBatch::Add(const Mesh& mesh, const ShapeInstance& instance) {
    // Mesh indices count from zero, so they are shifted past the earlier vertices: after 24 of
    // them, index 0 becomes 24.
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const glm::vec3 size(instance.size);
    const glm::mat3 rotation(instance.model);
    // Normals scale by the inverse of the size to stay perpendicular on stretched shapes; the
    // floor avoids dividing by zero.
    const glm::vec3 normalScale = 1.0f / glm::max(size, glm::vec3(1e-4f));
    for (const MeshVertex& v : mesh.vertices) {
        glm::vec3 p = glm::vec3(v.position[0], v.position[1], v.position[2]) * size;
        // Ends scale by the width to stay round, then move apart: for width 1 and height 3, y 0.5
        // with cap 1 lands at 1.5.
        if (v.cap != 0.0f) p.y = v.position[1] * size.x + v.cap * std::max(size.y - size.x, 0.0f) * 0.5f;
        const glm::vec3 world = glm::vec3(instance.model * glm::vec4(p, 1.0f));
        const glm::vec3 normal = rotation * (glm::vec3(v.normal[0], v.normal[1], v.normal[2]) * normalScale);
        vertices_.push_back({{world.x, world.y, world.z},
                             {normal.x, normal.y, normal.z},
                             {instance.color.r, instance.color.g, instance.color.b, instance.color.a}});
    }
    for (std::uint32_t i : mesh.indices) indices_.push_back(base + i);
}

void ShapeBatch::Add(const ModelMesh& mesh, const ShapeInstance& instance) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const glm::mat3 rotation(instance.model);
    for (const ModelVertex& v : mesh.vertices) {
        const glm::vec3 world =
            glm::vec3(instance.model * glm::vec4(v.position[0], v.position[1], v.position[2], 1.0f));
        const glm::vec3 normal = rotation * glm::vec3(v.normal[0], v.normal[1], v.normal[2]);
        const glm::vec3 own(v.color[0], v.color[1], v.color[2]);
        // Only the lowest bit of the fourth color value selects tinting.
        const glm::vec3 color =
            (static_cast<int>(v.color[3]) & 1) != 0 ? own * glm::vec3(instance.color) : own;
        vertices_.push_back(
            {{world.x, world.y, world.z}, {normal.x, normal.y, normal.z}, {color.r, color.g, color.b, 1.0f}});
    }
    for (std::uint32_t i : mesh.indices) indices_.push_back(base + i);
}

}  // namespace client
