// The model library: parts read from text into meshes (far ones without detail parts), errors
// named by file and key, the game's own models and bindings loading, and every binding finding
// its objects in the scene the game builds.
#include "client/models.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "client/particles.h"
#include "game/config/config.h"
#include "game/scene/game_session.h"
#include "game/scene/shape.h"

namespace client {
namespace {

// Exercises the model library from text to scene. Model and binding texts go through LoadFromText
// together with this small palette, and the resulting meshes, marks and error messages are
// inspected. Bind then writes model, effect and material numbers into the shapes of a scene, and
// UnmatchedBindings reports the paths that found nothing. The last two tests load the game's real
// model folder instead, bind it to a real session's scene and check how its triangles wind.
constexpr const char* kPalette = "[colors]\nred = [1.0, 0.0, 0.0]\n";

TEST(NameMatchesTest, StarsStandForAnyRunWithinAName) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A star may stand for nothing, so "Zombie_1*" matches "Zombie_1" itself. Text outside the
    // stars must cover the whole name, which is why "Car" refuses "Cars". In "a*b*c" against
    // "abxbc" the first star can take nothing and the second "xb".
    const Case cases[] = {
        {"Zombie_*", "Zombie_12", true},
        {"Zombie_1*", "Zombie_1", true},
        {"Zombie_1*", "Zombie_21", false},
        {"*Effect", "DeathEffect", true},
        {"Pickup_*_2", "Pickup_zombi_plus_2", true},
        {"Car", "Cars", false},
        {"*", "", true},
        {"a*b*c", "abxbc", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(ModelLibraryTest, PartsBecomeMeshesAndDetailStaysNear) {
    const std::string model = R"(
shadow = 0.5
[[part]]
shape = "box"
size = [1.0, 2.0, 1.0]
color = "red"
[[part]]
shape = "sphere"
size = [0.5, 0.5, 0.5]
at = [0.0, 1.5, 0.0]
color = [0.0, 1.0, 0.0]
tint = true
glow = true
motion = "leg_left"
detail = true
)";
    ModelLibrary library;
    std::string error;
    // Loading does not look for "A/B" in any scene; paths are only resolved later by Bind, so a
    // binding without objects is no load error.
    ASSERT_TRUE(library.LoadFromText(kPalette, {{"thing", model}},
                                     "[[bind]]\npath = \"A/B\"\nmodel = \"thing\"\n", error))
        << error;
    ASSERT_EQ(library.models().size(), 1u);
    const Model& thing = library.models()[0];
    EXPECT_FLOAT_EQ(thing.shadow, 0.5f);
    EXPECT_GT(thing.near.indices.size(), thing.far.indices.size());
    // A box has 6 faces of 2 triangles with 3 indices each, which makes 36; one more would mean
    // the detail sphere had slipped into the far mesh.
    EXPECT_EQ(thing.far.indices.size(), 36u);  // the box alone
    // The sphere's centre is 1.5 up and half its size is 0.25, so its top is 1.75 from the origin.
    // The box's corners reach only about 1.22, so a radius taken from the box alone would fail.
    EXPECT_GE(thing.radius, 1.75f);            // reaches the sphere's top
    bool sawTintedGlowingLeg = false;
    // Motion is stored per vertex as a float, hence the cast. The fourth colour component carries
    // the tint and glow marks together, and is 3 for a part that has both.
    for (const ModelVertex& v : thing.near.vertices)
        if (v.motion == static_cast<float>(PartMotion::LegLeft)) sawTintedGlowingLeg = v.color[3] == 3.0f;
    EXPECT_TRUE(sawTintedGlowingLeg);
    for (const ModelVertex& v : thing.far.vertices) EXPECT_FLOAT_EQ(v.color[0], 1.0f);  // the palette's red
}

TEST(ModelLibraryTest, ErrorsNameTheFileAndTheKey) {
    struct Case {
        const char* what;
        const char* model;
        const char* bindings;
        const char* error;  // a part of the message
    };
    // Each case breaks one thing and leaves the rest loadable, so the message can only come from
    // that fault. Parts and bindings are counted from 1 in messages, and the model "m" is named as
    // m.toml even when it comes from text. "teal" fails because the palette holds only red.
    const Case cases[] = {
        {"unknown shape", "[[part]]\nshape = \"blob\"\nsize = [1, 1, 1]\n",
         "[[bind]]\npath = \"A\"\nmodel = \"m\"\n", "m.toml: part 1.shape"},
        {"short size", "[[part]]\nshape = \"box\"\nsize = [1, 1]\n",
         "[[bind]]\npath = \"A\"\nmodel = \"m\"\n", "part 1.size"},
        {"color not in the palette", "[[part]]\nshape = \"box\"\nsize = [1, 1, 1]\ncolor = \"teal\"\n",
         "[[bind]]\npath = \"A\"\nmodel = \"m\"\n", "no color \"teal\""},
        {"unknown motion", "[[part]]\nshape = \"box\"\nsize = [1, 1, 1]\nmotion = \"dance\"\n",
         "[[bind]]\npath = \"A\"\nmodel = \"m\"\n", "unknown motion"},
        {"no parts", "shadow = 1.0\n", "[[bind]]\npath = \"A\"\nmodel = \"m\"\n", "at least one part"},
        {"binding to a missing model", "[[part]]\nshape = \"box\"\nsize = [1, 1, 1]\n",
         "[[bind]]\npath = \"A\"\nmodel = \"other\"\n", "bind 1: no model \"other\""},
        {"unknown effect", "[[part]]\nshape = \"box\"\nsize = [1, 1, 1]\n",
         "[[bind]]\npath = \"A\"\neffect = \"boom\"\n", "no effect \"boom\""},
        {"binding with nothing to do", "[[part]]\nshape = \"box\"\nsize = [1, 1, 1]\n",
         "[[bind]]\npath = \"A\"\n", "needs a path and"},
    };
    for (const Case& c : cases) {
        // A fresh library for each case keeps the result of one load from affecting the next.
        ModelLibrary library;
        std::string error;
        EXPECT_FALSE(library.LoadFromText(kPalette, {{"m", c.model}}, c.bindings, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ModelLibraryTest, BindingGivesShapesTheirModelEffectAndPattern) {
    // The scene mixes a nested live object with two templates, because a binding has to reach
    // both: the child through its parent's name and a slash, the templates by their bare names.
    engine::Scene scene;
    engine::GameObject& car = scene.CreateGameObject("Car");
    engine::GameObject& body = scene.CreateGameObject("Body", &car);
    body.AddComponent<game::Shape>();
    engine::GameObject& spark = scene.CreateTemplate("Spark");
    spark.AddComponent<game::Shape>();
    scene.CreateTemplate("Rock");  // no shape: the binding gives it one for its model
    ModelLibrary library;
    std::string error;
    ASSERT_TRUE(library.LoadFromText(kPalette, {{"m", "[[part]]\nshape = \"box\"\nsize = [1, 1, 1]\n"}},
                                     "[[bind]]\npath = \"Car/Bo*\"\nmodel = \"m\"\nmaterial = \"windows\"\n"
                                     "[[bind]]\npath = \"Spark\"\neffect = \"death\"\n"
                                     "[[bind]]\npath = \"Rock\"\nmodel = \"m\"\n"
                                     "[[bind]]\npath = \"Nowhere/*\"\nmodel = \"m\"\n",
                                     error))
        << error;
    EXPECT_EQ(library.Bind(scene), 3);
    // The shape holds the model's index in the library, and "m" is the first and only one loaded.
    EXPECT_EQ(body.GetComponent<game::Shape>()->model, 0);
    EXPECT_EQ(body.GetComponent<game::Shape>()->material, static_cast<int>(SurfaceMaterial::Windows));
    EXPECT_EQ(spark.GetComponent<game::Shape>()->effect, static_cast<int>(EffectKind::Death));
    // An effect-only binding leaves the model at -1, which means no model, since 0 is already a
    // valid index.
    EXPECT_EQ(spark.GetComponent<game::Shape>()->model, -1);
    ASSERT_NE(scene.FindTemplate("Rock")->GetComponent<game::Shape>(), nullptr);
    EXPECT_EQ(library.UnmatchedBindings(scene), std::vector<std::string>{"Nowhere/*"});
}

// The game's own content: every model loads, and every binding finds objects in the real scene
// (a renamed object would otherwise silently fall back to its primitive).
TEST(ModelLibraryTest, TheGamesModelsLoadAndEveryBindingFindsItsObjects) {
    ModelLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load(DefaultModelFolder(), error)) << error;
    for (const char* name : {"zombie", "boss_king", "car_roadster", "car_balloon", "hat_viking", "portal",
                             "tracer", "meteor", "pickup_coin"})
        EXPECT_GE(library.Find(name), 0) << name;

    game::SessionOptions options;
    // The session is built from the default settings, so the paths checked below are those the
    // game's own configuration creates. The content must be in the options before Create takes
    // them over.
    auto loaded = game::LoadConfig(game::DefaultSettingsPath(), "");
    ASSERT_TRUE(loaded.ok) << loaded.error;
    options.config = loaded.content;
    auto session = game::GameSession::Create(std::move(options), error);
    ASSERT_NE(session, nullptr) << error;
    EXPECT_GT(library.Bind(session->scene()), 100);
    // Comparing with an empty list, rather than testing a flag, makes a failure print the paths
    // that no longer match.
    EXPECT_EQ(library.UnmatchedBindings(session->scene()), std::vector<std::string>{});
}

// Every triangle of the game's models winds the same way round its face's outward normal, so
// the renderer can leave out the faces turned away from the eye.
TEST(ModelLibraryTest, EveryTriangleOfTheGamesModelsWindsOutwards) {
    ModelLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load(DefaultModelFolder(), error)) << error;
    for (const Model& model : library.models()) {
        for (const ModelMesh* mesh : {&model.near, &model.far}) {
            int inwards = 0;
            for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
                const ModelVertex& a = mesh->vertices[mesh->indices[t]];
                const ModelVertex& b = mesh->vertices[mesh->indices[t + 1]];
                const ModelVertex& c = mesh->vertices[mesh->indices[t + 2]];
                const glm::vec3 pa(a.position[0], a.position[1], a.position[2]);
                // The cross product of two edges points to the side from which the corners run in
                // the winding order. With a at the origin, b at (1,0,0) and c at (0,1,0) it gives
                // (0,0,1); swapping b and c turns it to (0,0,-1).
                const glm::vec3 face =
                    glm::cross(glm::vec3(b.position[0], b.position[1], b.position[2]) - pa,
                               glm::vec3(c.position[0], c.position[1], c.position[2]) - pa);
                // The sum is left unscaled because only the sign of the dot product matters. Using
                // all three corners gives curved parts a direction for the whole triangle.
                const glm::vec3 normal = glm::vec3(a.normal[0], a.normal[1], a.normal[2]) +
                                         glm::vec3(b.normal[0], b.normal[1], b.normal[2]) +
                                         glm::vec3(c.normal[0], c.normal[1], c.normal[2]);
                // A triangle without area has a zero cross product and a dot of 0, so it does not
                // count as inwards.
                if (glm::dot(face, normal) < 0.0f) ++inwards;
            }
            EXPECT_EQ(inwards, 0) << model.name << (mesh == &model.near ? " near" : " far") << " of "
                                  << mesh->indices.size() / 3;
        }
    }
}

}  // namespace
}  // namespace client
