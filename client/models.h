// models: the game's low-poly models, read from content/models/ at start. A model is a list of
// parametric parts (boxes, bevelled boxes, cylinders, cones, spheres), each with a place, a turn,
// a color from the shared palette and, optionally, a motion the vertex shader gives it (legs
// and arms swinging with the distance walked, wheels rolling with the distance driven,
// propellers and rotors spinning, a gentle bob). Parts marked `detail` are left out of the far
// mesh, which also has fewer facets.
//
// Why text parts and not glTF: there is no modelling tool in this project's toolchain, so every
// model is written by hand; a few lines of TOML per part read and diff as easily as game.toml
// (and go through the same toml++ reader), the palette keeps one style across every model, and
// the motions are named per part instead of baked into skeletons and animation tracks.
//
// bindings.toml says which objects of the scene (by path; `*` stands for any run of characters
// within one name, templates are matched by their own name first) draw which model instead of
// their primitive shape, and which play a particle effect where they appear (see particles.h).
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene.h"

namespace client {

// How a part moves (the vertex shader's motion groups).
enum class PartMotion : int {
    None = 0,
    LegLeft = 1,
    LegRight = 2,
    ArmLeft = 3,
    ArmRight = 4,
    Wheel = 5,      // rolls about x with the distance the object moved along its forward axis
    Propeller = 6,  // spins about z
    Bob = 7,        // rises and falls
    Spin = 8,       // turns about y
    Flicker = 9,    // flames: grows and shrinks quickly
};

struct ModelVertex {
    float position[3];
    float normal[3];
    float color[4];  // alpha: +1 the part takes the object's color (tint), +2 it glows (unlit)
    float motion;
    float pivot[3];
};

struct ModelMesh {
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
};

struct Model {
    std::string name;
    ModelMesh near, far;
    float radius = 1.0f;  // bounding sphere around the origin, for culling
    float shadow = 0.0f;  // radius of the blob shadow on the road under it, 0 for none
    // Far away a figure is drawn as one flat quad in its likeness (width, height, and how far
    // its middle is above the origin); all 0: the far mesh instead.
    glm::vec3 impostor{0.0f};
    // A street prop stands along every road segment, `every` units apart from `offset`, at `x`
    // and -x across (every 0: not a prop).
    float propX = 0.0f, propEvery = 0.0f, propOffset = 0.0f;
};

// Surface patterns of primitive shapes, drawn by the fragment shader from the shape's own
// coordinates: a building's windows, the road's lanes and kerbs.
enum class SurfaceMaterial : int { Plain = 0, Windows = 1, Road = 2 };

// "plain", "windows", "road"; -1 for any other text.
int SurfaceMaterialFromName(std::string_view name);

class ModelLibrary {
public:
    // Reads palette.toml, every model file and bindings.toml of the folder. False with `error`
    // naming the file and the key.
    bool Load(const std::string& folder, std::string& error);
    // The same from texts: the palette, each model (name, TOML text) and the bindings.
    bool LoadFromText(std::string_view palette,
                      const std::vector<std::pair<std::string, std::string>>& models,
                      std::string_view bindings, std::string& error);

    const std::vector<Model>& models() const { return models_; }
    int Find(std::string_view name) const;  // -1 when missing

    // Gives every shape the bindings name its model; the number of shapes bound.
    int Bind(engine::Scene& scene) const;
    // Bindings that matched no object in the scene (a renamed object, a mistyped path).
    std::vector<std::string> UnmatchedBindings(const engine::Scene& scene) const;

private:
    struct Binding {
        std::string path;
        int model = -1;
        int effect = -1;
        int material = 0;
    };
    std::vector<Model> models_;
    std::vector<Binding> bindings_;
};

// Whether `name` matches `pattern`, where `*` stands for any run of characters.
bool NameMatches(std::string_view pattern, std::string_view name);

std::string DefaultModelFolder();

}  // namespace client
