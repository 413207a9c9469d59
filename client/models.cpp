// models: see the header.
#include "client/models.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

#include "client/particles.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "game/config/content_dir.h"
#include "game/scene/shape.h"

namespace client {

namespace {

// Turns TOML text into coloured triangle meshes and attaches them to scene objects by path.
// Loading runs in a fixed order: the palette, then the models, whose parts look colours up by
// name, then the bindings, which store a model as its index in the loaded list. Each part is read
// into a Part and appended at once to the near mesh and, unless marked as detail, to the far one.
// A Reader keeps the first error of a text, and an empty error means success. Bind then matches
// paths and writes the indices into the scene's shapes.
constexpr std::string_view kPaletteFile = "palette.toml";
constexpr std::string_view kBindingsFile = "bindings.toml";
constexpr int kDefaultSegments = 10;
// Three sides are the fewest that enclose an area.
constexpr int kMinSegments = 3;
constexpr int kMaxSegments = 48;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

using Palette = std::map<std::string, glm::vec3, std::less<>>;

struct MotionName {
    std::string_view name;
    PartMotion motion;
};
constexpr MotionName kMotionNames[] = {
    {"none", PartMotion::None},           {"leg_left", PartMotion::LegLeft},
    {"leg_right", PartMotion::LegRight},  {"arm_left", PartMotion::ArmLeft},
    {"arm_right", PartMotion::ArmRight},  {"wheel", PartMotion::Wheel},
    {"propeller", PartMotion::Propeller}, {"bob", PartMotion::Bob},
    {"spin", PartMotion::Spin},           {"flicker", PartMotion::Flicker},
};

enum class PartShape { Box, Bevel, Cylinder, Sphere, Ring };
struct ShapeName {
    std::string_view name;
    PartShape shape;
    float taper;  // cylinders: top radius over bottom radius
};
// A cone is a cylinder whose top radius is 0. The taper here is only the default for the name, and
// a part's own `taper` key replaces it.
constexpr ShapeName kShapeNames[] = {
    {"box", PartShape::Box, 1.0f},           {"bevel", PartShape::Bevel, 1.0f},
    {"cylinder", PartShape::Cylinder, 1.0f}, {"cone", PartShape::Cylinder, 0.0f},
    {"sphere", PartShape::Sphere, 1.0f},     {"ring", PartShape::Ring, 1.0f},
};

// One [[part]] entry after reading. The initial values are what an omitted key means, except that
// ReadPart insists on shape and size and sets pivot to the part's position.
struct Part {
    PartShape shape = PartShape::Box;
    glm::vec3 size{1.0f};
    glm::vec3 at{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 color{1.0f};
    bool tint = false;
    bool glow = false;  // unlit: flames, lamps, tracers, portals
    PartMotion motion = PartMotion::None;
    glm::vec3 pivot{0.0f};
    // Left out of the far mesh.
    bool detail = false;
    int segments = kDefaultSegments;
    float taper = 1.0f;
    float bevel = 0.15f;  // share of the smallest side cut off the edges of a bevelled box
};

// ---- reading

struct Reader {
    // Only a view: the string it names must outlive the reader.
    std::string_view source;
    std::string error;

    // Keeps the first error only, so a later failure cannot hide the cause. It returns false so
    // that a caller can report and leave in one statement.
    bool Fail(std::string_view where, std::string_view what) {
        if (error.empty()) error = std::string(source) + ": " + std::string(where) + ": " + std::string(what);
        return false;
    }

    // A null node (a missing key) fails just like a wrong type, so callers test for presence first
    // when the key is optional.
    std::optional<glm::vec3> Vec3(const toml::node* node, std::string_view where) {
        const toml::array* list = node != nullptr ? node->as_array() : nullptr;
        if (list == nullptr || list->size() != 3) {
            Fail(where, "must be a list of 3 numbers");
            return std::nullopt;
        }
        glm::vec3 v{0.0f};
        for (int i = 0; i < 3; ++i) {
            const auto value = (*list)[static_cast<std::size_t>(i)].value<double>();
            // TOML allows inf and nan as numbers; they are refused here because they would spread
            // into positions, normals and the radius.
            if (!value || !std::isfinite(*value)) {
                Fail(where, "must be a list of 3 numbers");
                return std::nullopt;
            }
            v[i] = static_cast<float>(*value);
        }
        return v;
    }
};

bool ReadPalette(std::string_view text, Palette& palette, std::string& error) {
    Reader reader{kPaletteFile, {}};
    try {
        const toml::table root = toml::parse(text, kPaletteFile);
        const toml::table* colors = root["colors"].as_table();
        // The commas run left to right: Fail records the message, it is copied out, and false is
        // returned.
        if (colors == nullptr) return reader.Fail("[colors]", "missing"), error = reader.error, false;
        for (const auto& [key, node] : *colors) {
            const auto color = reader.Vec3(&node, "colors." + std::string(key.str()));
            if (!color) break;
            palette[std::string(key.str())] = *color;
        }
    } catch (const toml::parse_error& e) {
        reader.Fail("parse", e.description());
    }
    error = reader.error;
    return error.empty();
}

// Fills `part` from one table. On false the reason is in the reader and `part` may be half filled,
// so the caller must not build it.
bool ReadPart(Reader& reader, const toml::table& table, const Palette& palette, std::string_view where,
              Part& part) {
    const auto shapeName = table["shape"].value<std::string>();
    const ShapeName* shape = nullptr;
    for (const ShapeName& s : kShapeNames)
        if (shapeName && s.name == *shapeName) shape = &s;
    if (shape == nullptr)
        return reader.Fail(std::string(where) + ".shape",
                           "must be box, bevel, cylinder, cone, sphere or ring");
    part.shape = shape->shape;
    part.taper = table["taper"].value_or(shape->taper);
    const auto size = reader.Vec3(table.get("size"), std::string(where) + ".size");
    if (!size) return false;
    part.size = *size;
    if (const toml::node* at = table.get("at")) {
        const auto v = reader.Vec3(at, std::string(where) + ".at");
        if (!v) return false;
        part.at = *v;
    }
    if (const toml::node* turn = table.get("turn")) {
        const auto v = reader.Vec3(turn, std::string(where) + ".turn");
        if (!v) return false;
        part.turn = engine::QuatFromEuler(*v);
    }
    // Without a `pivot` key the part moves about its own centre. This has to come after `at` has
    // been read.
    part.pivot = part.at;
    if (const toml::node* pivot = table.get("pivot")) {
        const auto v = reader.Vec3(pivot, std::string(where) + ".pivot");
        if (!v) return false;
        part.pivot = *v;
    }
    if (const toml::node* color = table.get("color")) {
        // A string is looked up in the palette, and anything else must be a list of three numbers.
        if (const auto name = color->value<std::string>()) {
            const auto found = palette.find(*name);
            if (found == palette.end())
                return reader.Fail(std::string(where) + ".color",
                                   "no color \"" + *name + "\" in the palette");
            part.color = found->second;
        } else {
            const auto v = reader.Vec3(color, std::string(where) + ".color");
            if (!v) return false;
            part.color = *v;
        }
    }
    part.tint = table["tint"].value_or(false);
    part.glow = table["glow"].value_or(false);
    part.detail = table["detail"].value_or(false);
    // Bounds the facet count: 100 becomes 48, and 1 becomes 3.
    part.segments = std::clamp(static_cast<int>(table["segments"].value_or(kDefaultSegments)), kMinSegments,
                               kMaxSegments);
    // The cap of 0.45 keeps AddBevel's inset positive: on the smallest side it is 0.5 - 0.45 =
    // 0.05, whereas 0.5 would shrink the crossed boxes to nothing.
    part.bevel = std::clamp(table["bevel"].value_or(0.15f), 0.0f, 0.45f);
    if (const auto motion = table["motion"].value<std::string>()) {
        const MotionName* found = nullptr;
        for (const MotionName& m : kMotionNames)
            if (m.name == *motion) found = &m;
        if (found == nullptr)
            return reader.Fail(std::string(where) + ".motion", "unknown motion \"" + *motion + "\"");
        part.motion = found->motion;
    }
    return true;
}

// ---- building meshes

class MeshBuilder {
public:
    // Keeps references to both arguments, so mesh and part must outlive the builder.
    MeshBuilder(ModelMesh& mesh, const Part& part) : mesh_(mesh), part_(part) {}

    // A flat triangle in the part's unit space (scaled by its size, then turned and placed),
    // facing away from `inside` (the part's centre unless given) whatever the order of its
    // corners: its normal points out and its corners wind counter-clockwise round it, so the
    // faces turned away from the eye can be left out.
    void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 inside = glm::vec3(0.0f)) {
        // Corners are placed before the normal is taken, so it stays perpendicular to the face
        // even when the part's size differs by axis.
        const glm::vec3 pa = Place(a), pb = Place(b), pc = Place(c);
        glm::vec3 normal = glm::cross(pb - pa, pc - pa);
        const float length = glm::length(normal);
        // Skips a triangle with practically no area, for instance from a size of 0 along an axis;
        // dividing by its length would give an unusable normal.
        if (length < 1e-9f) return;
        normal /= length;
        // Compares the normal with the direction from `inside` to the face's middle. A negative
        // product means it points inwards, so the normal is negated and two indices are swapped.
        const bool flip = glm::dot(normal, (pa + pb + pc) / 3.0f - Place(inside)) < 0.0f;
        // Vertices are added per face and not shared with neighbours, since each face needs its
        // own normal to look flat.
        const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
        for (const glm::vec3& p : {pa, pb, pc}) mesh_.vertices.push_back(Vertex(p, flip ? -normal : normal));
        if (flip)
            mesh_.indices.insert(mesh_.indices.end(), {base, base + 2, base + 1});
        else
            mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
    }
    // A flat quad on four shared corners (fewer vertices for the software rasteriser to shade).
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 inside = glm::vec3(0.0f)) {
        const glm::vec3 pa = Place(a), pb = Place(b), pc = Place(c), pd = Place(d);
        glm::vec3 normal = glm::cross(pb - pa, pc - pa);
        // If a, b and c lie on one line, the other half of the quad may still have area and
        // supplies the normal.
        if (glm::length(normal) < 1e-9f) normal = glm::cross(pc - pa, pd - pa);
        const float length = glm::length(normal);
        if (length < 1e-9f) return;
        normal /= length;
        const bool flip = glm::dot(normal, (pa + pb + pc + pd) * 0.25f - Place(inside)) < 0.0f;
        const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
        for (const glm::vec3& p : {pa, pb, pc, pd})
            mesh_.vertices.push_back(Vertex(p, flip ? -normal : normal));
        // Both halves share the diagonal from a to c, so the corners must be given in order round
        // the quad; either direction will do.
        if (flip)
            mesh_.indices.insert(mesh_.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        else
            mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }

private:
    // The order matters: scale in the part's own axes, then turn, then move. Unturned, a unit x of
    // 0.5 with size 2 and position 1 lands at 2.
    glm::vec3 Place(glm::vec3 unit) const { return part_.at + part_.turn * (unit * part_.size); }
    ModelVertex Vertex(glm::vec3 p, glm::vec3 n) const {
        ModelVertex v{};
        for (int i = 0; i < 3; ++i) {
            v.position[i] = p[i];
            v.normal[i] = n[i];
            v.color[i] = part_.color[i];
            // The pivot is repeated in each vertex because all parts of a model share one mesh,
            // which keeps no other record of where a part begins or ends.
            v.pivot[i] = part_.pivot[i];
        }
        // Packs two flags into the fourth colour component: 0 for neither, 1 for tint, 2 for glow,
        // 3 for both.
        v.color[3] = (part_.tint ? 1.0f : 0.0f) + (part_.glow ? 2.0f : 0.0f);
        // The enum's numeric value goes into the vertex, so reordering PartMotion changes what the
        // mesh data says.
        v.motion = static_cast<float>(part_.motion);
        return v;
    }

    ModelMesh& mesh_;
    const Part& part_;
};

void AddBox(MeshBuilder& b, glm::vec3 half) {
    const glm::vec3 h = half;
    // Corners 0 to 3 go round the -z face and 4 to 7 lie behind them in the same order, so corner
    // i + 4 is corner i moved to +z. The quads below rely on this numbering.
    const glm::vec3 c[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                            {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    b.Quad(c[0], c[1], c[2], c[3]);
    b.Quad(c[4], c[5], c[6], c[7]);
    b.Quad(c[0], c[1], c[5], c[4]);
    b.Quad(c[3], c[2], c[6], c[7]);
    b.Quad(c[0], c[3], c[7], c[4]);
    b.Quad(c[1], c[2], c[6], c[5]);
}

// A box with its edges cut: three boxes crossed, each short of the bevel along two axes.
void AddBevel(MeshBuilder& b, const Part& part) {
    // Keeps a side of 0 from causing a division by zero two lines down.
    const glm::vec3 size = glm::max(part.size, glm::vec3(1e-4f));
    // The cut is measured in model units so that it is equally deep along each axis, then divided
    // by the size to get back to unit space. Size (2, 1, 1) with bevel 0.15 gives a cut of 0.15
    // and an inset of (0.425, 0.35, 0.35).
    const float cut = part.bevel * std::min({size.x, size.y, size.z});
    const glm::vec3 inset = glm::vec3(0.5f) - glm::vec3(cut) / size;
    AddBox(b, {0.5f, inset.y, inset.z});
    AddBox(b, {inset.x, 0.5f, inset.z});
    AddBox(b, {inset.x, inset.y, 0.5f});
}

// Along y, radius 0.5 at the bottom and 0.5 * taper at the top, with both ends closed.
void AddCylinder(MeshBuilder& b, int segments, float taper) {
    const float top = 0.5f * taper;
    for (int s = 0; s < segments; ++s) {
        const float a0 = kTwoPi * static_cast<float>(s) / segments;
        const float a1 = kTwoPi * static_cast<float>(s + 1) / segments;
        const glm::vec3 d0{std::cos(a0), 0.0f, std::sin(a0)}, d1{std::cos(a1), 0.0f, std::sin(a1)};
        const glm::vec3 up{0.0f, 0.5f, 0.0f}, down{0.0f, -0.5f, 0.0f};
        // With the top shrunk to a point, the side becomes a triangle up to the tip and the top
        // cap is left out.
        if (top > 1e-4f)
            b.Quad(down + d0 * 0.5f, down + d1 * 0.5f, up + d1 * top, up + d0 * top);
        else
            b.Triangle(down + d0 * 0.5f, down + d1 * 0.5f, up);
        // The ends are fans around the axis, one triangle per segment.
        b.Triangle(down, down + d0 * 0.5f, down + d1 * 0.5f);
        if (top > 1e-4f) b.Triangle(up, up + d0 * top, up + d1 * top);
    }
}

void AddSphere(MeshBuilder& b, int segments) {
    // Half as many rings as segments, but at least two so that both poles get a cap: 10 segments
    // give 5 rings, and 3 give 2, which is caps alone.
    const int rings = std::max(2, segments / 2);
    auto point = [&](int ring, int s) {
        // Ring 0 is the pole at +y and the last ring index, `rings`, is the pole at -y.
        const float polar = std::numbers::pi_v<float> * static_cast<float>(ring) / rings;
        const float around = kTwoPi * static_cast<float>(s) / segments;
        return glm::vec3{std::sin(polar) * std::cos(around), std::cos(polar),
                         std::sin(polar) * std::sin(around)} *
               0.5f;
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // All points of a pole coincide, so the bands touching one are made of triangles and
            // those between of quads.
            if (r == 0)
                b.Triangle(point(0, s), point(1, s), point(1, s + 1));
            else if (r == rings - 1)
                b.Triangle(point(r, s), point(r + 1, s), point(r, s + 1));
            else
                b.Quad(point(r, s), point(r + 1, s), point(r + 1, s + 1), point(r, s + 1));
        }
}

// A ring facing z: outer diameter 1 across x and y, the tube a fifth of it thick (z by size).
void AddRing(MeshBuilder& b, int segments) {
    // Radii in unit space, so the part's size scales the tube's width along with the ring.
    constexpr float kOuter = 0.5f, kInner = 0.38f;
    for (int s = 0; s < segments; ++s) {
        const float a0 = kTwoPi * static_cast<float>(s) / segments;
        const float a1 = kTwoPi * static_cast<float>(s + 1) / segments;
        const glm::vec3 d0{std::cos(a0), std::sin(a0), 0.0f}, d1{std::cos(a1), std::sin(a1), 0.0f};
        const glm::vec3 front{0.0f, 0.0f, -0.5f}, back{0.0f, 0.0f, 0.5f};
        // The front and back faces and the outer wall already point away from the part's centre,
        // so the default `inside` orients them correctly.
        b.Quad(d0 * kOuter + front, d1 * kOuter + front, d1 * kInner + front, d0 * kInner + front);
        b.Quad(d0 * kOuter + back, d1 * kOuter + back, d1 * kInner + back, d0 * kInner + back);
        b.Quad(d0 * kOuter + front, d1 * kOuter + front, d1 * kOuter + back, d0 * kOuter + back);
        // The inner wall faces the hole: away from the tube beyond it.
        b.Quad(d0 * kInner + front, d1 * kInner + front, d1 * kInner + back, d0 * kInner + back, d0 + d1);
    }
}

// Appends one part to a mesh. The far version halves the segments, with a floor of 4, so the
// default of 10 becomes 5.
void AddPart(ModelMesh& mesh, const Part& part, bool far) {
    MeshBuilder b(mesh, part);
    const int segments = far ? std::max(kMinSegments + 1, part.segments / 2) : part.segments;
    switch (part.shape) {
        case PartShape::Box:
            AddBox(b, glm::vec3(0.5f));
            break;
        case PartShape::Bevel:
            // From afar a bevelled box becomes one plain box of the same extent: 6 quads instead
            // of 18.
            if (far)
                AddBox(b, glm::vec3(0.5f));
            else
                AddBevel(b, part);
            break;
        case PartShape::Cylinder:
            AddCylinder(b, segments, part.taper);
            break;
        case PartShape::Sphere:
            AddSphere(b, segments);
            break;
        case PartShape::Ring:
            AddRing(b, segments);
            break;
    }
}

// Builds one model from its text. On failure `model` may already hold some parts, and the caller
// discards it.
bool ReadModel(std::string name, std::string_view text, const Palette& palette, Model& model,
               std::string& error) {
    // Made before `name` is moved from, and kept as a local because the reader only views it.
    const std::string source = name + ".toml";
    Reader reader{source, {}};
    model.name = std::move(name);
    try {
        const toml::table root = toml::parse(text, source);
        const toml::array* parts = root["part"].as_array();
        if (parts == nullptr || parts->empty()) {
            reader.Fail("[[part]]", "a model needs at least one part");
        } else {
            float radius = 0.0f;
            for (std::size_t i = 0; i < parts->size() && reader.error.empty(); ++i) {
                const toml::table* table = (*parts)[i].as_table();
                Part part;
                // Messages count parts from 1.
                const std::string where = "part " + std::to_string(i + 1);
                if (table == nullptr) {
                    reader.Fail(where, "must be a table");
                    break;
                }
                if (!ReadPart(reader, *table, palette, where, part)) break;
                AddPart(model.near, part, false);
                if (!part.detail) AddPart(model.far, part, true);
                // Distance to the part's centre plus half its diagonal, which covers the part
                // however it is turned. A part at (3, 0, 0) of size (2, 2, 1) has a diagonal of 3,
                // so it reaches 3 + 1.5 = 4.5.
                radius = std::max(radius, glm::length(part.at) + glm::length(part.size) * 0.5f);
            }
            model.radius = std::max(radius, 0.01f);
            model.shadow = std::max(0.0f, root["shadow"].value_or(0.0f));
            if (const toml::node* impostor = root.get("impostor")) {
                const auto size = reader.Vec3(impostor, "impostor");
                if (size) model.impostor = *size;
            }
            if (const toml::table* prop = root["prop"].as_table()) {
                model.propX = (*prop)["x"].value_or(0.0f);
                model.propEvery = std::max(0.0f, (*prop)["every"].value_or(0.0f));
                model.propOffset = (*prop)["offset"].value_or(0.0f);
            }
            // A model whose parts are all detail would vanish at a distance, so it uses its near
            // mesh there. This must follow the loop, when the near mesh is complete.
            if (model.far.vertices.empty()) model.far = model.near;
        }
    } catch (const toml::parse_error& e) {
        reader.Fail("parse", e.description());
    }
    error = reader.error;
    return error.empty();
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives nullopt, while an empty one gives an empty string.
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- binding

void CollectPaths(engine::GameObject& object, const std::string& path,
                  std::vector<std::pair<std::string, engine::GameObject*>>& out) {
    // Adds the object before its children, with paths such as root/child/grandchild.
    out.emplace_back(path, &object);
    for (const engine::Transform* child : object.transform().children())
        CollectPaths(child->gameObject(), path + "/" + child->gameObject().name(), out);
}

// Lists live objects under the scene's roots and its templates alike, so bindings can reach
// templates too. The list holds plain pointers and is good only while those objects exist.
std::vector<std::pair<std::string, engine::GameObject*>> AllPaths(const engine::Scene& scene) {
    std::vector<std::pair<std::string, engine::GameObject*>> out;
    for (engine::GameObject* root : scene.roots())
        if (root != nullptr && root->alive()) CollectPaths(*root, root->name(), out);
    for (engine::GameObject* t : scene.templates())
        if (t != nullptr && t->alive()) CollectPaths(*t, t->name(), out);
    return out;
}

// Path patterns match name by name.
bool PathMatches(std::string_view pattern, std::string_view path) {
    while (true) {
        const std::size_t p = pattern.find('/'), q = path.find('/');
        if (!NameMatches(pattern.substr(0, p), path.substr(0, q))) return false;
        // At the last name of either side, the two match only if both have run out together (p and
        // q are both npos).
        if (p == std::string_view::npos || q == std::string_view::npos) return p == q;
        pattern.remove_prefix(p + 1);
        path.remove_prefix(q + 1);
    }
}

}  // namespace

// Returns the position in the list, or -1 for an unknown name. LoadFromText uses 0, plain, for a
// binding without a material.
int SurfaceMaterialFromName(std::string_view name) {
    constexpr std::string_view kNames[] = {"plain", "windows", "road"};
    for (int i = 0; i < 3; ++i)
        if (kNames[i] == name) return i;
    return -1;
}

bool NameMatches(std::string_view pattern, std::string_view name) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return pattern == name;
    // This also refuses a name shorter than the text before the star, so `star` is within the name
    // when the loop below takes substr from it.
    if (name.substr(0, star) != pattern.substr(0, star)) return false;
    const std::string_view rest = pattern.substr(star + 1);
    // Tries each length for the star, including none, and matches the rest recursively. For
    // `tree_*_a` and `tree_12_a` the rest `_a` is tried against `12_a`, then `2_a`, then `_a`,
    // which fits.
    for (std::size_t i = star; i <= name.size(); ++i)
        if (NameMatches(rest, name.substr(i))) return true;
    return false;
}

bool ModelLibrary::LoadFromText(std::string_view palette,
                                const std::vector<std::pair<std::string, std::string>>& models,
                                std::string_view bindings, std::string& error) {
    // The old content goes first, so a failed load does not leave the previous models and bindings
    // in place.
    models_.clear();
    bindings_.clear();
    Palette colors;
    if (!ReadPalette(palette, colors, error)) return false;
    for (const auto& [name, text] : models) {
        Model model;
        if (!ReadModel(name, text, colors, model, error)) return false;
        models_.push_back(std::move(model));
    }
    Reader reader{kBindingsFile, {}};
    try {
        const toml::table root = toml::parse(bindings, kBindingsFile);
        const toml::array* list = root["bind"].as_array();
        if (list == nullptr) reader.Fail("[[bind]]", "missing");
        for (std::size_t i = 0; list != nullptr && i < list->size() && reader.error.empty(); ++i) {
            const toml::table* table = (*list)[i].as_table();
            const std::string where = "bind " + std::to_string(i + 1);
            // An entry that is not a table leaves all of these empty, so the test for a missing
            // path rejects it as well.
            const auto path = table != nullptr ? (*table)["path"].value<std::string>() : std::nullopt;
            const auto model = table != nullptr ? (*table)["model"].value<std::string>() : std::nullopt;
            const auto effect = table != nullptr ? (*table)["effect"].value<std::string>() : std::nullopt;
            const bool hasMaterial = table != nullptr && table->contains("material");
            if (!path || (!model && !effect && !hasMaterial)) {
                reader.Fail(where, "needs a path and a model, an effect or a material");
                break;
            }
            // Needs models_ to be complete. An index of -1 stands for no model given; a given name
            // that is not found is an error instead.
            const int index = model ? Find(*model) : -1;
            if (model && index < 0) {
                reader.Fail(where, "no model \"" + *model + "\"");
                break;
            }
            const auto material = table != nullptr ? (*table)["material"].value<std::string>() : std::nullopt;
            const int pattern = material ? SurfaceMaterialFromName(*material) : 0;
            if (pattern < 0) {
                reader.Fail(where, "no material \"" + *material + "\"");
                break;
            }
            const int kind = effect ? EffectKindFromName(*effect) : -1;
            if (effect && kind < 0) {
                reader.Fail(where, "no effect \"" + *effect + "\"");
                break;
            }
            // File order is kept, because Bind takes the first pattern that matches.
            bindings_.push_back({*path, index, kind, pattern});
        }
    } catch (const toml::parse_error& e) {
        reader.Fail("parse", e.description());
    }
    error = reader.error;
    return error.empty();
}

// Reads a folder's files and hands their text to LoadFromText. Nothing already loaded is touched
// if a file cannot be read.
bool ModelLibrary::Load(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    const auto palette = ReadFile(fs::path(folder) / kPaletteFile);
    const auto bindings = ReadFile(fs::path(folder) / kBindingsFile);
    if (!palette || !bindings) {
        error = folder + ": needs " + std::string(kPaletteFile) + " and " + std::string(kBindingsFile);
        return false;
    }
    std::vector<std::pair<std::string, std::string>> models;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const fs::path& path = entry.path();
        if (path.extension() != ".toml" || path.filename() == kPaletteFile ||
            path.filename() == kBindingsFile)
            continue;
        const auto text = ReadFile(path);
        if (!text) {
            error = path.string() + ": cannot be read";
            return false;
        }
        // The file name without its extension becomes the model's name: `car.toml` is bound as
        // `car`.
        models.emplace_back(path.stem().string(), *text);
    }
    // Directory order is unspecified, so sorting by name gives the same files the same model
    // indices on each load.
    std::sort(models.begin(), models.end());
    return LoadFromText(*palette, models, *bindings, error);
}

int ModelLibrary::Find(std::string_view name) const {
    for (std::size_t i = 0; i < models_.size(); ++i)
        if (models_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Applies to each object the first binding that matches its path, so narrow patterns must stand
// before broad ones. Returns how many objects were bound.
int ModelLibrary::Bind(engine::Scene& scene) const {
    int bound = 0;
    for (const auto& [path, object] : AllPaths(scene)) {
        auto* shape = object->GetComponent<game::Shape>();
        for (const Binding& binding : bindings_)
            if (PathMatches(binding.path, path)) {
                // An object the scene gives no shape (the tutorial's meteor) gets one to carry its model.
                if (shape == nullptr && binding.model < 0) break;
                // Reached without a shape only when the binding has a model. One with just an
                // effect or material leaves a shapeless object alone, and no later binding is
                // tried for it.
                if (shape == nullptr) shape = &object->AddComponent<game::Shape>();
                // All three fields are overwritten: a binding with only an effect sets the model
                // to -1 and the material to 0.
                shape->model = binding.model;
                shape->effect = binding.effect;
                shape->material = binding.material;
                ++bound;
                break;
            }
    }
    return bound;
}

std::vector<std::string> ModelLibrary::UnmatchedBindings(const engine::Scene& scene) const {
    const auto paths = AllPaths(scene);
    std::vector<std::string> unmatched;
    for (const Binding& binding : bindings_) {
        // Tests the pattern alone, so a binding that loses to an earlier one for all its objects
        // is not reported here.
        const bool found = std::any_of(paths.begin(), paths.end(), [&](const auto& entry) {
            return PathMatches(binding.path, entry.first);
        });
        if (!found) unmatched.push_back(binding.path);
    }
    return unmatched;
}

std::string DefaultModelFolder() {
    return game::ContentDir() + "/models";
}

}  // namespace client
