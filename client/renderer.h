// renderer: draws the scene's shapes with OpenGL 3.3 core: one instanced draw per shape kind
// (opaque first, then see-through ones blended), lit by one sun and the scene's ambient light,
// over the sky colour, inside the letterboxed portrait viewport.
#pragma once

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "client/scene_walk.h"
#include "client/view_mapping.h"
#include "engine/math.h"

namespace client {

struct FrameView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    engine::Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
    engine::Color sky{0.45f, 0.65f, 0.85f, 1.0f};
    Viewport viewport;
    int windowWidth = 0;
    int windowHeight = 0;
};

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

private:
    struct KindBuffers {
        unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
        int indexCount = 0;
    };
    void DrawBatch(std::size_t kind, const std::vector<ShapeInstance>& instances);

    unsigned program_ = 0;
    int viewProjectionLocation_ = -1, ambientLocation_ = -1, sunLocation_ = -1;
    std::array<KindBuffers, kShapeKindCount> kinds_{};
    int drawCalls_ = 0;
};

}  // namespace client
