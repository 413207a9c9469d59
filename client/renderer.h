// renderer: draws the world with OpenGL 3.3 core at a cost bounded by the kinds of things drawn,
// never by how many there are: a sky gradient, a ground plane, one instanced draw per primitive
// kind and per model (near and far detail each), the street props along the road, then the blob
// shadows, the particles, and the health bars and labels (one instanced draw each), lit by one
// sun and the scene's ambient light and fading into the sky's haze with distance, inside the
// letterboxed portrait viewport. Whatever lies outside the view is left out before it is sent;
// shapes small on screen take their far mesh.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "client/meshes.h"
#include "client/models.h"
#include "client/particles.h"
#include "client/scene_walk.h"
#include "client/shape_batch.h"
#include "client/view_mapping.h"
#include "client/world_overlay.h"
#include "engine/math.h"

namespace client {

struct FrameView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    float fieldOfView = 60.0f;  // vertical, degrees
    engine::Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
    engine::Color sky{0.45f, 0.65f, 0.85f, 1.0f};    // at the horizon
    engine::Color skyTop{0.25f, 0.45f, 0.8f, 1.0f};  // overhead
    Viewport viewport;
    int windowWidth = 0;
    int windowHeight = 0;
    float time = 0.0f;     // seconds, for spinning and flickering parts
    float seconds = 0.0f;  // since the last frame, for particles and rising labels
    bool ground = true;    // the ground plane and street props
    // Share of the viewport's height, from the top, where the world shows (the interface's
    // opaque pages hide the rest: not drawn).
    float visibleBottom = 1.0f;
};

// Below this share of the view's height a shape is drawn with its far mesh.
inline constexpr float kFarMeshScreenShare = 0.06f;
// The same for models (far figures become two quads each).
inline constexpr float kFarModelScreenShare = 0.06f;

// Whether the shape looks small enough for the far mesh: its largest world extent over its
// distance along the view, against the vertical field of view.
bool UsesFarMesh(const ShapeInstance& instance, const glm::mat4& view, float fieldOfViewDegrees);
// The same for a model of the given radius.
bool UsesFarModel(const glm::mat4& model, float radius, const glm::mat4& view, float fieldOfViewDegrees);

// The view's six planes, for leaving out what lies outside it.
class Frustum {
public:
    explicit Frustum(const glm::mat4& viewProjection);
    // Whether a sphere touches the view.
    bool Sees(glm::vec3 centre, float radius) const;

private:
    std::array<glm::vec4, 6> planes_;
};

// Cells of a few pixels of the viewport, each remembering the nearest figure whose feet stand
// in it: a figure farther than that one stands on the same spot of the ground, behind it.
inline constexpr int kScreenClaimPixels = 2;
class ScreenClaims {
public:
    void Reset(int viewportWidth, int viewportHeight, int cellPixels = kScreenClaimPixels);
    // Takes the cell of a point given in clip space; false when a nearer point took
    // it first. Points outside the view or behind the eye are never turned away.
    bool Claim(const glm::vec4& clip);

private:
    std::vector<float> nearest_;  // clip w, per cell
    int columns_ = 0, rows_ = 0;
    float halfWidth_ = 0.0f, halfHeight_ = 0.0f;
};

// The world radius of a primitive shape instance (its box's half diagonal, scaled).
float ShapeRadius(const ShapeInstance& instance);

class Renderer {
public:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Compiles the shaders and uploads the meshes and models; needs a current GL context.
    bool Load(const ModelLibrary& models, std::string& error);
    void Unload();
    // The font the labels are written in and its atlas texture.
    void SetLabelFont(const GlyphAtlas& atlas, unsigned texture);

    // Clears the window (bars outside the viewport, sky inside) and draws the world.
    void Draw(const SceneDrawList& shapes, const FrameView& frame);
    // Clears to the bars' color only (loading and error screens).
    void ClearWindow(int windowWidth, int windowHeight);

    // Draw calls issued by the last Draw.
    int drawCalls() const { return drawCalls_; }
    // Whether far shapes are merged on the CPU (a software rasteriser) instead of instanced.
    bool mergesFarShapes() const { return mergeFar_; }
    const ParticleSystem& particles() const { return particles_; }

private:
    struct MeshBuffers {
        unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
        int indexCount = 0;
    };
    struct Program {
        unsigned id = 0;
        int viewProjection = -1, ambient = -1, sun = -1, fogColor = -1, eye = -1, time = -1, cameraRight = -1,
            cameraUp = -1, atlas = -1, skyTop = -1, skyHorizon = -1, ground = -1;
    };
    void LoadShapeMesh(MeshBuffers& buffers, const Mesh& mesh);
    void LoadModelMesh(MeshBuffers& buffers, const ModelMesh& mesh);
    void LoadInstanceAttributes();
    void DrawBatch(MeshBuffers& buffers, const std::vector<ShapeInstance>& instances);
    void DrawShapes(std::size_t kind, const std::vector<ShapeInstance>& instances, const FrameView& frame,
                    const Frustum& frustum);
    void DrawModels(const SceneDrawList& shapes, const FrameView& frame, const Frustum& frustum);
    void DrawSky(const FrameView& frame);
    void DrawOverlay(const std::vector<OverlayQuad>& quads, bool additive);
    void AddProps(const SceneDrawList& shapes, const Frustum& frustum);
    void AddShadows(const SceneDrawList& shapes, const FrameView& frame, const Frustum& frustum);
    void UseProgram(const Program& program, const FrameView& frame);
    void FlushBatch();
    void SortNearestFirst(std::vector<ShapeInstance>& list, const glm::vec4& depthRow);
    // Leaves out the instances whose origin falls on a cell a nearer one claimed.
    static void LeaveOutHidden(std::vector<ShapeInstance>& list, ScreenClaims& claims,
                               const glm::mat4& viewProjection);

    std::array<Program, 3> materialPrograms_;  // primitives, per SurfaceMaterial
    Program modelProgram_, overlayProgram_, skyProgram_;
    std::array<std::vector<ShapeInstance>, 3> byMaterial_;              // reused each frame
    std::array<std::array<MeshBuffers, 2>, kShapeKindCount> meshes_{};  // [kind][near, far]
    std::vector<std::array<MeshBuffers, 2>> models_;                    // [model][near, far]
    std::vector<float> modelRadius_, modelShadow_;
    std::vector<glm::vec3> modelImpostor_;
    std::vector<OverlayQuad> impostors_;              // far figures, this frame
    ScreenClaims hidden_;                             // where figures already stand
    ScreenClaims stacked_;                            // where one kind of other model already stands
    std::vector<ShapeInstance> near_, far_, sorted_;  // reused each frame
    struct DepthKey {
        float depth;
        std::uint32_t index;
    };
    std::vector<DepthKey> order_;
    std::vector<std::vector<ShapeInstance>> props_;  // street props per model, this frame
    std::vector<int> propModels_;
    struct PropSpot {
        float x, every, offset;
    };
    std::vector<PropSpot> propSpots_;   // per model
    std::vector<HealthBarEntry> bars_;  // the visible ones, this frame
    bool mergeFar_ = false;
    std::array<Mesh, kShapeKindCount> farMeshes_;  // CPU copies for merging
    ShapeBatch batch_;
    unsigned batchVao_ = 0, batchVertexBuffer_ = 0, batchIndexBuffer_ = 0;
    struct OverlayVertex {
        glm::vec2 corner;
        OverlayQuad quad;
    };
    unsigned quadVao_ = 0, quadVertexBuffer_ = 0, quadIndexBuffer_ = 0;
    std::size_t quadIndexCount_ = 0;  // filled so far
    std::vector<OverlayVertex> quadVertices_;
    unsigned emptyVao_ = 0;
    unsigned atlasTexture_ = 0;
    GlyphAtlas atlas_;
    ParticleSystem particles_;
    LabelAges labelAges_;
    std::vector<OverlayQuad> quads_;
    int drawCalls_ = 0;
};

}  // namespace client
