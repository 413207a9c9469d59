// renderer: draws the scene's shapes with OpenGL 3.3 core: one instanced draw per shape kind
// and mesh detail (opaque first, then see-through ones blended), lit by one sun and the scene's
// ambient light, over the sky colour, inside the letterboxed portrait viewport. Shapes that are
// small on screen take the far mesh, so a distant crowd of zombies costs few triangles.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>

#include "client/meshes.h"
#include "client/scene_walk.h"
#include "client/shape_batch.h"
#include "client/view_mapping.h"
#include "engine/math.h"

namespace client {

struct FrameView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    float fieldOfView = 60.0f;  // vertical, degrees
    engine::Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
    engine::Color sky{0.45f, 0.65f, 0.85f, 1.0f};
    Viewport viewport;
    int windowWidth = 0;
    int windowHeight = 0;
};

// Below this share of the view's height a shape is drawn with its far mesh.
inline constexpr float kFarMeshScreenShare = 0.06f;

// Whether the shape looks small enough for the far mesh: its largest world extent over its
// distance along the view, against the vertical field of view.
bool UsesFarMesh(const ShapeInstance& instance, const glm::mat4& view, float fieldOfViewDegrees);

class Renderer {
public:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Compiles the shaders and uploads the meshes; needs a current GL context. False with `error`.
    bool Load(std::string& error);
    void Unload();

    // Clears the window (bars outside the viewport, sky inside) and draws every shape.
    void Draw(const SceneDrawList& shapes, const FrameView& frame);
    // Clears to the bars' colour only (loading and error screens).
    void ClearWindow(int windowWidth, int windowHeight);

    // Draw calls issued by the last Draw.
    int drawCalls() const { return drawCalls_; }
    // Whether far shapes are merged on the CPU (a software rasteriser) instead of instanced.
    bool mergesFarShapes() const { return mergeFar_; }

private:
    struct MeshBuffers {
        unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
        int indexCount = 0;
    };
    void LoadMesh(MeshBuffers& buffers, const Mesh& mesh);
    void DrawBatch(MeshBuffers& buffers, const std::vector<ShapeInstance>& instances);
    void DrawByDetail(std::size_t kind, const std::vector<ShapeInstance>& instances, const FrameView& frame);
    void FlushBatch();

    unsigned program_ = 0;
    int viewProjectionLocation_ = -1, ambientLocation_ = -1, sunLocation_ = -1;
    std::array<std::array<MeshBuffers, 2>, kShapeKindCount> meshes_{};  // [kind][near, far]
    std::vector<ShapeInstance> near_, far_;                             // reused each frame
    bool mergeFar_ = false;
    std::array<Mesh, kShapeKindCount> farMeshes_;  // CPU copies for merging
    ShapeBatch batch_;
    unsigned batchVao_ = 0, batchVertexBuffer_ = 0, batchIndexBuffer_ = 0;
    int drawCalls_ = 0;
};

}  // namespace client
