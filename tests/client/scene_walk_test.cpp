// Scene walk: shapes gathered with world matrices composed down the tree; what is skipped.
#include "client/scene_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene.h"
#include "game/run/zombie_class.h"

namespace client {
namespace {

// Each test builds a small scene, calls BeginPlay, runs WalkScene and checks the lists it fills.
// Shapes land in opaque or transparent groups indexed by their kind, canvases in a screen or a
// world list, and zombie health in bars. Objects and components are set up before BeginPlay, while
// copies of a template and removals come after it. AddShape hands back the component by reference,
// so a test can still set its size or switch it off.
game::Shape& AddShape(engine::GameObject& object, game::ShapeKind kind, engine::Color color = {1, 1, 1, 1}) {
    auto& shape = object.AddComponent<game::Shape>();
    shape.kind = kind;
    shape.color = color;
    return shape;
}

TEST(SceneWalkTest, ComposesWorldTransformsAndSortsByKind) {
    engine::Scene scene;
    auto& car = scene.CreateGameObject("Car");
    car.transform().SetLocalPosition({10.0f, 0.0f, 0.0f});
    // The scale applies to everything below the car as well, which the checks on the gun rely on.
    car.transform().SetLocalScale(engine::Vec3{2.0f});
    AddShape(car, game::ShapeKind::Box).size = {1.0f, 0.5f, 3.0f};
    auto& gun = scene.CreateGameObject("Gun", &car);
    gun.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    AddShape(gun, game::ShapeKind::Cylinder);
    auto& glass = scene.CreateGameObject("Glass", &car);
    AddShape(glass, game::ShapeKind::Sphere, {1, 1, 1, 0.4f});
    scene.BeginPlay();

    SceneDrawList list;
    WalkScene(scene, list);
    // Asserted rather than expected, because the next line reads element 0 and an empty group
    // would be indexed out of bounds.
    ASSERT_EQ(list.opaque[static_cast<std::size_t>(game::ShapeKind::Box)].size(), 1u);
    const ShapeInstance& body = list.opaque[static_cast<std::size_t>(game::ShapeKind::Box)][0];
    // The size travels apart from the matrix: it is still the 3 set on the shape, not 3 times the
    // car's scale of 2.
    EXPECT_FLOAT_EQ(body.size.z, 3.0f);
    EXPECT_FLOAT_EQ(body.model[3].x, 10.0f);
    ASSERT_EQ(list.opaque[static_cast<std::size_t>(game::ShapeKind::Cylinder)].size(), 1u);
    const glm::mat4& gunModel = list.opaque[static_cast<std::size_t>(game::ShapeKind::Cylinder)][0].model;
    // The car sits at y 0 with scale 2, so the gun's local y of 1 becomes 0 + 2 * 1 = 2.
    EXPECT_FLOAT_EQ(gunModel[3].y, 2.0f);  // the parent's scale carries the child's offset
    // The gun sets no scale of its own, so this 2 is inherited from the car.
    EXPECT_FLOAT_EQ(gunModel[0].x, 2.0f);
    // See-through shapes go to their own batch.
    EXPECT_TRUE(list.opaque[static_cast<std::size_t>(game::ShapeKind::Sphere)].empty());
    EXPECT_EQ(list.transparent[static_cast<std::size_t>(game::ShapeKind::Sphere)].size(), 1u);
    // The total spans both groups: two opaque shapes plus the transparent one.
    EXPECT_EQ(list.shapeCount(), 3u);
}

TEST(SceneWalkTest, SkipsInactiveDisabledRemovedAndTemplates) {
    engine::Scene scene;
    auto& hidden = scene.CreateGameObject("Hidden");
    AddShape(scene.CreateGameObject("Child", &hidden), game::ShapeKind::Box);
    // Only the parent is switched off. The child is still active itself and has to be skipped
    // because of its ancestor.
    hidden.SetActive(false);
    AddShape(scene.CreateGameObject("Off"), game::ShapeKind::Box).SetEnabled(false);
    auto& gone = scene.CreateGameObject("Gone");
    AddShape(gone, game::ShapeKind::Box);
    // Same kind as the one visible shape, so a template that slipped into the walk would raise the
    // capsule count to 2.
    AddShape(scene.CreateTemplate("Zombie"), game::ShapeKind::Capsule);
    AddShape(scene.CreateGameObject("Shown"), game::ShapeKind::Capsule);
    scene.BeginPlay();
    // No Frame runs between this call and the walk, so a destroyed object has to drop out at once.
    scene.Destroy(gone);

    SceneDrawList list;
    WalkScene(scene, list);
    EXPECT_EQ(list.shapeCount(), 1u);
    EXPECT_EQ(list.opaque[static_cast<std::size_t>(game::ShapeKind::Capsule)].size(), 1u);
}

TEST(SceneWalkTest, GathersCanvasesInSortingOrder) {
    engine::Scene scene;
    auto& front = scene.CreateGameObject("Front");
    // Front is created first but has the higher order, so a list left in creation order would fail
    // the checks below.
    front.AddComponent<engine::Canvas>().sortingOrder = 5;
    scene.CreateGameObject("Back").AddComponent<engine::Canvas>();
    auto& zombie = scene.CreateGameObject("Zombie");
    zombie.transform().SetLocalPosition({0.0f, 0.0f, 7.0f});
    auto& bar = scene.CreateGameObject("Bar", &zombie);
    bar.transform().SetLocalPosition({0.0f, 2.0f, 0.0f});
    bar.AddComponent<engine::Canvas>().worldSpace = true;
    scene.BeginPlay();

    SceneDrawList list;
    WalkScene(scene, list);
    ASSERT_EQ(list.screenCanvases.size(), 2u);
    EXPECT_EQ(list.screenCanvases[0].object->name(), "Back");
    EXPECT_EQ(list.screenCanvases[1].object->name(), "Front");
    ASSERT_EQ(list.worldCanvases.size(), 1u);
    // The bar's place is composed through its parent: (0, 0, 7) plus the local (0, 2, 0) gives (0,
    // 2, 7).
    EXPECT_FLOAT_EQ(list.worldCanvases[0].worldPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(list.worldCanvases[0].worldPosition.z, 7.0f);
}

// A kind of zombie of its own, as the chasing one is.
class Walker : public engine::ComponentOf<Walker, game::ZombieClass> {
public:
    static constexpr std::string_view kTypeName = "Walker";
};

// Copies of a template are walked like objects made by hand, a derived zombie class included,
// and a copy removed after one walk is left out of the next.
TEST(SceneWalkTest, CopiesOfATemplateDrawTheirShapesAndBars) {
    engine::Scene scene;
    auto& original = scene.CreateTemplate("Zombie");
    original.SetTag("Enemy");
    auto& chase = original.AddComponent<Walker>();
    chase.Health = 40.0f;
    AddShape(scene.CreateGameObject("Body", &original), game::ShapeKind::Capsule);
    scene.BeginPlay();
    std::vector<engine::GameObject*> copies;
    for (float x : {1.0f, 2.0f, 3.0f})
        copies.push_back(&scene.Instantiate(original, engine::Vec3{x, 0.0f, 0.0f}, engine::Quat{1, 0, 0, 0}));
    auto& hurt = *copies[1]->GetComponent<Walker>();
    // Only the second copy is hurt. Its 10 out of the 40 set on the template gives the fraction
    // 0.25 checked below, at index 1.
    hurt.Health = 10.0f;

    SceneDrawList list;
    WalkScene(scene, list);
    EXPECT_EQ(list.opaque[static_cast<std::size_t>(game::ShapeKind::Capsule)].size(), 3u);
    ASSERT_EQ(list.bars.size(), 3u);
    EXPECT_FLOAT_EQ(list.bars[1].position.x, 2.0f);
    EXPECT_FLOAT_EQ(list.bars[1].fraction, 0.25f);

    scene.Destroy(*copies[0]);
    // The same list is passed again without being emptied here, so WalkScene has to reset it. If
    // results piled up, the capsules would number 3 + 2 = 5 instead of 2.
    WalkScene(scene, list);
    EXPECT_EQ(list.opaque[static_cast<std::size_t>(game::ShapeKind::Capsule)].size(), 2u);
    ASSERT_EQ(list.bars.size(), 2u);
    // With the copy at x 1 gone, the one at x 2 moves up to index 0.
    EXPECT_FLOAT_EQ(list.bars[0].position.x, 2.0f);
}

}  // namespace
}  // namespace client
