// renderer: see the header.
#include "client/renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "client/meshes.h"

namespace client {

namespace {

constexpr float kBarColour[4] = {0.02f, 0.02f, 0.03f, 1.0f};
const glm::vec3 kSunDirection = glm::normalize(glm::vec3(-0.4f, 1.0f, -0.6f));  // towards the sun

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aCap;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aSize;
layout(location = 8) in vec4 aColour;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColour;
void main() {
    vec3 p = aPosition * aSize.xyz;
    if (aCap != 0.0) {
        // Round ends keep the width's radius; the middle takes the rest of the height.
        p.y = aPosition.y * aSize.x + aCap * max(aSize.y - aSize.x, 0.0) * 0.5;
    }
    vec4 world = aModel * vec4(p, 1.0);
    vNormal = mat3(aModel) * (aNormal / max(aSize.xyz, vec3(1e-4)));
    vColour = aColour;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec4 vColour;
uniform vec3 uAmbient;
uniform vec3 uSun;
out vec4 fragColour;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = abs(dot(n, uSun)) * 0.25 + max(dot(n, uSun), 0.0) * 0.6;
    fragColour = vec4(vColour.rgb * (uAmbient + vec3(diffuse)), vColour.a);
}
)";

unsigned Compile(GLenum type, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool UsesFarMesh(const ShapeInstance& instance, const glm::mat4& view, float fieldOfViewDegrees) {
    const float depth = std::abs(glm::dot(glm::row(view, 2), instance.model[3]));
    float extent = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        extent =
            std::max(extent, glm::length(glm::vec3(instance.model[axis])) * std::abs(instance.size[axis]));
    const float viewHeight = 2.0f * depth * std::tan(glm::radians(fieldOfViewDegrees) * 0.5f);
    return viewHeight > 0.0f && extent < kFarMeshScreenShare * viewHeight;
}

Renderer::~Renderer() {
    Unload();
}

void Renderer::LoadMesh(MeshBuffers& b, const Mesh& mesh) {
    glGenVertexArrays(1, &b.vao);
    glBindVertexArray(b.vao);
    glGenBuffers(1, &b.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, b.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, cap)));
    glGenBuffers(1, &b.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    b.indexCount = static_cast<int>(mesh.indices.size());

    // Per-instance data: a mat4 over four attribute slots, then size and colour.
    glGenBuffers(1, &b.instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, b.instanceBuffer);
    const auto instanceStride = static_cast<GLsizei>(sizeof(ShapeInstance));
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(3 + column);
        glVertexAttribPointer(
            3 + column, 4, GL_FLOAT, GL_FALSE, instanceStride,
            reinterpret_cast<void*>(offsetof(ShapeInstance, model) + column * sizeof(glm::vec4)));
        glVertexAttribDivisor(3 + column, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, instanceStride,
                          reinterpret_cast<void*>(offsetof(ShapeInstance, size)));
    glVertexAttribDivisor(7, 1);
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, instanceStride,
                          reinterpret_cast<void*>(offsetof(ShapeInstance, colour)));
    glVertexAttribDivisor(8, 1);
}

bool Renderer::Load(std::string& error) {
    const unsigned vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (vs == 0) return false;
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        error = "shader program did not link";
        return false;
    }
    viewProjectionLocation_ = glGetUniformLocation(program_, "uViewProjection");
    ambientLocation_ = glGetUniformLocation(program_, "uAmbient");
    sunLocation_ = glGetUniformLocation(program_, "uSun");

    for (std::size_t k = 0; k < kShapeKindCount; ++k) {
        const auto kind = static_cast<game::ShapeKind>(k);
        LoadMesh(meshes_[k][0], MakeMesh(kind, MeshDetail::Near));
        farMeshes_[k] = MakeMesh(kind, MeshDetail::Far);
        LoadMesh(meshes_[k][1], farMeshes_[k]);
    }
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = rendererName != nullptr ? rendererName : "";
    mergeFar_ = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;

    // The merged batch: per-vertex position, normal and colour; the instance slots stay
    // disabled and read constants (identity placement, unit size) set before each draw.
    glGenVertexArrays(1, &batchVao_);
    glBindVertexArray(batchVao_);
    glGenBuffers(1, &batchVertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, batchVertexBuffer_);
    const auto batchStride = static_cast<GLsizei>(sizeof(BatchVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, batchStride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, batchStride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, normal)));
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, batchStride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, colour)));
    glGenBuffers(1, &batchIndexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIndexBuffer_);
    glBindVertexArray(0);
    return true;
}

void Renderer::Unload() {
    for (auto& details : meshes_) {
        for (MeshBuffers& b : details) {
            if (b.vao == 0) continue;
            glDeleteBuffers(1, &b.instanceBuffer);
            glDeleteBuffers(1, &b.indexBuffer);
            glDeleteBuffers(1, &b.vertexBuffer);
            glDeleteVertexArrays(1, &b.vao);
            b = {};
        }
    }
    if (batchVao_ != 0) {
        glDeleteBuffers(1, &batchIndexBuffer_);
        glDeleteBuffers(1, &batchVertexBuffer_);
        glDeleteVertexArrays(1, &batchVao_);
        batchVao_ = batchVertexBuffer_ = batchIndexBuffer_ = 0;
    }
    if (program_ != 0) glDeleteProgram(program_);
    program_ = 0;
}

void Renderer::ClearWindow(int windowWidth, int windowHeight) {
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(kBarColour[0], kBarColour[1], kBarColour[2], kBarColour[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::DrawBatch(MeshBuffers& b, const std::vector<ShapeInstance>& instances) {
    if (instances.empty()) return;
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(ShapeInstance)),
                 instances.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(instances.size()));
    ++drawCalls_;
}

void Renderer::DrawByDetail(std::size_t kind, const std::vector<ShapeInstance>& instances,
                            const FrameView& frame) {
    near_.clear();
    far_.clear();
    for (const ShapeInstance& instance : instances)
        (UsesFarMesh(instance, frame.view, frame.fieldOfView) ? far_ : near_).push_back(instance);
    // Nearest first, so a crowd behind the front rank fails the depth test before shading.
    const glm::vec4 depthRow = glm::row(frame.view, 2);
    std::sort(near_.begin(), near_.end(), [&](const ShapeInstance& a, const ShapeInstance& b) {
        return std::abs(glm::dot(depthRow, a.model[3])) < std::abs(glm::dot(depthRow, b.model[3]));
    });
    DrawBatch(meshes_[kind][0], near_);
    if (!mergeFar_) {
        DrawBatch(meshes_[kind][1], far_);
        return;
    }
    for (const ShapeInstance& instance : far_) batch_.Add(farMeshes_[kind], instance);
}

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
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttrib4f(3 + column, column == 0 ? 1.0f : 0.0f, column == 1 ? 1.0f : 0.0f,
                         column == 2 ? 1.0f : 0.0f, column == 3 ? 1.0f : 0.0f);
    glVertexAttrib4f(7, 1.0f, 1.0f, 1.0f, 0.0f);
    glVertexAttrib1f(2, 0.0f);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch_.indices().size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
    batch_.Clear();
}

void Renderer::Draw(const SceneDrawList& shapes, const FrameView& frame) {
    drawCalls_ = 0;
    ClearWindow(frame.windowWidth, frame.windowHeight);
    const Viewport& vp = frame.viewport;
    // GL counts rows from the bottom.
    const int glY = frame.windowHeight - vp.y - vp.height;
    glViewport(vp.x, glY, vp.width, vp.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, glY, vp.width, vp.height);
    glClearColor(frame.sky.r, frame.sky.g, frame.sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // the engine's axes are left-handed: winding is not relied on
    glUseProgram(program_);
    const glm::mat4 viewProjection = frame.projection * frame.view;
    glUniformMatrix4fv(viewProjectionLocation_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3f(ambientLocation_, frame.ambient.r, frame.ambient.g, frame.ambient.b);
    glUniform3f(sunLocation_, kSunDirection.x, kSunDirection.y, kSunDirection.z);

    glDisable(GL_BLEND);
    for (std::size_t k = 0; k < kShapeKindCount; ++k) DrawByDetail(k, shapes.opaque[k], frame);
    FlushBatch();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (std::size_t k = 0; k < kShapeKindCount; ++k) DrawByDetail(k, shapes.transparent[k], frame);
    FlushBatch();
    glDepthMask(GL_TRUE);

    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, frame.windowWidth, frame.windowHeight);
}

}  // namespace client
