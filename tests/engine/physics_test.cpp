// Trigger contacts, body motion and ray picks of the scene's physics.
#include "engine/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/object.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace engine {
namespace {

// The tests build small scenes, advance physics by hand and compare what comes out with results
// worked out beforehand or by checking each pair of volumes directly. A probe on each object of
// interest logs the names of the objects it touches, so contacts are read from names rather than
// pointers, and names must differ wherever pairs are compared. The log grows over steps, so its
// size counts enters since creation unless a test clears it. Stepping directly uses this length of
// 0.02 and skips the removal stage; tests that need destroyed objects freed, or several steps in a
// row, run a whole frame instead.
constexpr float kStep = 0.02f;

// Records the trigger contacts its object receives.
class ContactProbe : public ComponentOf<ContactProbe> {
public:
    static constexpr std::string_view kTypeName = "ContactProbe";
    std::vector<std::string> entered;  // names of the other objects
    // Optional hook for tests that act from inside a contact callback; left empty, the probe only
    // records.
    std::function<void(ContactProbe&, Collider&)> onEnter;
    // The name is stored before the hook runs, so a hook that destroys its own object still leaves
    // the contact on record.
    void OnTriggerEnter(Collider& other) override {
        entered.push_back(other.gameObject().name());
        if (onEnter) onEnter(*this, other);
    }
};

// A sphere, a box or a capsule along a random axis.
Collider& AddRandomCollider(GameObject& o, std::mt19937& rng) {
    // Dimensions keep their defaults. A capsule takes a second draw for its axis, so the number of
    // values consumed depends on the kind, and adding a kind or a draw here changes every layout
    // that a seed produces afterwards.
    switch (rng() % 3) {
        case 0:
            return o.AddComponent<SphereCollider>();
        case 1:
            return o.AddComponent<BoxCollider>();
        default: {
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.direction = static_cast<int>(rng() % 3);
            return capsule;
        }
    }
}

// GoogleTest builds a new fixture for each test, so scene, contacts and probes never carry over
// from one test to another. Inside a single test they do, which is why looping tests space their
// cases apart or destroy their objects.
class PhysicsTest : public ::testing::Test {
protected:
    // Play begins before a test adds anything, so objects made through the fixture join a scene
    // that is already running.
    void SetUp() override { scene.BeginPlay(); }

    // Builds a root object with a sphere, a probe and, on request, a body. With the default radius
    // two of these touch when their centres are less than 1 apart, which is the figure behind most
    // of the positions used below.
    GameObject& Sphere(std::string name, Vec3 at, bool trigger, bool body, float radius = 0.5f) {
        GameObject& o = scene.CreateGameObject(std::move(name));
        o.transform().SetPosition(at);
        auto& c = o.AddComponent<SphereCollider>();
        c.radius = radius;
        c.isTrigger = trigger;
        // Kinematic, so that stepping leaves the object where the test put it and only contact
        // rules are at work.
        if (body) o.AddComponent<Rigidbody>().isKinematic = true;
        o.AddComponent<ContactProbe>();
        return o;
    }
    // Dereferences without a check, so the object must carry a probe; a missing one crashes the
    // test instead of failing an expectation.
    static ContactProbe& Probe(GameObject& o) { return *o.GetComponent<ContactProbe>(); }
    // Exactly one step, with no frame around it: objects destroyed earlier stay in memory until a
    // test calls Frame.
    void Step() { scene.physics().Step(scene, kStep); }

    Scene scene;
};

TEST_F(PhysicsTest, EntersOncePerOverlapAndAgainAfterSeparating) {
    GameObject& bullet = Sphere("bullet", {0, 0, 0}, true, true);
    GameObject& zombie = Sphere("zombie", {0.5f, 0, 0}, false, false);
    Step();
    // Nothing moved since the first step, so the pair is still touching and must not be reported
    // again.
    Step();
    EXPECT_EQ(Probe(bullet).entered, std::vector<std::string>{"zombie"});
    EXPECT_EQ(Probe(zombie).entered, std::vector<std::string>{"bullet"});
    // The pair counts once, although both of its sides received an enter.
    EXPECT_EQ(scene.physics().contactCount(), 1u);

    // The centres are now 5 apart against a reach of 1, so the next step drops the pair. Without
    // that step in between, coming back would be a continued contact and raise nothing.
    zombie.transform().SetPosition({5, 0, 0});
    Step();
    EXPECT_EQ(scene.physics().contactCount(), 0u);
    zombie.transform().SetPosition({0.2f, 0, 0});
    Step();
    // One enter from the first meeting and one from the second; the logs were not cleared in
    // between.
    EXPECT_EQ(Probe(bullet).entered.size(), 2u);
    EXPECT_EQ(Probe(zombie).entered.size(), 2u);
}

TEST_F(PhysicsTest, PairNeedsATriggerAndABody) {
    struct Case {
        const char* name;
        bool triggerA, bodyA, triggerB, bodyB;
        bool contact;
    };
    // The rule under test: a pair needs at least one trigger and at least one body, and the two
    // may sit on the same side or on opposite sides. Overlap alone, or only one of the two
    // conditions, gives no contact.
    const Case cases[] = {
        {"trigger with body, plain collider", true, true, false, false, true},
        {"static trigger, collider with body", true, false, false, true, true},
        {"two triggers, one body", true, false, true, true, true},
        {"static trigger, static collider", true, false, false, false, false},
        {"two static triggers", true, false, true, false, false},
        {"two bodies, no trigger", false, true, false, true, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        // Earlier pairs stay in the scene, so each case moves 100 units on, far beyond the reach
        // of spheres of radius 0.5.
        x += 100;
        GameObject& a = Sphere("a", {x, 0, 0}, c.triggerA, c.bodyA);
        GameObject& b = Sphere("b", {x + 0.5f, 0, 0}, c.triggerB, c.bodyB);
        Step();
        // Both probes are checked because an enter must reach both sides or neither.
        EXPECT_EQ(Probe(a).entered.size(), c.contact ? 1u : 0u) << c.name;
        EXPECT_EQ(Probe(b).entered.size(), c.contact ? 1u : 0u) << c.name;
    }
}

TEST_F(PhysicsTest, ABodyOnAParentCountsForTheCollidersBelowIt) {
    // The car has a transform but no volume of its own; it serves only as the place where a shared
    // body will sit.
    GameObject& car = scene.CreateGameObject("car");
    GameObject& shield = scene.CreateGameObject("shield", &car);
    auto& trigger = shield.AddComponent<SphereCollider>();
    trigger.isTrigger = true;
    shield.AddComponent<ContactProbe>();
    GameObject& hull = scene.CreateGameObject("hull", &car);
    hull.AddComponent<BoxCollider>();  // overlaps the shield, but is the same body
    GameObject& marker = Sphere("marker", {0.5f, 0, 0}, false, false);
    Step();
    EXPECT_TRUE(Probe(marker).entered.empty());  // no body anywhere yet
    // The body arrives after the colliders below it have already been through a step, so the step
    // has to notice a new body further up the hierarchy and not rely on what it found when the
    // colliders were added.
    car.AddComponent<Rigidbody>().isKinematic = true;
    Step();
    // The hull overlaps the marker as well, but both are solid, so that pair lacks a trigger and
    // only the shield is reported.
    EXPECT_EQ(Probe(marker).entered, (std::vector<std::string>{"shield"}));
    EXPECT_EQ(Probe(shield).entered, std::vector<std::string>{"marker"});  // never "hull"
}

TEST_F(PhysicsTest, ContactEndsWhenASideStopsQualifying) {
    struct Case {
        const char* name;
        std::function<void(Scene&, GameObject&bullet, GameObject&zombie)> end, restore;
    };
    // Each case names one way for a touching pair to stop qualifying without either object moving,
    // together with the change that undoes it. The changes cover the object, the collider, the
    // trigger flag and the body.
    const Case cases[] = {
        {"object deactivated", [](Scene&, GameObject&, GameObject& z) { z.SetActive(false); },
         [](Scene&, GameObject&, GameObject& z) { z.SetActive(true); }},
        {"collider disabled",
         [](Scene&, GameObject&, GameObject& z) { z.GetComponent<Collider>()->SetEnabled(false); },
         [](Scene&, GameObject&, GameObject& z) { z.GetComponent<Collider>()->SetEnabled(true); }},
        {"trigger turned solid",
         [](Scene&, GameObject& b, GameObject&) { b.GetComponent<Collider>()->isTrigger = false; },
         [](Scene&, GameObject& b, GameObject&) { b.GetComponent<Collider>()->isTrigger = true; }},
        {"body removed",
         [](Scene& s, GameObject& b, GameObject&) { s.Destroy(*b.GetComponent<Rigidbody>()); },
         [](Scene&, GameObject& b, GameObject&) { b.AddComponent<Rigidbody>(); }},
    };
    float x = 0;
    for (const Case& c : cases) {
        x += 100;
        GameObject& bullet = Sphere("bullet", {x, 0, 0}, true, true);
        GameObject& zombie = Sphere("zombie", {x + 0.5f, 0, 0}, false, false);
        Step();
        // Restored pairs from earlier cases are still touching, so the count is compared with this
        // value and not with zero: in the third case it goes from 3 to 2.
        std::size_t before = scene.physics().contactCount();
        c.end(scene, bullet, zombie);
        Step();
        EXPECT_EQ(scene.physics().contactCount(), before - 1) << c.name;
        c.restore(scene, bullet, zombie);
        Step();
        // Two enters mean that the restored pair was treated as a new contact, so the ended one
        // was really forgotten.
        EXPECT_EQ(Probe(zombie).entered.size(), 2u) << c.name;
    }
}

TEST_F(PhysicsTest, DestroyingObjectsInsideCallbacksIsSafe) {
    // Three bullets hit one zombie in the same step; the zombie removes itself on the first hit
    // and each bullet removes itself on its hit, and every callback spawns new colliders.
    GameObject& zombie = Sphere("zombie", {0, 0, 0}, false, false, 1.0f);
    std::vector<GameObject*> bullets;
    // Each bullet is 0.9 from the zombie, within the reach of 1.0 + 0.5. Among themselves they are
    // 1.8 or about 1.27 apart, beyond their reach of 1.0; closer together they would form pairs of
    // their own, since all are triggers with bodies.
    for (Vec3 at : {Vec3{0.9f, 0, 0}, Vec3{-0.9f, 0, 0}, Vec3{0, 0.9f, 0}})  // apart from each other
        bullets.push_back(&Sphere("bullet", at, true, true));
    auto spawnAndDestroy = [this](ContactProbe& self, Collider&) {
        // Fifty colliders appear while the step is still handing out enters, so the step must cope
        // with its set of colliders growing under it. They are triggers without bodies, all on one
        // spot far away, so they add no contacts.
        for (int k = 0; k < 50; ++k) Sphere("effect", {50, 0, 0}, true, false);
        // Destroys the object whose callback is running; the probe and its hook are still in use
        // until this call returns.
        scene.Destroy(self.gameObject());
    };
    // The probes stay readable until the frame's removal stage frees them.
    ContactProbe* zombieProbe = &Probe(zombie);
    zombieProbe->onEnter = spawnAndDestroy;
    std::vector<ContactProbe*> bulletProbes;
    for (GameObject* b : bullets) {
        bulletProbes.push_back(&Probe(*b));
        bulletProbes.back()->onEnter = spawnAndDestroy;
    }
    // The reference turns false as soon as its object is destroyed, while the raw probe pointers
    // remain readable until the frame below. The test uses this difference to check both the
    // destruction and the log.
    Ref<GameObject> zombieRef(&zombie);
    Step();
    EXPECT_FALSE(zombieRef);
    // The zombie overlapped three bullets, yet its first enter destroyed it, so the other two
    // pairs must be dropped even though they were found in the same step.
    EXPECT_EQ(zombieProbe->entered.size(), 1u);                            // gone after its first contact
    for (ContactProbe* p : bulletProbes) EXPECT_TRUE(p->entered.empty());  // the zombie was gone first
    // Runs with the destroyed zombie still in memory, then the last step runs after it was freed.
    // Neither has an expectation; they have to complete. The zombie's probe must not be read after
    // the frame.
    Step();
    scene.Frame(0.0f);  // removal stage frees them
    Step();
}

TEST_F(PhysicsTest, SameContactsAsBruteForceOnRandomLayouts) {
    struct Layout {
        unsigned seed;
        float cellSize;
        int count;
        float width, length;  // the spread in x and z
        // About one collider in this many is a trigger: 3 gives a third of them, 12 about a
        // twelfth.
        unsigned triggerEvery;
    };
    // Crowded squares, and a long road of solids with a few triggers, as in a run.
    const Layout layouts[] = {{11, 3.0f, 250, 12, 12, 3},
                              {12, 3.0f, 250, 12, 12, 3},
                              {13, 0.7f, 250, 12, 12, 3},
                              {14, 4.0f, 700, 8, 90, 12}};
    for (const Layout& layout : layouts) {
        const unsigned seed = layout.seed;
        Scene s;
        s.BeginPlay();
        // Set before any collider exists. The cell size may affect only how candidates are found,
        // never which pairs touch, so the second and third layouts use quite different sizes with
        // the same expectations.
        s.physics().SetCellSize(layout.cellSize);
        // The layout depends only on the seed for a given standard library. The distributions are
        // not specified down to the value, so a failing seed may give another layout elsewhere.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> across(-layout.width, layout.width),
            along(-layout.length, layout.length), pos(-12, 12), unit(-1, 1), size(0.3f, 2.0f);
        std::vector<GameObject*> objects;
        for (int i = 0; i < layout.count; ++i) {
            GameObject& o = s.CreateGameObject("o" + std::to_string(i));
            o.transform().SetPosition({across(rng), pos(rng) * 0.2f, along(rng)});
            // The fixed 0.5 in the axis keeps it from being zero, which could not be normalized.
            o.transform().SetRotation(
                glm::angleAxis(unit(rng) * 3.0f, glm::normalize(Vec3{unit(rng), unit(rng), 0.5f})));
            o.transform().SetLocalScale({size(rng), size(rng), size(rng)});
            Collider* c = &AddRandomCollider(o, rng);
            c->isTrigger = rng() % layout.triggerEvery == 0;
            if (rng() % 2 == 0) o.AddComponent<Rigidbody>().isKinematic = true;
            o.AddComponent<ContactProbe>();
            objects.push_back(&o);
        }
        s.physics().Step(s, kStep);

        std::set<std::pair<std::string, std::string>> expected, got;
        for (std::size_t i = 0; i < objects.size(); ++i)
            for (std::size_t j = i + 1; j < objects.size(); ++j) {
                GameObject& a = *objects[i];
                GameObject& b = *objects[j];
                Collider& ca = *a.GetComponent<Collider>();
                Collider& cb = *b.GetComponent<Collider>();
                // Looking for a body on the object itself is enough here, as all objects are
                // roots, and no two colliders share a body, so the same-body exclusion does not
                // arise.
                bool qualifies = (ca.isTrigger || cb.isTrigger) && (a.GetComponent<Rigidbody>() != nullptr ||
                                                                    b.GetComponent<Rigidbody>() != nullptr);
                if (qualifies && Overlap(ca.worldShape(), cb.worldShape()))
                    expected.insert({a.name(), b.name()});
            }
        // Takes each pair only from the side with the smaller name; the loop after it checks that
        // the other side reported the same contact.
        for (std::size_t i = 0; i < objects.size(); ++i)
            for (const std::string& other : Probe(*objects[i]).entered)
                if (objects[i]->name() < other) got.insert({objects[i]->name(), other});
        for (std::size_t i = 0; i < objects.size(); ++i)
            for (const std::string& other : Probe(*objects[i]).entered)
                if (other < objects[i]->name()) {
                    EXPECT_TRUE(got.count({other, objects[i]->name()})) << "one-sided";
                }
        // brute-force pairs are ordered by index; compare as unordered name pairs
        std::set<std::pair<std::string, std::string>> expectedSorted;
        // Names compare as text, so the pair of index 9 and index 10 is stored as (o9, o10) above
        // but becomes (o10, o9) here, the order in which the probes' pairs were collected.
        for (auto [a, b] : expected) expectedSorted.insert(a < b ? std::pair{a, b} : std::pair{b, a});
        // Guards against a layout in which nothing touches, where two empty sets would agree and
        // prove nothing.
        EXPECT_FALSE(expectedSorted.empty()) << seed;
        EXPECT_EQ(got, expectedSorted) << "seed " << seed;
    }
}

// A crowd of capsules without bodies along a road, a few bullets (triggers on bodies) bunched in
// one stretch of it: capsules far from the bullets are passed over before their volume is
// worked out. Capsules turned (also by rotations that are not of unit length), scaled and
// off-centre must still meet exactly what brute force finds, up to those that only just reach.
TEST_F(PhysicsTest, CrowdFarFromTheBulletsMeetsExactlyWhatBruteForceFinds) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.3f, 2.5f), along(-30.0f, 30.0f);
    std::vector<GameObject*> bullets, crowd;
    for (int i = 0; i < 30; ++i) {
        // The bunch stays within 4 of the origin along z, and its radii run from 0.12 to 1.0, so
        // nothing in it reaches beyond z = 5. The crowd is spread out to 30 on both sides.
        GameObject& b = Sphere("b" + std::to_string(i), {unit(rng) * 3.0f, unit(rng), unit(rng) * 4.0f}, true,
                               true, size(rng) * 0.4f);
        bullets.push_back(&b);
    }
    for (int i = 0; i < 600; ++i) {
        GameObject& o = scene.CreateGameObject("z" + std::to_string(i));
        o.transform().SetPosition({unit(rng) * 6.0f, unit(rng), along(rng)});
        const Quat turn = glm::angleAxis(unit(rng) * 3.0f, glm::normalize(Vec3{unit(rng), unit(rng), 0.5f}));
        // Every fifth capsule gets a quaternion of length between 0.5 and 1.5, so a shortcut that
        // assumes unit length would misjudge its reach.
        const float stretch = i % 5 == 0 ? 1.0f + unit(rng) * 0.5f : 1.0f;  // not of unit length
        o.transform().SetRotation(turn * stretch);
        // Every seventh capsule is mirrored along z, so extents must be taken from the size of the
        // scale and not from its sign.
        o.transform().SetLocalScale({size(rng), size(rng), i % 7 == 0 ? -size(rng) : size(rng)});
        auto& capsule = o.AddComponent<CapsuleCollider>();
        capsule.direction = static_cast<int>(rng() % 3);
        // The radius goes up to 1.25 while the height can be as small as 0.6, so some capsules are
        // shorter than two radii and have no straight part.
        capsule.radius = size(rng) * 0.5f;
        capsule.height = size(rng) * 2.0f;
        capsule.center = {unit(rng), unit(rng) * 2.0f, unit(rng)};
        o.AddComponent<ContactProbe>();
        crowd.push_back(&o);
    }
    // A bullet beyond the bunch, and two capsules whose tips just reach it from further on: one
    // long and off-centre, one turned by a rotation of length 1.3 (which stretches it).
    bullets.push_back(&Sphere("edge", {0.0f, 0.0f, 10.0f}, true, true));
    // Adds a thin solid capsule along z to the crowd. The checks after the step find the two made
    // with it by their place at the end of the list, so nothing may be added to the crowd after
    // them.
    auto reaching = [&](std::string name, float z, Quat rotation, Vec3 center, float height) {
        GameObject& o = scene.CreateGameObject(std::move(name));
        o.transform().SetPosition({0.0f, 0.0f, z});
        o.transform().SetRotation(rotation);
        auto& capsule = o.AddComponent<CapsuleCollider>();
        capsule.direction = 2;
        capsule.radius = 0.1f;
        capsule.height = height;
        capsule.center = center;
        o.AddComponent<ContactProbe>();
        crowd.push_back(&o);
    };
    // The centre lies at 15.4 - 2 = 13.4 and half the height is 3, so the tip is at 10.4, only 0.1
    // inside the edge bullet. Leaving out the offset in an early distance check would lose this
    // contact.
    reaching("long", 15.4f, Quat{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -2.0f}, 6.0f);
    // This quaternion has w = 0 and x = 1.3, so glm turns the z axis into 1 - 2 * 1.69 = -2.38 of
    // itself. The half segment of 2 - 0.1 = 1.9 becomes about 4.52, which puts the tip near 14.8 -
    // 4.52 - 0.1 = 10.18, inside the bullet. At unit length it would end at 12.8 and miss.
    reaching("stretched", 14.8f, Quat{0.0f, 1.3f, 0.0f, 0.0f}, Vec3{0.0f}, 4.0f);
    Step();
    EXPECT_EQ(Probe(*crowd[crowd.size() - 2]).entered, std::vector<std::string>{"edge"});
    EXPECT_EQ(Probe(*crowd.back()).entered, std::vector<std::string>{"edge"});

    // Only crowd against bullets is compared. Crowd members have neither triggers nor bodies, so
    // they cannot meet each other, and bullets that touch one another are left out because only
    // the crowd's probes are read.
    std::set<std::string> expected, got;
    for (GameObject* z : crowd)
        for (GameObject* b : bullets)
            if (Overlap(z->GetComponent<Collider>()->worldShape(), b->GetComponent<Collider>()->worldShape()))
                expected.insert(z->name() + "/" + b->name());
    for (GameObject* z : crowd)
        for (const std::string& other : Probe(*z).entered) got.insert(z->name() + "/" + other);
    // The two bounds keep the layout meaningful: enough contacts to compare, yet fewer than one
    // per capsule.
    EXPECT_GT(expected.size(), 20u);
    EXPECT_LT(expected.size(), crowd.size());  // most of the crowd is far away
    EXPECT_EQ(got, expected);
}

// Colliders, bodies and their fields change between steps in every way game code can change
// them; after each step the enters must be exactly the pairs a brute-force pass over the
// colliders' own fields finds that were not touching the step before.
TEST_F(PhysicsTest, SameEntersAsBruteForceWhileEverythingChanges) {
    using Pair = std::pair<std::string, std::string>;
    for (unsigned seed : {31u, 32u, 33u}) {
        Scene s;
        s.BeginPlay();
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(-6, 6), unit(-1, 1), size(0.3f, 1.8f);
        auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
        // References rather than pointers, because entries are never removed from this list and
        // many of their objects are freed while the test runs.
        std::vector<Ref<GameObject>> objects;  // every object with a collider
        int made = 0;
        // Gives each object exactly one collider and one probe; the code below dereferences both
        // without checking, so whatever enters the list must have them.
        auto addCollider = [&](GameObject& o) {
            AddRandomCollider(o, rng).isTrigger = chance(35);
            o.AddComponent<ContactProbe>();
            objects.emplace_back(&o);
        };
        // Names come from one running counter and are never reused, which lets a pair of names
        // stand for a pair of objects throughout a seed.
        auto spawn = [&] {
            GameObject& root = s.CreateGameObject("o" + std::to_string(made++));
            root.transform().SetPosition({pos(rng), pos(rng) * 0.2f, pos(rng)});
            if (chance(50)) root.AddComponent<Rigidbody>().isKinematic = chance(60);
            addCollider(root);
            if (chance(30)) {  // a compound body: a child with a volume of its own
                // The child gets no body of its own. If the root has one, both volumes belong to
                // it and must not meet each other; if not, neither has a body.
                GameObject& child = s.CreateGameObject("o" + std::to_string(made++), &root);
                child.transform().SetLocalPosition({unit(rng), unit(rng), unit(rng)});
                addCollider(child);
            }
        };
        for (int i = 0; i < 70; ++i) spawn();

        // Yields the collider only if it takes part in physics right now, and null for a lost
        // object, a missing collider or one that is disabled or inactive.
        auto live = [](GameObject* o) {
            Collider* c = o != nullptr ? o->GetComponent<Collider>() : nullptr;
            return c != nullptr && c->isActiveAndEnabled() ? c : nullptr;
        };
        // Climbs from the object through its parents and returns the first body found, so the
        // nearest one wins; null means there is none up to the root.
        auto bodyOf = [](GameObject& o) -> const Rigidbody* {
            for (Transform* t = &o.transform(); t != nullptr; t = t->parent())
                if (const Rigidbody* b = t->gameObject().GetComponent<Rigidbody>()) return b;
            return nullptr;
        };
        // Applies one random change to a living object that has a collider. Eleven of the twelve
        // draws alter or copy something that exists, and the last spawns a new object so that the
        // scene does not run empty.
        auto mutate = [&](GameObject& o) {
            Collider& c = *o.GetComponent<Collider>();
            Transform& t = o.transform();
            // Changes to bodies go to the root, so they also affect a child's collider when the
            // child was the object picked.
            GameObject& root = t.root().gameObject();
            switch (rng() % 12) {
                case 0:
                    t.SetLocalPosition(t.localPosition() + Vec3{unit(rng), unit(rng) * 0.2f, unit(rng)});
                    break;
                case 1:
                    t.SetLocalRotation(
                        glm::angleAxis(unit(rng) * 3.0f, glm::normalize(Vec3{unit(rng), 1, unit(rng)})));
                    break;
                case 2:
                    t.SetLocalScale({size(rng), size(rng), size(rng)});
                    break;
                case 3:
                    c.isTrigger = !c.isTrigger;
                    break;
                case 4:
                    // These are plain field writes with no setter to announce them, so the step
                    // itself has to detect that the volume changed. Only the cast that matches the
                    // collider's kind takes effect.
                    c.center = {unit(rng), unit(rng), unit(rng)};
                    if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) sphere->radius = size(rng);
                    if (auto* box = dynamic_cast<BoxCollider*>(&c))
                        box->size = {size(rng), size(rng), size(rng)};
                    if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
                        capsule->radius = size(rng) * 0.5f;
                        capsule->height = size(rng) * 2.0f;
                        capsule->direction = static_cast<int>(rng() % 3);
                    }
                    break;
                case 5:
                    c.SetEnabled(!c.enabled());
                    break;
                case 6:
                    o.SetActive(!o.activeSelf());
                    break;
                case 7:
                    if (Rigidbody* body = root.GetComponent<Rigidbody>())
                        s.Destroy(*body);
                    else
                        root.AddComponent<Rigidbody>().isKinematic = chance(50);
                    break;
                case 8:
                    if (Rigidbody* body = root.GetComponent<Rigidbody>()) {
                        body->isKinematic = !body->isKinematic;
                        // Up to 20 per axis, which is 0.4 per step, so bodies drift in and out of
                        // contact without being placed there. The push below adds at most 500 *
                        // 0.02 = 10 to the velocity.
                        body->velocity = {unit(rng) * 20, 0, unit(rng) * 20};
                        body->AddForce({unit(rng) * 500, 0, 0}, ForceMode::Acceleration);
                    }
                    break;
                case 9:
                    s.Destroy(o);
                    break;
                case 10: {
                    GameObject& copy = s.Instantiate(root, {pos(rng), 0, pos(rng)}, Quat(1, 0, 0, 0));
                    // A spawned root has at most one child, so the copy and its first child are
                    // all the pieces there can be. Copies start with the names of their originals
                    // and need fresh ones before the next comparison.
                    for (GameObject* piece : {&copy, copy.transform().childCount() > 0
                                                         ? &copy.transform().GetChild(0)->gameObject()
                                                         : nullptr})
                        if (piece != nullptr) {
                            piece->SetName("o" + std::to_string(made++));  // names tell the pairs apart
                            objects.emplace_back(piece);
                        }
                    break;
                }
                default:
                    spawn();
            }
        };

        std::set<Pair> before;
        for (int step = 0; step < 40; ++step) {
            for (int m = 0; m < 12; ++m) {
                // A lost reference gives null, and an object destroyed earlier in this round may
                // still be in memory, hence both checks. Such picks are skipped, so a step can see
                // fewer than twelve changes.
                GameObject* o = objects[rng() % objects.size()].Get();
                if (o != nullptr && o->alive()) mutate(*o);
            }
            // Only every fifth step frees anything, so the steps in between run while destroyed
            // objects are still in memory.
            if (step % 5 == 4) s.Frame(0.0f);  // the removal stage frees what was destroyed
            // Must come after the changes and just before the step, so that the logs, including
            // those of fresh copies, hold this step's enters alone.
            for (const auto& ref : objects)
                if (GameObject* o = ref.Get()) Probe(*o).entered.clear();
            s.physics().Step(s, kStep);

            struct Side {
                GameObject* object;
                bool trigger;
                const Rigidbody* body;
                WorldShape shape;
            };
            // Collected after the step because bodies move during it: contacts are expected to
            // match the positions the bodies end up in, not those they started from.
            std::vector<Side> sides;
            for (const auto& ref : objects)
                if (Collider* c = live(ref.Get()))
                    sides.push_back({ref.Get(), c->isTrigger, bodyOf(*ref.Get()), c->worldShape()});
            std::set<Pair> now;
            // Vectors, not sets, so an enter raised twice for one pair makes the comparison fail
            // instead of vanishing.
            std::vector<Pair> expected, got;
            for (std::size_t i = 0; i < sides.size(); ++i)
                for (std::size_t j = i + 1; j < sides.size(); ++j) {
                    const Side& a = sides[i];
                    const Side& b = sides[j];
                    // Skips a pair without a trigger, one without any body, and one whose sides
                    // share a body. The last is a comparison of pointers, which would also reject
                    // two colliders without bodies.
                    if (!(a.trigger || b.trigger) || (a.body == nullptr && b.body == nullptr) ||
                        a.body == b.body)
                        continue;
                    if (!Overlap(a.shape, b.shape)) continue;
                    // The smaller name goes first, so the key stays the same from step to step.
                    // Storing the result as a pair of strings copies the names instead of keeping
                    // the references that minmax returns.
                    Pair pair = std::minmax(a.object->name(), b.object->name());
                    // Records every touching pair, old or new, while only those absent from the
                    // previous step are expected to raise an enter, one for each side.
                    now.insert(pair);
                    if (before.count(pair) == 0) {
                        expected.push_back({a.object->name(), b.object->name()});
                        expected.push_back({b.object->name(), a.object->name()});
                    }
                }
            for (const auto& ref : objects)
                if (GameObject* o = ref.Get())
                    for (const std::string& other : Probe(*o).entered) got.push_back({o->name(), other});
            // The order of enters is not compared here, so both lists are sorted first.
            std::sort(expected.begin(), expected.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, expected) << "seed " << seed << " step " << step;
            // Also covers contacts that go on and pairs that ended, neither of which shows up
            // among the enters.
            EXPECT_EQ(s.physics().contactCount(), now.size()) << "seed " << seed << " step " << step;
            before = std::move(now);
        }
    }
}

TEST_F(PhysicsTest, EntersComeInTheOrderTheCollidersRegistered) {
    // Each zombie is touched by one bullet; the pairs are raised by the zombies' order, whatever
    // the order of the bullets.
    std::vector<std::string> log;
    std::vector<GameObject*> zombies;
    for (int i = 0; i < 4; ++i)
        zombies.push_back(&Sphere("z" + std::to_string(i), {i * 10.0f, 0, 0}, false, false));
    // The bullets are created after the zombies and in shuffled order, each 0.5 from the zombie of
    // the same number. Zombies are 10 apart, so there are four separate pairs.
    for (int i : {2, 0, 3, 1}) Sphere("b" + std::to_string(i), {i * 10.0f + 0.5f, 0, 0}, true, true);
    for (GameObject* z : zombies)
        Probe(*z).onEnter = [&log](ContactProbe& self, Collider& other) {
            log.push_back(self.gameObject().name() + "<" + other.gameObject().name());
        };
    Step();
    // Bullet b2 was registered before b0, yet z0 comes first: the collider registered earlier in
    // each pair decides the order.
    EXPECT_EQ(log, (std::vector<std::string>{"z0<b0", "z1<b1", "z2<b2", "z3<b3"}));
}

TEST_F(PhysicsTest, KinematicSwitchesAndPushesTakeEffectAtTheNextStep) {
    enum Push { kNone, kBeforeWaking, kAfterWaking };
    struct Case {
        const char* name;
        bool kinematicFirst, kinematicThen;
        Push push;
        float expectedX;  // after two steps
    };
    // velocity 10 along x; a push adds 50 along x (one step: +1 of velocity)
    const Case cases[] = {
        {"moving, then kinematic", false, true, kNone, 10 * kStep},
        {"kinematic, then moving", true, false, kNone, 10 * kStep},
        {"a push while kinematic is dropped", true, false, kAfterWaking, 10 * kStep},
        {"a push before waking, kinematic", true, false, kBeforeWaking, 10 * kStep},
        {"a push while moving counts once", false, false, kAfterWaking, (11 + 11) * kStep},
        {"a push before waking, moving", false, true, kBeforeWaking, 11 * kStep},
    };
    for (const Case& c : cases) {
        GameObject& o = scene.CreateGameObject(c.name);
        o.SetActive(false);  // the body wakes, and registers, as set up
        auto& body = o.AddComponent<Rigidbody>();
        body.velocity = {10, 0, 0};
        body.isKinematic = c.kinematicFirst;
        // The same push is given either before or after activation, since a push made while the
        // body is not yet registered must be kept until the first step.
        if (c.push == kBeforeWaking) body.AddForce({50, 0, 0}, ForceMode::Acceleration);
        o.SetActive(true);
        if (c.push == kAfterWaking) body.AddForce({50, 0, 0}, ForceMode::Acceleration);
        Step();
        // Written straight to the field between two steps, so the second step has to read the new
        // value.
        body.isKinematic = c.kinematicThen;
        Step();
        // Only x is compared, so any fall along y does not matter.
        EXPECT_NEAR(o.transform().position().x, c.expectedX, 1e-5f) << c.name;
        scene.Destroy(o);
    }
}

TEST_F(PhysicsTest, BodiesMoveByVelocityUnlessKinematic) {
    struct Case {
        const char* name;
        bool kinematic, gravity;
        Vec3 velocity, acceleration;
        Vec3 expectedAfterOneStep;
    };
    // Velocity is updated first and the new velocity moves the body, so an acceleration a shifts
    // it by a * 0.02 * 0.02 in the first step, without the factor of one half: -30 gives -0.012.
    const Case cases[] = {
        {"velocity", false, false, {10, 0, 0}, {0, 0, 0}, {0.2f, 0, 0}},
        {"kinematic stays", true, false, {10, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"gravity", false, true, {0, 0, 0}, {0, 0, 0}, {0, -Physics::kGravity * kStep * kStep, 0}},
        {"added acceleration", false, false, {0, 0, 0}, {0, -30, 0}, {0, -30 * kStep * kStep, 0}},
    };
    for (const Case& c : cases) {
        GameObject& o = scene.CreateGameObject(c.name);
        auto& body = o.AddComponent<Rigidbody>();
        body.isKinematic = c.kinematic;
        body.useGravity = c.gravity;
        body.velocity = c.velocity;
        body.AddForce(c.acceleration, ForceMode::Acceleration);
        Step();
        Vec3 p = o.transform().position();
        // No case moves along z, so x and y are enough.
        EXPECT_NEAR(p.x, c.expectedAfterOneStep.x, 1e-5f) << c.name;
        EXPECT_NEAR(p.y, c.expectedAfterOneStep.y, 1e-5f) << c.name;
        scene.Destroy(o);
    }
}

TEST_F(PhysicsTest, ColliderShapesFollowTheTransform) {
    GameObject& parent = scene.CreateGameObject("parent");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& child = scene.CreateGameObject("child", &parent);
    child.transform().SetLocalPosition({1, 0, 0});
    child.transform().SetLocalScale({1, 3, 1});
    auto& capsule = child.AddComponent<CapsuleCollider>();
    capsule.radius = 0.5f;
    capsule.height = 2.0f;
    capsule.direction = 1;
    capsule.center = {0, 1, 0};
    // No step has run: the shape is worked out from the transform and the fields when asked for.
    WorldShape s = capsule.worldShape();
    // Fatal on failure, because the capsule's values mean nothing if the shape is of another kind.
    ASSERT_EQ(s.kind, WorldShape::Kind::Capsule);
    // scale (2, 6, 2): radius 0.5 * 2, height 2 * 6, centre 10 + 2, 1 * 6
    EXPECT_NEAR(s.capsule.radius, 1.0f, 1e-5f);
    // The two points are the centres of the round ends, so their distance is the height less two
    // radii.
    EXPECT_NEAR(glm::length(s.capsule.b - s.capsule.a), 12.0f - 2.0f, 1e-4f);
    Vec3 mid = (s.capsule.a + s.capsule.b) * 0.5f;
    EXPECT_NEAR(mid.x, 12.0f, 1e-4f);
    EXPECT_NEAR(mid.y, 6.0f, 1e-4f);

    // A sphere stays a sphere under uneven scale by taking the largest factor: with (2, 6, 2) a
    // radius of 1 becomes 6.
    auto& sphere = child.AddComponent<SphereCollider>();
    sphere.radius = 1.0f;
    EXPECT_NEAR(sphere.worldShape().sphere.radius, 6.0f, 1e-5f);
}

// Volumes that reach far from their object's position (a long capsule, a scaled sphere, an
// offset centre) still meet a trigger several cells away.
TEST_F(PhysicsTest, FarReachingVolumesMeetDistantTriggers) {
    scene.physics().SetCellSize(4.0f);
    struct Case {
        const char* what;
        float height, radius, scale;
        Vec3 center;
    };
    // All three volumes end at x = 9.5, just past the trigger's near side at 9.6 - 0.2 = 9.4. The
    // first has half of 19; the second half of 4.75 * 4; the third is as long as it is wide, a
    // ball of radius 0.5 around x = 9.
    const Case cases[] = {
        {"long capsule", 19.0f, 0.5f, 1.0f, {}},
        {"scaled", 4.75f, 0.5f, 4.0f, {}},
        {"offset centre", 1.0f, 0.5f, 1.0f, {9.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        GameObject& solid = scene.CreateGameObject("solid");
        solid.transform().SetLocalScale(Vec3{c.scale});
        auto& capsule = solid.AddComponent<CapsuleCollider>();
        capsule.direction = 0;
        capsule.height = c.height;
        capsule.radius = c.radius;
        capsule.center = c.center;
        solid.AddComponent<Rigidbody>().isKinematic = true;
        // Two grid cells beyond the one the solid's position is in.
        GameObject& trigger = Sphere("trigger", {9.6f, 0.0f, 0.0f}, true, false, 0.2f);
        Step();
        EXPECT_EQ(Probe(trigger).entered, std::vector<std::string>{"solid"}) << c.what;
        // Every case uses the same spot, so both objects must be gone before the next one, or its
        // trigger would meet the old solid as well.
        scene.Destroy(solid);
        scene.Destroy(trigger);
        scene.Frame(kStep);
    }
}

TEST_F(PhysicsTest, CapsuleLiesAlongItsAxisAfterRotationAndScale) {
    // The capsule's ends are the centre -+ (rotation * axis) * half segment, for each axis.
    const Quat turn = glm::normalize(QuatFromEuler({30.0f, -50.0f, 70.0f}));
    const Vec3 scale{2.0f, 3.0f, 4.0f};
    struct Case {
        int direction;
        Vec3 axis;
        float axisScale, radiusScale;
    };
    // The length follows the scale of the capsule's own axis and the radius the larger of the
    // other two. With scale (2, 3, 4), a capsule along x gets length factor 2 and radius factor 4,
    // and one along z gets 4 and 3.
    const Case cases[] = {
        {0, {1, 0, 0}, 2.0f, 4.0f},
        {1, {0, 1, 0}, 3.0f, 4.0f},
        {2, {0, 0, 1}, 4.0f, 3.0f},
        {7, {0, 0, 1}, 4.0f, 3.0f},  // out of range: the nearest axis
    };
    for (const Case& c : cases) {
        GameObject& o = scene.CreateGameObject("capsule");
        o.transform().SetPosition({5, 1, -2});
        o.transform().SetRotation(turn);
        o.transform().SetLocalScale(scale);
        auto& capsule = o.AddComponent<CapsuleCollider>();
        capsule.direction = c.direction;
        capsule.radius = 0.25f;
        capsule.height = 3.0f;
        WorldShape s = capsule.worldShape();
        const float r = 0.25f * c.radiusScale;
        // Half the segment, turned into world space. For direction 0 the radius is 0.25 * 4 = 1,
        // so this is 3 * 2 / 2 - 1 = 2 along the turned x axis.
        const Vec3 along = turn * c.axis * (3.0f * c.axisScale * 0.5f - r);
        const Vec3 centre{5, 1, -2};
        EXPECT_NEAR(s.capsule.radius, r, 1e-5f) << c.direction;
        // The order of the ends is fixed too: a lies on the negative side of the axis and b on the
        // positive side.
        EXPECT_NEAR(glm::length(s.capsule.a - (centre - along)), 0.0f, 1e-4f) << c.direction;
        EXPECT_NEAR(glm::length(s.capsule.b - (centre + along)), 0.0f, 1e-4f) << c.direction;
        scene.Destroy(o);
    }
}

TEST_F(PhysicsTest, AColliderDoesNotInheritTheNextBodyInItsOldBodysPlace) {
    GameObject& bullet = Sphere("bullet", {0, 0, 0}, true, true);
    GameObject& marker = Sphere("marker", {0.5f, 0, 0}, false, false);
    scene.Destroy(*bullet.GetComponent<Rigidbody>());
    // The frame has to come between removing the old body and adding the next, since only a freed
    // record can be taken again.
    scene.Frame(0.0f);  // the body leaves, its record is free
    // This object has no collider, so it can cause a contact only if the bullet's collider still
    // points at the record it now occupies.
    GameObject& other = scene.CreateGameObject("other");
    other.transform().SetPosition({100, 0, 0});
    other.AddComponent<Rigidbody>().isKinematic = true;  // takes the freed record
    Step();
    EXPECT_TRUE(Probe(marker).entered.empty());  // neither side has a body now
    EXPECT_EQ(scene.physics().contactCount(), 0u);
    // Shows that the bullet's collider was merely without a body and picks up a new one at the
    // next step.
    bullet.AddComponent<Rigidbody>().isKinematic = true;
    Step();
    EXPECT_EQ(Probe(marker).entered, std::vector<std::string>{"bullet"});
}

TEST_F(PhysicsTest, RaycastFindsTheNearestLiveCollider) {
    // A trigger on purpose: rays hit triggers as well as solids. No step runs in this test, so
    // rays must find colliders as soon as they are created.
    GameObject& near = Sphere("near", {0, 0, 5}, true, false);
    Sphere("far", {0, 0, 10}, false, false);
    Sphere("aside", {3, 0, 2}, false, false);
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    auto hit = scene.physics().Raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, &near);
    // The distance is to the surface, 5 - 0.5, not to the centre.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-5f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-5f);
    near.SetActive(false);
    hit = scene.physics().Raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "far");
    // The far sphere begins at 9.5, beyond the limit of 5, and the near one is inactive, so there
    // is nothing to hit.
    EXPECT_FALSE(scene.physics().Raycast(ray, 5.0f));
}

TEST_F(PhysicsTest, TemplatesTakeNoPartUntilCopied) {
    GameObject& bullet = scene.CreateTemplate("bulletTemplate");
    bullet.AddComponent<SphereCollider>().isTrigger = true;
    bullet.AddComponent<Rigidbody>();
    bullet.AddComponent<ContactProbe>();
    GameObject& zombie = Sphere("zombie", {0, 0, 0}, false, false);
    // The template has a trigger and a body and was never moved away from the zombie, so only its
    // being a template keeps the two from touching.
    Step();
    EXPECT_TRUE(Probe(zombie).entered.empty());
    scene.Instantiate(bullet, {0.2f, 0, 0}, Quat(1, 0, 0, 0));
    Step();
    // The copy keeps the template's name, which is how it appears in the log.
    EXPECT_EQ(Probe(zombie).entered, std::vector<std::string>{"bulletTemplate"});
}

TEST_F(PhysicsTest, FixedStepsOfTheFrameRaiseContacts) {
    GameObject& bullet = Sphere("bullet", {-3, 0, 0}, true, false);
    auto& body = bullet.AddComponent<Rigidbody>();
    // The bullet's x after each step is -2, -1, 0, 1 and 2, so it overlaps the zombie midway.
    // Moved once by the whole frame it would go from -3 straight to 2 and miss. The contact is
    // unbroken while it lasts, so there is a single enter.
    body.velocity = {50, 0, 0};  // one unit per step
    GameObject& zombie = Sphere("zombie", {0, 0, 0}, false, false);
    scene.Frame(0.1f);  // five fixed steps: the bullet passes through the zombie
    EXPECT_EQ(Probe(zombie).entered, std::vector<std::string>{"bullet"});
}

}  // namespace
}  // namespace engine

TEST(PhysicsRaycastTest, IgnoredVolumesLetTheRayThrough) {
    engine::Scene scene;
    auto& near = scene.CreateGameObject("Near");
    auto& nearVolume = near.AddComponent<engine::SphereCollider>();
    nearVolume.isTrigger = true;
    nearVolume.ignoreRaycast = true;
    auto& far = scene.CreateGameObject("Far");
    far.transform().SetPosition({0.0f, 0.0f, 10.0f});
    far.AddComponent<engine::SphereCollider>();
    // Unlike in the fixture, play begins after the colliders were added, so rays must also find
    // those that were there beforehand.
    scene.BeginPlay();
    // Starts behind the near volume and points at both, so the near one would be hit first if it
    // were not ignored.
    const engine::Ray ray{{0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}};
    auto hit = scene.physics().Raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, &far);
    // A plain field write with no step after it, so the flag has to be read at the time of the
    // cast.
    nearVolume.ignoreRaycast = false;
    hit = scene.physics().Raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, &near);
}
