// renderer: see the header.
#include "client/renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

#include "client/meshes.h"

namespace client {

namespace {

// Draws one frame of the world with OpenGL from a SceneDrawList and a FrameView. Load builds the
// programs, meshes and buffers that Draw uses and Unload releases them, so both need the GL
// context current. Draw goes from opaque models, shapes, far figures, ground and sky to blended
// shapes, shadows, particles, bars and labels. On the way instances are culled, sorted by depth,
// thinned where they stack up on screen, and sent to instanced draws, a merged batch or overlay
// quads. Scratch lists such as near_, far_ and quads_ are shared between passes, so a pass must
// finish with one before the next refills it.
constexpr float kBarColor[4] = {0.02f, 0.02f, 0.03f, 1.0f};
// Unit length matters: the shaders take its dot product with a unit normal as the share of light a
// face receives.
const glm::vec3 kSunDirection = glm::normalize(glm::vec3(-0.4f, 1.0f, -0.6f));  // towards the sun
constexpr glm::vec4 kGroundColor{0.34f, 0.36f, 0.33f, 1.0f};
// The ground box is centred on the eye each frame, so its edges stay 1500 units away, far beyond
// the 70 + 0.85 * 260 = 291 units where the haze reaches its cap.
constexpr float kGroundSize = 3000.0f;
constexpr float kGroundDepth = 0.24f;      // just under the road's surface
constexpr float kShadowDistance = 40.0f;   // blob shadows farther than this are not worth their pixels
constexpr float kLeastLabelShare = 0.02f;  // of the window's height, the least a label's letters show
constexpr glm::vec4 kShadowColor{0.0f, 0.0f, 0.0f, 0.38f};
// One radius for all prop models, measured from the foot of the prop. A model reaching farther
// than this from its origin would disappear at the edge of the view while part of it still showed.
constexpr float kPropCullRadius = 4.0f;
// Counted per model, not over the whole crowd: each figure model may draw this many in full before
// the rest fall back to quads.
constexpr std::size_t kMaxNearFigures = 160;
constexpr std::size_t kMaxNearModels = 16;  // of one kind, not figures
// Side of a claim cell, in pixels, for models that are not figures; a larger cell makes more of a
// stack disappear behind its nearest member.
constexpr int kStackClaimPixels = 10;
constexpr std::size_t kMaxShadows = 200;

// Haze: what lies farther than the start fades towards the sky's horizon color.
#define ZR_FOG                                                                        \
    "uniform vec3 uFog;\n"                                                            \
    "uniform vec3 uEye;\n"                                                            \
    "vec3 Haze(vec3 color, vec3 world) {\n"                                           \
    "    float d = length(world - uEye);\n"                                           \
    "    return mix(color, uFog, clamp((d - 70.0) / 260.0, 0.0, 0.85));\n"            \
    "}\n"                                                                             \
    "uniform vec3 uAmbient;\n"                                                        \
    "uniform vec3 uSun;\n"                                                            \
    "vec3 Light(vec3 normal) {\n"                                                     \
    "    vec3 n = normalize(normal);\n"                                               \
    "    float diffuse = abs(dot(n, uSun)) * 0.22 + max(dot(n, uSun), 0.0) * 0.68;\n" \
    "    return uAmbient + vec3(diffuse);\n"                                          \
    "}\n"                                                                             \
    "vec3 Lit(vec3 color, vec3 normal) { return color * Light(normal); }\n"

// The instance slots 3 to 8 must agree with InstanceAttributes(3): the matrix takes 3 to 6, then
// size and color. For a shape with round ends, size (1, 2) moves a vertex of cap 1 up by (2 - 1) *
// 0.5 = 0.5, so the ends are not stretched. The normal is divided by the size because stretching a
// surface tilts its normal the opposite way; the 1e-4 floor avoids dividing by zero for a flat
// shape.
constexpr const char* kShapeVertexShader = "#version 330 core\n" ZR_FOG R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aCap;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aSize;
layout(location = 8) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vLight;
out vec4 vColor;
out vec3 vWorld;
out vec3 vLocal;
out vec3 vLocalNormal;
flat out vec4 vSize;
void main() {
    vec3 p = aPosition * aSize.xyz;
    if (aCap != 0.0) {
        // Round ends keep the width's radius; the middle takes the rest of the height.
        p.y = aPosition.y * aSize.x + aCap * max(aSize.y - aSize.x, 0.0) * 0.5;
    }
    vec4 world = aModel * vec4(p, 1.0);
    // Lit per vertex: the faces are flat (boxes, cylinders' walls) or small.
    vLight = Light(mat3(aModel) * (aNormal / max(aSize.xyz, vec3(1e-4))));
    vColor = aColor;
    vWorld = world.xyz;
    vLocal = p;
    vLocalNormal = aNormal;
    vSize = aSize;
    gl_Position = uViewProjection * world;
}
)";

// Compiled once per surface pattern (MATERIAL 0 plain, 1 windows, 2 road): a software
// rasteriser would otherwise work out every pattern for every pixel.
constexpr const char* kShapeFragmentShader = ZR_FOG R"(
in vec3 vLight;
in vec4 vColor;
in vec3 vWorld;
in vec3 vLocal;
in vec3 vLocalNormal;
flat in vec4 vSize;
out vec4 fragColor;
// 0..1 from a cell's whole coordinates, in integer steps (cheaper per pixel than a sine).
float Hash(vec2 p) {
    uvec2 q = uvec2(ivec2(p)) * uvec2(1597334673u, 3812015801u);
    return float(((q.x ^ q.y) * 1597334673u) >> 8) * (1.0 / 16777216.0);
}
// A building's walls: rows of windows, some lit; the roof a little darker.
vec3 Windows(vec3 base) {
    if (abs(vLocalNormal.y) > 0.5) return base * 0.8;
    float across = abs(vLocalNormal.x) > 0.5 ? vLocal.z + vSize.z * 0.5 : vLocal.x + vSize.x * 0.5;
    float up = vLocal.y + vSize.y * 0.5;
    vec2 cell = vec2(2.4, 3.0);
    vec2 f = fract(vec2(across, up) / cell);
    vec2 id = floor(vec2(across, up) / cell) + floor(vWorld.xz * 0.05);
    float inside = step(0.22, f.x) * step(f.x, 0.78) * step(0.28, f.y) * step(f.y, 0.82);
    inside *= step(3.0, up) * step(up, vSize.y - 1.0);
    float lit = step(0.75, Hash(id));
    vec3 glass = mix(vec3(0.13, 0.17, 0.24), vec3(1.0, 0.86, 0.5), lit);
    // A band at the foot of the wall: the shop fronts.
    float foot = step(up, 2.6) * step(0.4, up);
    return mix(mix(base, glass, inside), base * 0.55, foot);
}
// The road's top: kerbs and pavements at the sides, white edge lines and dashed lane lines.
vec3 Road(vec3 base) {
    if (vLocalNormal.y < 0.5) return base * 0.7;
    float x = abs(vLocal.x);
    float edge = vSize.x * 0.5;
    vec3 c = base;
    if (x > edge - 0.9) c = vec3(0.62, 0.6, 0.57);
    else if (x > edge - 1.1) c = vec3(0.85, 0.85, 0.8);
    else if (abs(x - (edge - 1.5)) < 0.1) c = vec3(0.92);
    else if (abs(x - edge / 3.0 + 0.2) < 0.09 && fract(vWorld.z / 6.0) < 0.5) c = vec3(0.92);
    return c;
}
void main() {
    vec3 base = vColor.rgb;
#if MATERIAL == 1
    base = Windows(base);
#elif MATERIAL == 2
    base = Road(base);
#endif
    fragColor = vec4(Haze(base * vLight, vWorld), vColor.a);
}
)";

// Instance slots start at 5 here, after the five vertex attributes. Travel is the position
// projected on the forward axis and divided by the scale twice, once to make the axis a unit and
// once to measure in model units: at scale 2, 6 world units forward give 12 / 4 = 3, and a wheel
// turns 3 / 0.42 = 7.1 radians. The color's alpha is a pair of bits, so 3 means tinted and
// glowing.
constexpr const char* kModelVertexShader = "#version 330 core\n" ZR_FOG R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMotion;
layout(location = 4) in vec3 aPivot;
layout(location = 5) in mat4 aModel;
layout(location = 9) in vec4 aSize;
layout(location = 10) in vec4 aTint;
uniform mat4 uViewProjection;
uniform float uTime;
out vec3 vColor;
vec3 RotX(vec3 v, float a) { float c = cos(a), s = sin(a); return vec3(v.x, v.y * c - v.z * s, v.y * s + v.z * c); }
vec3 RotY(vec3 v, float a) { float c = cos(a), s = sin(a); return vec3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c); }
vec3 RotZ(vec3 v, float a) { float c = cos(a), s = sin(a); return vec3(v.x * c - v.y * s, v.x * s + v.y * c, v.z); }
void main() {
    vec3 p = aPosition;
    vec3 n = aNormal;
    int motion = int(aMotion + 0.5);
    // How far the object has come along its own forward axis, in its own units: legs swing and
    // wheels roll with it, so a standing figure stands still.
    float scale = max(length(aModel[2].xyz), 1e-4);
    float travelled = dot(aModel[3].xyz, aModel[2].xyz) / (scale * scale);
    float walk = travelled * 2.4 + aModel[3].x * 1.7;
    vec3 q = p - aPivot;
    if (motion == 1 || motion == 2) {
        float a = sin(walk) * 0.65 * (motion == 1 ? 1.0 : -1.0);
        p = aPivot + RotX(q, a); n = RotX(n, a);
    } else if (motion == 3 || motion == 4) {
        float a = -1.25 + sin(walk) * 0.3 * (motion == 3 ? -1.0 : 1.0);
        p = aPivot + RotX(q, a); n = RotX(n, a);
    } else if (motion == 5) {
        float a = travelled / 0.42;
        p = aPivot + RotX(q, a); n = RotX(n, a);
    } else if (motion == 6) {
        float a = uTime * 24.0;
        p = aPivot + RotZ(q, a); n = RotZ(n, a);
    } else if (motion == 7) {
        p.y += sin(uTime * 1.8 + aModel[3].x) * 0.15;
    } else if (motion == 8) {
        float a = uTime * 1.6;
        p = aPivot + RotY(q, a); n = RotY(n, a);
    } else if (motion == 9) {
        p = aPivot + q * (1.0 + 0.22 * sin(uTime * 31.0 + aModel[3].z * 3.0));
    }
    vec4 world = aModel * vec4(p, 1.0);
    int flags = int(aColor.a + 0.5);
    vec3 color = (flags & 1) != 0 ? aColor.rgb * aTint.rgb : aColor.rgb;
    // Lit and hazed per vertex: the parts are small and flat-faced, so their pixels only fill in
    // (the cheapest a software rasteriser can shade).
    if ((flags & 2) == 0) color = Lit(color, mat3(aModel) * n);
    vColor = Haze(color, world.xyz);
    gl_Position = uViewProjection * world;
}
)";

// Light, tint and haze are already in the color that arrives. Alpha is fixed at 1, as models are
// drawn with blending off.
constexpr const char* kModelFragmentShader = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// The anchor is a world point, and the quad spreads from it by offset and size. In mode 2 it lies
// flat on the world's x and z axes; in other modes it follows the camera's right and up, so it
// faces the viewer. A negative first uv marks a solid quad that takes nothing from the atlas.
constexpr const char* kOverlayVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aAnchor;
layout(location = 2) in vec4 aPlace;
layout(location = 3) in vec4 aUv;
layout(location = 4) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec2 vCorner;
out vec4 vColor;
flat out float vMode;
flat out float vSolid;
void main() {
    vec2 local = aPlace.xy + aCorner * aPlace.zw;
    int mode = int(aAnchor.w + 0.5);
    vec3 world = mode == 2 ? aAnchor.xyz + vec3(local.x, 0.0, local.y)
                           : aAnchor.xyz + uCameraRight * local.x + uCameraUp * local.y;
    vUv = mix(aUv.xy, aUv.zw, aCorner);
    vCorner = aCorner;
    vColor = aColor;
    vMode = aAnchor.w;
    vSolid = aUv.x < 0.0 ? 1.0 : 0.0;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

constexpr const char* kOverlayFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec2 vCorner;
in vec4 vColor;
flat in float vMode;
flat in float vSolid;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float a;
    if (vMode > 2.5) {
        // A far figure, solid (no discard, so the depth test still comes first): the head in
        // its color at the top, the clothes below, the legs darker, lighter towards the top.
        const vec3 clothes = vec3(0.36, 0.38, 0.46);
        float y = vCorner.y;
        vec3 color = y > 0.78 ? vColor.rgb : clothes * (y < 0.33 ? 0.55 : 1.0);
        fragColor = vec4(color * (0.75 + 0.35 * fract(y / 0.78)), 1.0);
        return;
    }
    if (vMode < 0.5) {
        a = vSolid > 0.5 ? 1.0 : texture(uAtlas, vUv).a;
    } else {
        float r = length(vCorner * 2.0 - 1.0);
        a = clamp(1.0 - r, 0.0, 1.0);
        a = vMode > 1.5 ? smoothstep(0.0, 0.6, a) : a * a;
    }
    // No discard anywhere in this program: the far figures drawn with it keep the early depth
    // test, which a software rasteriser drops for a whole program that may discard.
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// A single triangle with corners (-1, -1), (3, -1) and (-1, 3) covers the whole view, and it is
// made from gl_VertexID, so no vertex buffer is read. Its depth lies just short of the far plane,
// so it passes where the depth buffer still holds its cleared value and fails behind nearer
// things.
constexpr const char* kSkyVertexShader = R"(#version 330 core
uniform mat4 uViewProjection;  // here its inverse
uniform vec3 uEye;
out vec3 vDirection;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    // Points on the far plane follow the screen linearly: the direction can be interpolated.
    vec4 farPoint = uViewProjection * vec4(p, 1.0, 1.0);
    vDirection = farPoint.xyz / farPoint.w - uEye;
    gl_Position = vec4(p, 0.999, 1.0);
}
)";

// The top color is reached at dir.y = 1 / 2.2 = 0.45, about 27 degrees up; below the horizon t is
// clamped to 0. The square root makes the change quickest near the horizon, whose color is also
// the haze color, so distant things fade into the sky behind them.
constexpr const char* kSkyFragmentShader = R"(#version 330 core
in vec3 vDirection;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vDirection);
    float t = clamp(dir.y * 2.2, 0.0, 1.0);
    fragColor = vec4(mix(uSkyHorizon, uSkyTop, sqrt(t)), 1.0);
}
)";

// Returns 0 on failure, an id GL does not give to a shader, with the compiler's log in `error`.
// The log has to be read before the shader is deleted, and text beyond the buffer is cut off.
unsigned Compile(GLenum type, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// When a shader does not compile, `program` keeps its old value. When only the linking fails, it
// already holds the new id, which Unload can then delete.
bool Link(const char* vertex, const char* fragment, unsigned& program, std::string& error) {
    const unsigned vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (vs == 0) return false;
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL keeps them until the program itself
    // goes, so nothing else has to remember their ids.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        error = "shader program did not link";
        return false;
    }
    return true;
}

// Works on whatever vertex array and GL_ARRAY_BUFFER are bound at the time: the slot remembers
// that buffer. Divisor 1 moves the slot on once per instance, 0 once per vertex. The offset is in
// bytes, passed as a pointer because the GL call takes it in that form.
void Attribute(GLuint slot, int components, GLsizei stride, std::size_t offset, GLuint divisor = 0) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    if (divisor != 0) glVertexAttribDivisor(slot, divisor);
}

// Per-instance data of shapes and models: a mat4 over four slots, then size and color.
void InstanceAttributes(GLuint first) {
    const auto stride = static_cast<GLsizei>(sizeof(ShapeInstance));
    // A mat4 input takes four consecutive slots of one column each. With first = 3 the columns go
    // to slots 3 to 6, size to 7 and color to 8; with first = 5 they go to 5 to 8, 9 and 10. The
    // shaders' layout numbers must match.
    for (GLuint column = 0; column < 4; ++column)
        Attribute(first + column, 4, stride, offsetof(ShapeInstance, model) + column * sizeof(glm::vec4), 1);
    Attribute(first + 4, 4, stride, offsetof(ShapeInstance, size), 1);
    Attribute(first + 5, 4, stride, offsetof(ShapeInstance, color), 1);
}

// Puts a mesh in new buffers of b: its vertices with the attributes `describeVertex` sets up
// (given the stride), its indices, and an empty instance buffer whose attributes start at slot
// firstInstance.
template <typename Buffers, typename Vertex, typename DescribeVertex>
void UploadMesh(Buffers& b, const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices,
                DescribeVertex describeVertex, GLuint firstInstance) {
    // The vertex array is bound first because it records the attribute slots and the index buffer
    // bound below; DrawBatch later binds just this one object to get them back.
    glGenVertexArrays(1, &b.vao);
    glBindVertexArray(b.vao);
    glGenBuffers(1, &b.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, b.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // Must run while the vertex buffer is still bound, since each attribute is tied to the buffer
    // bound at that moment.
    describeVertex(static_cast<GLsizei>(sizeof(Vertex)));
    glGenBuffers(1, &b.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    b.indexCount = static_cast<int>(indices.size());
    glGenBuffers(1, &b.instanceBuffer);
    // Binding another array buffer leaves the vertex slots set above on theirs. This buffer gets
    // its storage in DrawBatch, so the mesh cannot be drawn before that.
    glBindBuffer(GL_ARRAY_BUFFER, b.instanceBuffer);
    InstanceAttributes(firstInstance);
}

// The row is the third of the view matrix, so the dot product is the origin's position along the
// viewing axis, not its straight-line distance. The absolute value makes the result independent of
// which way that axis points.
float Depth(const glm::vec4& depthRow, const ShapeInstance& instance) {
    return std::abs(glm::dot(depthRow, instance.model[3]));
}

glm::vec3 Vec(const engine::Color& c) {
    return {c.r, c.g, c.b};
}

}  // namespace

// Compares the largest side with the height of the view at the shape's depth. With a 60 degree
// field of view and depth 50, that height is 2 * 50 * tan(30) = 57.7, so a shape 2 units long
// takes up about 3.5% of it. At depth 0 the height is 0 and the near mesh is chosen.
bool UsesFarMesh(const ShapeInstance& instance, const glm::mat4& view, float fieldOfViewDegrees) {
    const float depth = std::abs(glm::dot(glm::row(view, 2), instance.model[3]));
    float extent = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        extent =
            std::max(extent, glm::length(glm::vec3(instance.model[axis])) * std::abs(instance.size[axis]));
    const float viewHeight = 2.0f * depth * std::tan(glm::radians(fieldOfViewDegrees) * 0.5f);
    return viewHeight > 0.0f && extent < kFarMeshScreenShare * viewHeight;
}

// The same test for a model, using the diameter of its bounding sphere. The scale is read from the
// y axis alone, which presumes a model is scaled equally along its three axes.
bool UsesFarModel(const glm::mat4& model, float radius, const glm::mat4& view, float fieldOfViewDegrees) {
    const float depth = std::abs(glm::dot(glm::row(view, 2), model[3]));
    const float extent = 2.0f * radius * glm::length(glm::vec3(model[1]));
    const float viewHeight = 2.0f * depth * std::tan(glm::radians(fieldOfViewDegrees) * 0.5f);
    return viewHeight > 0.0f && extent < kFarModelScreenShare * viewHeight;
}

// A point is in view when each of its clip coordinates lies between -w and w. Written with the
// matrix rows, -w <= x becomes dot(r3 + r0, point) >= 0 and x <= w becomes dot(r3 - r0, point) >=
// 0, and so on for y and z. The planes therefore face inwards.
Frustum::Frustum(const glm::mat4& m) {
    const glm::vec4 r0 = glm::row(m, 0), r1 = glm::row(m, 1), r2 = glm::row(m, 2), r3 = glm::row(m, 3);
    planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    // With unit normals the plane equation gives a distance in world units; without this step Sees
    // could not compare it with a radius. The floor avoids dividing by zero.
    for (glm::vec4& p : planes_) p /= std::max(glm::length(glm::vec3(p)), 1e-8f);
}

// A sphere is dropped when it lies wholly outside one plane. Near a corner of the view, one that
// misses the view may still pass, which costs a draw but does not lose anything visible.
bool Frustum::Sees(glm::vec3 centre, float radius) const {
    for (const glm::vec4& p : planes_)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

// Splits the viewport into square cells and frees them all. The counts round up: 545 pixels in
// cells of 10 make 55 columns, the last one half used. The half sizes stay fractional, so that
// clip coordinates land in the right cell: the right edge falls at 2 * 27.25 = 54.5, in column 54.
void ScreenClaims::Reset(int viewportWidth, int viewportHeight, int cellPixels) {
    cellPixels = std::max(1, cellPixels);
    columns_ = std::max(1, (viewportWidth + cellPixels - 1) / cellPixels);
    rows_ = std::max(1, (viewportHeight + cellPixels - 1) / cellPixels);
    halfWidth_ = 0.5f * static_cast<float>(viewportWidth) / static_cast<float>(cellPixels);
    halfHeight_ = 0.5f * static_cast<float>(viewportHeight) / static_cast<float>(cellPixels);
    // Infinity marks a free cell: a claim at a finite depth is nearer than that, and Take tests
    // for this exact value.
    nearest_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_),
                    std::numeric_limits<float>::infinity());
}

// Gives the cell under a clip-space point, or null when the point is behind the camera or off the
// viewport. Both callers read null as permission: an object whose origin is out of sight may still
// reach into the view.
float* ScreenClaims::Cell(const glm::vec4& clip) {
    if (clip.w <= 0.0f) return nullptr;
    // Floor rather than a plain cast, which would round -0.3 to 0 and count a point just left of
    // the view as being in column 0.
    const int column = static_cast<int>(std::floor((clip.x / clip.w + 1.0f) * halfWidth_));
    const int row = static_cast<int>(std::floor((clip.y / clip.w + 1.0f) * halfHeight_));
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return nullptr;
    return &nearest_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                     static_cast<std::size_t>(column)];
}

// Compares depths, with clip.w as the depth under a perspective projection. If a cell holds 12, a
// point at 15 is turned away and one at 8 takes the cell over. Whatever passed earlier is not
// called back, so callers offer the nearest first.
bool ScreenClaims::Claim(const glm::vec4& clip) {
    float* nearest = Cell(clip);
    if (nearest == nullptr) return true;
    if (*nearest < clip.w) return false;  // (the same point may be judged twice)
    *nearest = clip.w;
    return true;
}

// First come, first served, whatever the depth: the caller decides who matters by the order in
// which it asks.
bool ScreenClaims::Take(const glm::vec4& clip) {
    float* taken = Cell(clip);
    if (taken == nullptr) return true;
    if (*taken != std::numeric_limits<float>::infinity()) return false;
    *taken = clip.w;
    return true;
}

// Picks the bars worth drawing in three steps: drop those too far away or out of view, order the
// rest by importance, then give each screen spot to the first that asks. `order` and `spots` are
// scratch space owned by the caller, so their memory can be kept between frames.
void SelectHealthBars(const std::vector<HealthBarEntry>& all, const glm::mat4& viewProjection, glm::vec3 eye,
                      const Frustum& frustum, int viewportWidth, int viewportHeight,
                      std::vector<std::pair<float, std::uint32_t>>& order, ScreenClaims& spots,
                      std::vector<HealthBarEntry>& out) {
    out.clear();
    order.clear();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const HealthBarEntry& bar = all[i];
        const float distance = glm::length(bar.position - eye);
        // The car is excused from the distance limit, but it must still be in view.
        if ((!bar.car && distance >= kBarDistance) || !frustum.Sees(bar.position, bar.width)) continue;
        // The opponent's car first, then the hurt, then the rest, each nearest first.
        const float rank = bar.car ? 0.0f : bar.fraction < 1.0f ? 1.0f : 2.0f;
        // Bars other than the car's are nearer than kBarDistance, so ranks spaced two such
        // distances apart cannot mix. With D for that distance, hurt ones sort between 2D and 3D
        // and unhurt ones between 4D and 5D.
        order.push_back({rank * 2.0f * kBarDistance + distance, static_cast<std::uint32_t>(i)});
    }
    // Pairs compare their second member on a tie, so bars at equal keys keep the order of the
    // input and do not swap from frame to frame.
    std::sort(order.begin(), order.end());
    spots.Reset(viewportWidth, viewportHeight, kBarSpotPixels);
    for (const auto& entry : order) {
        if (out.size() >= kMaxBars) break;
        const HealthBarEntry& bar = all[entry.second];
        // Asked for the car as well, although its bar is drawn either way: the spot must be marked
        // as taken so that later bars do not cover it.
        const bool free = spots.Take(viewProjection * glm::vec4(bar.position, 1.0f));
        if (!free && !bar.car) continue;
        out.push_back(bar);
    }
}

// Finds the figure nearest to the hit on the ground plane and returns a point on its near side, as
// seen from the eye. Without a figure in reach, the effect keeps its own position.
glm::vec3 HitFlashSpot(glm::vec3 effect, const std::vector<const std::vector<ShapeInstance>*>& figures,
                       glm::vec3 eye) {
    const glm::vec2 hit(effect.x, effect.z + kHitEffectAhead);
    const ShapeInstance* nearest = nullptr;
    // Distances are compared squared, which spares a square root per figure. Starting at the reach
    // squared also turns away figures beyond it.
    float best = kHitFigureReach * kHitFigureReach;
    for (const std::vector<ShapeInstance>* list : figures)
        for (const ShapeInstance& figure : *list) {
            const glm::vec2 d = glm::vec2(figure.model[3].x, figure.model[3].z) - hit;
            const float distance = glm::dot(d, d);
            // Height is checked apart from the ground distance, so a figure 2 units or more above
            // or below the hit is not chosen.
            if (distance < best && std::abs(figure.model[3].y - effect.y) < 2.0f) {
                best = distance;
                nearest = &figure;
            }
        }
    if (nearest == nullptr) return effect;
    // In front of the body, so that the body does not hide half of it.
    const glm::vec3 centre(nearest->model[3]);
    const glm::vec3 toEye = eye - centre;
    const float length = glm::length(toEye);
    const float depth = 0.45f * glm::length(glm::vec3(nearest->model[2]));
    // Steps `depth` units towards the eye: at scale 1 with the eye 10 units away, that is 0.45 /
    // 10 of the way. An eye closer than the step would be overshot, so the centre is used; this
    // also covers a length of 0.
    return length > depth ? centre + toEye * (depth / length) : centre;
}

// Half the diagonal of the box around the shape, so the sphere holds it in any rotation. World
// sides of 3, 4 and 12 give 0.5 * 13 = 6.5.
float ShapeRadius(const ShapeInstance& instance) {
    const glm::vec3 extent{glm::length(glm::vec3(instance.model[0])) * instance.size.x,
                           glm::length(glm::vec3(instance.model[1])) * instance.size.y,
                           glm::length(glm::vec3(instance.model[2])) * instance.size.z};
    return 0.5f * glm::length(extent);
}

// Buffers and programs still held are deleted through GL here, so the renderer must be destroyed
// while its context is current.
Renderer::~Renderer() {
    Unload();
}

// ---- loading

void Renderer::LoadShapeMesh(MeshBuffers& b, const Mesh& mesh) {
    UploadMesh(
        b, mesh.vertices, mesh.indices,
        [](GLsizei stride) {
            // These three slots are the per-vertex inputs of kShapeVertexShader; its instance data
            // follows from slot 3.
            Attribute(0, 3, stride, offsetof(MeshVertex, position));
            Attribute(1, 3, stride, offsetof(MeshVertex, normal));
            Attribute(2, 1, stride, offsetof(MeshVertex, cap));
        },
        3);
}

// Fills slots 0 to 4 as kModelVertexShader declares them and starts the instance data at 5. A
// change to ModelVertex has to be carried through to both places.
void Renderer::LoadModelMesh(MeshBuffers& b, const ModelMesh& mesh) {
    UploadMesh(
        b, mesh.vertices, mesh.indices,
        [](GLsizei stride) {
            Attribute(0, 3, stride, offsetof(ModelVertex, position));
            Attribute(1, 3, stride, offsetof(ModelVertex, normal));
            Attribute(2, 4, stride, offsetof(ModelVertex, color));
            Attribute(3, 1, stride, offsetof(ModelVertex, motion));
            Attribute(4, 3, stride, offsetof(ModelVertex, pivot));
        },
        5);
}

// Returns false with `error` set when a shader fails, before any mesh is uploaded. Programs linked
// up to then stay in their members for Unload to free. A second Load overwrites the ids held, so
// Unload must come first.
bool Renderer::Load(const ModelLibrary& library, std::string& error) {
    for (std::size_t m = 0; m < materialPrograms_.size(); ++m) {
        // GLSL wants #version ahead of everything but comments and blank space, so the shared
        // fragment text has no version line and gets both lines put in front of it here.
        const std::string source =
            "#version 330 core\n#define MATERIAL " + std::to_string(m) + "\n" + kShapeFragmentShader;
        if (!Link(kShapeVertexShader, source.c_str(), materialPrograms_[m].id, error)) return false;
    }
    if (!Link(kModelVertexShader, kModelFragmentShader, modelProgram_.id, error) ||
        !Link(kOverlayVertexShader, kOverlayFragmentShader, overlayProgram_.id, error) ||
        !Link(kSkyVertexShader, kSkyFragmentShader, skyProgram_.id, error))
        return false;
    std::vector<Program*> programs{&modelProgram_, &overlayProgram_, &skyProgram_};
    for (Program& p : materialPrograms_) programs.push_back(&p);
    for (Program* p : programs) {
        // A uniform the program does not use gets location -1, which the glUniform calls ignore.
        // That lets UseProgram set one list of values for programs that each read just some of
        // them.
        p->viewProjection = glGetUniformLocation(p->id, "uViewProjection");
        p->ambient = glGetUniformLocation(p->id, "uAmbient");
        p->sun = glGetUniformLocation(p->id, "uSun");
        p->fogColor = glGetUniformLocation(p->id, "uFog");
        p->eye = glGetUniformLocation(p->id, "uEye");
        p->time = glGetUniformLocation(p->id, "uTime");
        p->cameraRight = glGetUniformLocation(p->id, "uCameraRight");
        p->cameraUp = glGetUniformLocation(p->id, "uCameraUp");
        p->atlas = glGetUniformLocation(p->id, "uAtlas");
        p->skyTop = glGetUniformLocation(p->id, "uSkyTop");
        p->skyHorizon = glGetUniformLocation(p->id, "uSkyHorizon");
    }

    for (std::size_t k = 0; k < kShapeKindCount; ++k) {
        const auto kind = static_cast<game::ShapeKind>(k);
        LoadShapeMesh(meshes_[k][0], MakeMesh(kind, MeshDetail::Near));
        // The far mesh is also kept in memory, because DrawShapes copies it into the merged batch
        // on the CPU.
        farMeshes_[k] = MakeMesh(kind, MeshDetail::Far);
        LoadShapeMesh(meshes_[k][1], farMeshes_[k]);
    }
    models_.assign(library.models().size(), {});
    modelRadius_.clear();
    modelShadow_.clear();
    modelImpostor_.clear();
    propModels_.clear();
    // The radius, shadow and impostor lists, like props_ and propSpots_ below, are indexed by the
    // model's place in the library, so one entry must be added per model, in library order.
    for (std::size_t i = 0; i < library.models().size(); ++i) {
        const Model& model = library.models()[i];
        LoadModelMesh(models_[i][0], model.near);
        LoadModelMesh(models_[i][1], model.far);
        modelRadius_.push_back(model.radius);
        modelShadow_.push_back(model.shadow);
        modelImpostor_.push_back(model.impostor);
        // A spacing of 0 means the model is not a prop. Keeping such models out also protects
        // AddProps, whose loop moves on by the spacing and would not end with 0.
        if (model.propEvery > 0.0f) propModels_.push_back(static_cast<int>(i));
    }
    props_.assign(library.models().size(), {});
    propSpots_.clear();
    for (const Model& model : library.models())
        propSpots_.push_back({model.propX, model.propEvery, model.propOffset});

    // glGetString may return null, from which a std::string cannot be built.
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = rendererName != nullptr ? rendererName : "";
    // These names belong to Mesa's software rasterisers, where far shapes go into one merged draw
    // rather than one instanced draw per kind. The environment variable below overrides the choice
    // either way.
    mergeFar_ = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
    if (const char* merge = std::getenv("ZEDROAD_MERGE_FAR")) mergeFar_ = merge[0] == '1';

    // The merged batch: per-vertex position, normal and color; the instance slots stay
    // disabled and read constants (identity placement, unit size) set before each draw.
    glGenVertexArrays(1, &batchVao_);
    glBindVertexArray(batchVao_);
    glGenBuffers(1, &batchVertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, batchVertexBuffer_);
    const auto batchStride = static_cast<GLsizei>(sizeof(BatchVertex));
    Attribute(0, 3, batchStride, offsetof(BatchVertex, position));
    Attribute(1, 3, batchStride, offsetof(BatchVertex, normal));
    // Color sits in the slot the shape shader reads as instance color, but without a divisor:
    // merged shapes share one draw, so each vertex has to carry its own.
    Attribute(8, 4, batchStride, offsetof(BatchVertex, color));
    glGenBuffers(1, &batchIndexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIndexBuffer_);

    // Overlay quads, four vertices each carrying the whole quad and its corner; the indices are
    // filled as far as a frame needs them.
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadVertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer_);
    const auto quadStride = static_cast<GLsizei>(sizeof(OverlayVertex));
    Attribute(0, 2, quadStride, offsetof(OverlayVertex, corner));
    // Each vec4 here spans two neighbouring fields: the anchor with the mode, and below it the
    // offset with the size. Those fields of OverlayQuad must stay next to each other in this
    // order.
    Attribute(1, 4, quadStride, offsetof(OverlayVertex, quad) + offsetof(OverlayQuad, anchor));
    Attribute(2, 4, quadStride, offsetof(OverlayVertex, quad) + offsetof(OverlayQuad, offset));
    Attribute(3, 4, quadStride, offsetof(OverlayVertex, quad) + offsetof(OverlayQuad, uv));
    Attribute(4, 4, quadStride, offsetof(OverlayVertex, quad) + offsetof(OverlayQuad, color));
    glGenBuffers(1, &quadIndexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer_);
    // Zero makes the first DrawOverlay after a load fill the new index buffer; an old count would
    // let it draw with indices that are not there.
    quadIndexCount_ = 0;
    // The core profile refuses to draw without a vertex array bound, even for the sky, which reads
    // no attributes.
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);
    return true;
}

// The texture stays the caller's: Unload does not delete it, so it has to outlive the frames drawn
// with it.
void Renderer::SetLabelFont(const GlyphAtlas& atlas, unsigned texture) {
    atlas_ = atlas;
    atlasTexture_ = texture;
}

// May be called more than once, or after a Load that failed part way: ids of 0 are skipped, and
// ids are set back to 0 once deleted.
void Renderer::Unload() {
    auto release = [](MeshBuffers& b) {
        if (b.vao == 0) return;
        glDeleteBuffers(1, &b.instanceBuffer);
        glDeleteBuffers(1, &b.indexBuffer);
        glDeleteBuffers(1, &b.vertexBuffer);
        glDeleteVertexArrays(1, &b.vao);
        b = {};
    };
    for (auto& details : meshes_)
        for (MeshBuffers& b : details) release(b);
    for (auto& details : models_)
        for (MeshBuffers& b : details) release(b);
    models_.clear();
    // The three batch objects are created together, so the vertex array's id answers for all of
    // them; the quad objects below work the same way, the empty vertex array included.
    if (batchVao_ != 0) {
        glDeleteBuffers(1, &batchIndexBuffer_);
        glDeleteBuffers(1, &batchVertexBuffer_);
        glDeleteVertexArrays(1, &batchVao_);
        batchVao_ = batchVertexBuffer_ = batchIndexBuffer_ = 0;
    }
    if (quadVao_ != 0) {
        glDeleteBuffers(1, &quadIndexBuffer_);
        glDeleteBuffers(1, &quadVertexBuffer_);
        glDeleteVertexArrays(1, &quadVao_);
        glDeleteVertexArrays(1, &emptyVao_);
        quadVao_ = quadVertexBuffer_ = quadIndexBuffer_ = emptyVao_ = 0;
        quadIndexCount_ = 0;
    }
    for (Program& p : materialPrograms_) {
        if (p.id != 0) glDeleteProgram(p.id);
        p = {};
    }
    for (Program* p : {&modelProgram_, &overlayProgram_, &skyProgram_}) {
        if (p->id != 0) glDeleteProgram(p->id);
        *p = {};
    }
}

// ---- drawing

void Renderer::ClearWindow(int windowWidth, int windowHeight) {
    // glClear obeys the scissor box, so it is switched off to reach the whole window, including
    // the bars beside the viewport.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(kBarColor[0], kBarColor[1], kBarColor[2], kBarColor[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Makes the program current and sets its per-frame values. Uniforms belong to a program, so each
// one needs this call in a frame before it draws; the sky sets its own, because its matrix is an
// inverse.
void Renderer::UseProgram(const Program& p, const FrameView& frame) {
    glUseProgram(p.id);
    const glm::mat4 viewProjection = frame.projection * frame.view;
    // The inverse of the view matrix places the camera in the world: column 0 is its right, column
    // 1 its up and column 3 its position. The quads that face the viewer are built from the first
    // two.
    const glm::mat4 pose = glm::inverse(frame.view);
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3f(p.ambient, frame.ambient.r, frame.ambient.g, frame.ambient.b);
    glUniform3f(p.sun, kSunDirection.x, kSunDirection.y, kSunDirection.z);
    glUniform3f(p.fogColor, frame.sky.r, frame.sky.g, frame.sky.b);
    glUniform3f(p.eye, pose[3].x, pose[3].y, pose[3].z);
    glUniform1f(p.time, frame.time);
    glUniform3fv(p.cameraRight, 1, glm::value_ptr(glm::normalize(glm::vec3(pose[0]))));
    glUniform3fv(p.cameraUp, 1, glm::value_ptr(glm::normalize(glm::vec3(pose[1]))));
    // The number of a texture unit, not a texture id; Draw binds the atlas to unit 0.
    glUniform1i(p.atlas, 0);
}

// Draws the instances in one call with the program already in use. The order of the list is the
// order of drawing, which is why callers sort it beforehand.
void Renderer::DrawBatch(MeshBuffers& b, const std::vector<ShapeInstance>& instances) {
    if (instances.empty()) return;
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.instanceBuffer);
    // Giving the buffer new storage each time lets the driver keep the old contents for draws
    // still under way, instead of waiting for them to finish.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(ShapeInstance)),
                 instances.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(instances.size()));
    ++drawCalls_;
}

void Renderer::SortNearestFirst(std::vector<ShapeInstance>& list, const glm::vec4& depthRow) {
    // By keys: moving a few thousand whole instances about is what a sort of them costs.
    order_.clear();
    // The index remembers where the instance stands in the list, so the sorted copy below can be
    // built with one copy per instance.
    for (std::size_t i = 0; i < list.size(); ++i)
        order_.push_back({Depth(depthRow, list[i]), static_cast<std::uint32_t>(i)});
    std::sort(order_.begin(), order_.end(),
              [](const DepthKey& a, const DepthKey& b) { return a.depth < b.depth; });
    sorted_.clear();
    for (const DepthKey& key : order_) sorted_.push_back(list[key.index]);
    // The swap hands the old storage to sorted_ for the next call, so sorting stops allocating
    // once the lists have grown to their usual size.
    list.swap(sorted_);
}

// Expects the list nearest first: the first instance in a cell then claims it and those behind are
// removed. In the opposite order each would be nearer than the last, and all would stay. Claims
// left by earlier lists count too, unless the caller resets them.
void Renderer::LeaveOutHidden(std::vector<ShapeInstance>& list, ScreenClaims& claims,
                              const glm::mat4& viewProjection) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const ShapeInstance& instance) {
                                  return !claims.Claim(viewProjection * instance.model[3]);
                              }),
               list.end());
}

// Culls the shapes of one kind and draws the near ones at once, grouped by surface pattern. Far
// plain ones may only be added to batch_, which appears on screen when FlushBatch runs, after all
// kinds have been through here.
void Renderer::DrawShapes(std::size_t kind, const std::vector<ShapeInstance>& instances,
                          const FrameView& frame, const Frustum& frustum) {
    for (auto& list : byMaterial_) list.clear();
    far_.clear();
    for (const ShapeInstance& instance : instances) {
        if (!frustum.Sees(glm::vec3(instance.model[3]), ShapeRadius(instance))) continue;
        // The fourth component of the size carries the SurfaceMaterial. Rounding and clamping keep
        // it a valid index into the pattern lists and programs, whatever the scene holds.
        const auto material =
            static_cast<std::size_t>(std::clamp(static_cast<int>(std::lround(instance.size.w)), 0, 2));
        // Patterned shapes keep their pattern far away: never merged.
        if (material == 0 && mergeFar_ && UsesFarMesh(instance, frame.view, frame.fieldOfView))
            far_.push_back(instance);
        else
            byMaterial_[material].push_back(instance);
    }
    // Nearest first, so a crowd behind the front rank fails the depth test before shading.
    const glm::vec4 depthRow = glm::row(frame.view, 2);
    for (std::size_t m = 0; m < byMaterial_.size(); ++m) {
        std::vector<ShapeInstance>& list = byMaterial_[m];
        if (list.empty()) continue;
        SortNearestFirst(list, depthRow);
        UseProgram(materialPrograms_[m], frame);
        DrawBatch(meshes_[kind][0], list);
    }
    // A patterned program may have been used last, while the merged batch and the next caller
    // expect the plain one.
    UseProgram(materialPrograms_[0], frame);
    for (const ShapeInstance& instance : far_) batch_.Add(farMeshes_[kind], instance);
}

// Works the props out afresh each frame from the road boxes in the draw list, so they follow the
// road as it moves. DrawModels later treats them like instances from the scene.
void Renderer::AddProps(const SceneDrawList& shapes, const Frustum& frustum) {
    for (auto& list : props_) list.clear();
    if (propModels_.empty()) return;
    for (const ShapeInstance& road : shapes.opaque[static_cast<std::size_t>(game::ShapeKind::Box)]) {
        if (std::lround(road.size.w) != static_cast<long>(SurfaceMaterial::Road)) continue;
        const glm::vec3 centre(road.model[3]);
        const glm::vec3 along = glm::normalize(glm::vec3(road.model[2]));
        const glm::vec3 across = glm::normalize(glm::vec3(road.model[0]));
        // The size is multiplied by the length of the matrix axis, so a road scaled by its
        // transform gets props along its full world length.
        const float length = road.size.z * glm::length(glm::vec3(road.model[2]));
        const float top = centre.y + 0.5f * road.size.y * glm::length(glm::vec3(road.model[1]));
        for (int m : propModels_) {
            const PropSpot& spot = propSpots_[static_cast<std::size_t>(m)];
            // Positions run from one end of the segment: length 30, offset 5 and spacing 10 give
            // 5, 15 and 25, which lie at -10, 0 and 10 from its centre. The end itself is left
            // out, so with offset 0 the next segment's first prop does not double this one's last.
            for (float z = spot.offset; z < length; z += spot.every) {
                for (int side = -1; side <= 1; side += 2) {
                    glm::vec3 at =
                        centre + along * (z - length * 0.5f) + across * (spot.x * static_cast<float>(side));
                    at.y = top;
                    if (!frustum.Sees(at, kPropCullRadius)) continue;
                    glm::mat4 placed = glm::translate(glm::mat4(1.0f), at);
                    // Both rows face the road.
                    placed = glm::rotate(placed, side > 0 ? glm::pi<float>() : 0.0f, glm::vec3(0, 1, 0));
                    // A white tint leaves the model's palette colors as they are, since the shader
                    // multiplies by it.
                    props_[static_cast<std::size_t>(m)].push_back({placed, glm::vec4(1.0f), glm::vec4(1.0f)});
                }
            }
        }
    }
}

// For each model, splits the visible instances into near and far, drops those hidden behind a
// nearer one, and draws both groups. Figures differ in the last step: their far ones are gathered
// in impostors_, which Draw sends out after the shapes.
void Renderer::DrawModels(const SceneDrawList& shapes, const FrameView& frame, const Frustum& frustum) {
    const glm::vec4 depthRow = glm::row(frame.view, 2);
    impostors_.clear();
    // Reset once for the whole pass, not per model, so that a figure of one kind can hide a figure
    // of another.
    hidden_.Reset(frame.viewport.width, frame.viewport.height);
    const glm::mat4 viewProjection = frame.projection * frame.view;
    for (std::size_t m = 0; m < models_.size(); ++m) {
        near_.clear();
        far_.clear();
        const float radius = modelRadius_[m];
        auto sort = [&](const std::vector<ShapeInstance>& list) {
            for (const ShapeInstance& instance : list) {
                const float scale = glm::length(glm::vec3(instance.model[1]));
                if (!frustum.Sees(glm::vec3(instance.model[3]), radius * scale)) continue;
                (UsesFarModel(instance.model, radius, frame.view, frame.fieldOfView) ? far_ : near_)
                    .push_back(instance);
            }
        };
        // Both lists are checked against their length, as the draw list may hold fewer models than
        // the library.
        if (m < shapes.models.size()) sort(shapes.models[m]);
        if (m < props_.size()) sort(props_[m]);
        SortNearestFirst(near_, depthRow);
        // Instances whose origin falls where a nearer one's already does stand behind it: for
        // figures their feet on the same spot of the ground (to a couple of pixels, any kind of
        // figure), for other models a nearer one of the same kind over the same few pixels (a
        // lane's stack of spawn portals).
        const glm::vec3 impostor = modelImpostor_[m];
        // An impostor width above 0 is what makes a model a figure here.
        const bool figure = impostor.x > 0.0f;
        // (A lone instance stands on nothing: no claims to clear for it.)
        const bool stacks = figure || near_.size() + far_.size() > 1;
        // Cleared for each model, so a stack of one kind does not remove a different model
        // standing in the same cells.
        if (!figure && stacks) stacked_.Reset(frame.viewport.width, frame.viewport.height, kStackClaimPixels);
        ScreenClaims& claims = figure ? hidden_ : stacked_;
        if (stacks) LeaveOutHidden(near_, claims, viewProjection);
        // Only the nearest are drawn in full; the rest of a dense crowd takes the far detail.
        const std::size_t most = figure ? kMaxNearFigures : kMaxNearModels;
        // near_ is sorted, so the instances moved over are the farthest of them. They have already
        // claimed their cells and are judged again with the far ones; Claim lets them through
        // because an equal depth passes.
        if (near_.size() > most) {
            far_.insert(far_.end(), near_.begin() + static_cast<std::ptrdiff_t>(most), near_.end());
            near_.resize(most);
        }
        DrawBatch(models_[m][0], near_);
        // Sorted after the overflow has been added, since those instances are usually nearer than
        // the ones found far at first.
        SortNearestFirst(far_, depthRow);
        if (stacks) LeaveOutHidden(far_, claims, viewProjection);
        if (!figure) {
            DrawBatch(models_[m][1], far_);
            continue;
        }
        // Far figures as one solid quad each, nearest first: a crowd's far ranks cost four
        // vertices a zombie, and those hidden behind the front ones are not shaded.
        for (const ShapeInstance& instance : far_) {
            const float scale = glm::length(glm::vec3(instance.model[1]));
            const glm::vec2 size = glm::vec2(impostor.x, impostor.y) * scale;
            OverlayQuad figure;
            // The anchor is the middle of the figure, so the height stored with the impostor, in
            // model units, is scaled and added to the origin at its feet.
            figure.anchor = glm::vec3(instance.model[3]) + glm::vec3(0.0f, impostor.z * scale, 0.0f);
            figure.mode = static_cast<float>(QuadMode::Figure);
            figure.size = {size.x * 0.5f, size.y};
            // Starting half a size to the left and below centres the quad on its anchor.
            figure.offset = -figure.size * 0.5f;
            // The overlay shader paints just the head in this color; the clothes have a fixed one.
            figure.color = instance.color;
            impostors_.push_back(figure);
        }
    }
}

// Sends out the merged far shapes in one draw and empties the batch. The plain shape program must
// be in use, with its uniforms set for this frame.
void Renderer::FlushBatch() {
    if (batch_.empty()) return;
    glBindVertexArray(batchVao_);
    glBindBuffer(GL_ARRAY_BUFFER, batchVertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.vertices().size() * sizeof(BatchVertex)),
                 batch_.vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIndexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(batch_.indices().size() * sizeof(std::uint32_t)),
                 batch_.indices().data(), GL_STREAM_DRAW);
    // Slots with no array enabled read one constant for the whole draw. The four calls supply the
    // columns of an identity matrix, column 1 being (0, 1, 0, 0), because the merged vertices are
    // placed in the world already.
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttrib4f(3 + column, column == 0 ? 1.0f : 0.0f, column == 1 ? 1.0f : 0.0f,
                         column == 2 ? 1.0f : 0.0f, column == 3 ? 1.0f : 0.0f);
    // Unit size keeps the shader from stretching the positions again, and the cap of 0 below skips
    // its rounded-end step.
    glVertexAttrib4f(7, 1.0f, 1.0f, 1.0f, 0.0f);
    glVertexAttrib1f(2, 0.0f);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch_.indices().size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
    batch_.Clear();
}

void Renderer::DrawSky(const FrameView& frame) {
    glUseProgram(skyProgram_.id);
    // Takes the place of the usual matrix in uViewProjection: the shader goes backwards, from the
    // screen to points on the far plane.
    const glm::mat4 inverse = glm::inverse(frame.projection * frame.view);
    glUniformMatrix4fv(skyProgram_.viewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    const glm::vec3 eye(glm::inverse(frame.view)[3]);
    glUniform3fv(skyProgram_.eye, 1, glm::value_ptr(eye));
    glUniform3fv(skyProgram_.skyTop, 1, glm::value_ptr(Vec(frame.skyTop)));
    glUniform3fv(skyProgram_.skyHorizon, 1, glm::value_ptr(Vec(frame.sky)));
    // The sky writes no depth, so the see-through things drawn later are tested against the solid
    // scene alone.
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    ++drawCalls_;
}

// Adds a dark disc under each model that has a shadow radius. quads_ must be empty on entry,
// because the limit at the end counts and reorders whatever it holds.
void Renderer::AddShadows(const SceneDrawList& shapes, const FrameView& frame, const Frustum& frustum) {
    const glm::vec3 eye(glm::inverse(frame.view)[3]);
    for (std::size_t m = 0; m < shapes.models.size() && m < modelShadow_.size(); ++m) {
        const float radius = modelShadow_[m];
        if (radius <= 0.0f) continue;
        for (const ShapeInstance& instance : shapes.models[m]) {
            glm::vec3 at(instance.model[3]);
            if (glm::length(at - eye) > kShadowDistance) continue;
            const float r = radius * glm::length(glm::vec3(instance.model[0]));
            // A fixed height, whatever the model's own, keeps the shadow of something in the air
            // down on the road. The offset above 0 keeps the disc from flickering against a
            // surface at that level.
            at.y = 0.03f;
            if (!frustum.Sees(at, r)) continue;
            OverlayQuad q;
            q.anchor = at;
            q.mode = static_cast<float>(QuadMode::GroundDisc);
            q.offset = glm::vec2(-r);
            q.size = glm::vec2(2.0f * r);
            q.color = kShadowColor;
            quads_.push_back(q);
        }
    }
    // In a dense crowd only the nearest cast theirs: the rest stand in each other's.
    if (quads_.size() > kMaxShadows) {
        // Puts the 200 nearest in front without sorting them, which is cheaper than a full sort
        // and enough for cutting off the rest.
        std::nth_element(quads_.begin(), quads_.begin() + kMaxShadows, quads_.end(),
                         [&](const OverlayQuad& a, const OverlayQuad& b) {
                             return glm::length(a.anchor - eye) < glm::length(b.anchor - eye);
                         });
        quads_.resize(kMaxShadows);
    }
}

// Draws the quads in list order with the overlay program, which the caller must have in use. The
// blend mode set here has no effect while blending is off, as for the far figures.
void Renderer::DrawOverlay(const std::vector<OverlayQuad>& quads, bool additive) {
    if (quads.empty()) return;
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    // One plain draw of four vertices a quad rather than an instanced one: a software rasteriser
    // runs its whole vertex stage once per instance, which for a quad costs far more than the
    // quad's pixels.
    constexpr glm::vec2 kCorners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quadVertices_.clear();
    // All four vertices repeat the quad's data and differ in the corner alone, from which the
    // shader works out place and uv.
    for (const OverlayQuad& quad : quads)
        for (const glm::vec2& corner : kCorners) quadVertices_.push_back({corner, quad});
    glBindVertexArray(quadVao_);
    const std::size_t indexCount = quads.size() * 6;
    // The indices follow the same pattern whatever the quads contain, so the buffer is rewritten
    // just when a list is longer than the longest so far; shorter ones use its beginning.
    if (indexCount > quadIndexCount_) {
        std::vector<std::uint32_t> indices;
        indices.reserve(indexCount);
        // Two triangles share the diagonal from corner 0 to 2: quad 2 gives 8, 9, 10 and 8, 10,
        // 11.
        for (std::uint32_t q = 0; q < quads.size(); ++q)
            for (std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + corner);
        // The vertex array bound above records this binding, so later draws find the indices by
        // binding quadVao_ alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        quadIndexCount_ = indexCount;
    }
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadVertices_.size() * sizeof(OverlayVertex)),
                 quadVertices_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
}

void Renderer::Draw(const SceneDrawList& shapes, const FrameView& frame) {
    drawCalls_ = 0;
    ClearWindow(frame.windowWidth, frame.windowHeight);
    const Viewport& vp = frame.viewport;
    // GL counts rows from the bottom.
    const int glY = frame.windowHeight - vp.y - vp.height;
    glViewport(vp.x, glY, vp.width, vp.height);
    glEnable(GL_SCISSOR_TEST);
    // visibleBottom is the share of the view, counted from its top, that gets drawn. With a height
    // of 800 and 0.75, 600 rows are kept and the scissor box starts 200 rows up, so the pixels
    // below cost nothing. Rounding up keeps a partly visible row.
    const int shown = static_cast<int>(
        std::ceil(static_cast<float>(vp.height) * std::clamp(frame.visibleBottom, 0.0f, 1.0f)));
    glScissor(vp.x, glY + vp.height - shown, vp.width, shown);
    glClear(GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    // Equal depths pass, so of two surfaces at exactly the same depth the later one is drawn.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // primitives' winding is not relied on; models' is (below)
    glDisable(GL_BLEND);

    // Opaque things nearest first (figures, then the road and buildings, the ground, the sky
    // last), so what lies behind fails the depth test before it is shaded.
    const Frustum frustum(frame.projection * frame.view);
    UseProgram(modelProgram_, frame);
    // Props have to be placed before DrawModels, which reads them from props_.
    if (frame.ground) AddProps(shapes, frustum);
    // Model faces wind counter-clockwise round their outward normals, which the left-handed view
    // shows clockwise: the faces turned away are left out before they are rasterised.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    DrawModels(shapes, frame, frustum);
    glDisable(GL_CULL_FACE);
    UseProgram(materialPrograms_[0], frame);
    for (std::size_t k = 0; k < kShapeKindCount; ++k) DrawShapes(k, shapes.opaque[k], frame, frustum);
    // Must come before the see-through pass, which fills the same batch and draws it with blending
    // on.
    FlushBatch();
    if (!impostors_.empty()) {
        UseProgram(overlayProgram_, frame);
        // Blending is still off and depth is written, so these quads are solid and hide what is
        // behind them as a mesh would.
        DrawOverlay(impostors_, false);
        // The ground below is a plain box and needs the shape program again.
        UseProgram(materialPrograms_[0], frame);
    }
    if (frame.ground) {
        const glm::vec3 eye(glm::inverse(frame.view)[3]);
        glm::mat4 ground = glm::translate(glm::mat4(1.0f), glm::vec3(eye.x, -kGroundDepth, eye.z));
        // near_ is free for reuse once the models are drawn. The size's last component is 0, which
        // stands for a plain surface.
        near_.assign(1, {ground, glm::vec4(kGroundSize, 0.02f, kGroundSize, 0.0f), kGroundColor});
        DrawBatch(meshes_[static_cast<std::size_t>(game::ShapeKind::Box)][0], near_);
    }
    DrawSky(frame);

    // See-through shapes, then what floats: shadows, particles, bars and labels.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through things are still tested against the solid scene, but leave no depth behind, so
    // one cannot cut a hole in another drawn after it.
    glDepthMask(GL_FALSE);
    UseProgram(materialPrograms_[0], frame);
    for (std::size_t k = 0; k < kShapeKindCount; ++k) DrawShapes(k, shapes.transparent[k], frame, frustum);
    FlushBatch();

    UseProgram(overlayProgram_, frame);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    quads_.clear();
    AddShadows(shapes, frame, frustum);
    DrawOverlay(quads_, false);

    // Holds pointers into this frame's draw list, so it is rebuilt before each use and means
    // nothing once the draw list is gone.
    figures_.clear();
    for (std::size_t m = 0; m < shapes.models.size() && m < modelImpostor_.size(); ++m)
        if (modelImpostor_[m].x > 0.0f) figures_.push_back(&shapes.models[m]);
    const glm::vec3 eye(glm::inverse(frame.view)[3]);
    particles_.StartNewEffects(shapes.effects, [&](const EffectEntry& effect) {
        return effect.effect == static_cast<int>(EffectKind::Hit)
                   ? HitFlashSpot(effect.position, figures_, eye)
                   : effect.position;
    });
    // Runs after the new bursts have started, so fresh particles move and age by this frame's time
    // as well before they are shown.
    particles_.Update(frame.seconds);
    quads_.clear();
    particles_.AddQuads(quads_);
    // Additive blending gives the same sum in any order, so the particles need no sorting.
    DrawOverlay(quads_, true);

    quads_.clear();
    SelectHealthBars(shapes.bars, frame.projection * frame.view, glm::vec3(glm::inverse(frame.view)[3]),
                     frustum, frame.viewport.width, frame.viewport.height, barOrder_, barSpots_, bars_);
    AddHealthBarQuads(bars_, quads_);
    // The ages are brought up to date before AddLabels reads them below.
    labelAges_.Update(shapes.labels, frame.seconds);
    DrawOverlay(quads_, false);
    quads_.clear();
    // Letters at least 2% of the view's height: a name far down the arena stays readable.
    const LabelScreenScale labelScale{
        frame.projection * frame.view,
        0.5f * static_cast<float>(frame.viewport.height) * frame.projection[1][1],
        kLeastLabelShare * static_cast<float>(frame.viewport.height)};
    AddLabels(atlas_, shapes.labels, labelAges_, labelScale, quads_);
    glDisable(GL_DEPTH_TEST);  // labels stay readable in a crowd
    DrawOverlay(quads_, false);

    // The depth mask governs glClear too: left off, the next frame's depth clear would do nothing
    // and this frame's depths would hide the new scene.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // The scissor box and viewport are set back to the whole window, so later drawing is not cut
    // to the game's view.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, frame.windowWidth, frame.windowHeight);
}

}  // namespace client
