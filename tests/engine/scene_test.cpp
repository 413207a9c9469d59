// Scene: the frame's order, waking, removal, the tag index, copying trees, tear-down.
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "tests/engine/recorder.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Scene;
using engine::Vec3;
using enginetest::Recorder;

// Builds small scenes, runs them frame by frame and compares the results with exact expectations.
// In many tests the components write their callbacks to a shared journal, which is cleared after
// the set-up frames so that only the callbacks under test remain. The journal is declared before
// the scene, since tear-down still writes to it. Other tests check object counts, lookups and
// Refs, often once right after a change and again after a frame, because Destroy hides its target
// at once but finishes the removal later. The helper here picks out one label's entries and strips
// the label and dot.
std::vector<std::string> Only(const std::vector<std::string>& journal, const std::string& label) {
    std::vector<std::string> out;
    for (const auto& line : journal)
        if (line.rfind(label + ".", 0) == 0) out.push_back(line.substr(label.size() + 1));
    return out;
}

// A component whose Update runs a given action (to act on other objects mid-frame).
class Actor : public engine::ComponentOf<Actor> {
public:
    static constexpr std::string_view kTypeName = "Actor";
    void Update() override {
        // Calling an empty std::function throws, so a hook that was not set is skipped.
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        if (onLateUpdate) onLateUpdate(*this);
    }
    void Start() override {
        if (onStart) onStart(*this);
    }
    std::function<void(Actor&)> onUpdate;
    std::function<void(Actor&)> onLateUpdate;
    std::function<void(Actor&)> onStart;
};

// ---- the frame's order

class Staged : public engine::ComponentOf<Staged, Recorder> {
public:
    static constexpr std::string_view kTypeName = "Staged";
    using ComponentOf::ComponentOf;

    void Start() override {
        Recorder::Start();
        // Both follow-ups land in the next frame: the routine passes one frame, and the call below
        // is due 0.01 s later, within the next 0.02 s step.
        StartRoutine(Resumed());
        Invoke("Mark", 0.01f);
    }
    void LateUpdate() override {
        Recorder::LateUpdate();
        // Destroying from the second frame's LateUpdate lets the test see OnDestroy as the last
        // entry of that same frame.
        if (scene().time().frameCount() == 2) scene().Destroy(gameObject());
    }
    engine::Routine Resumed() {
        // Waits before noting anything, because the body starts running inside StartRoutine and
        // would otherwise write its entry during Start.
        co_await engine::NextFrame{};
        Note("Routine");
    }
};

TEST(SceneFrame, RunsTheStagesInOrder) {
    std::vector<std::string> journal;
    Scene scene;
    scene.CreateGameObject("a").AddComponent<Staged>(&journal, "a");
    scene.BeginPlay();
    scene.Frame(0.02f);
    // A component gets no FixedUpdate in the frame it starts in; the same 0.02 s delta does bring
    // one in the second frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.Start", "a.Update", "a.LateUpdate"}));

    journal.clear();
    // Posted work is held until the next Frame, where it runs after the fixed steps and before
    // Update.
    scene.completions().Post([&] { journal.push_back("completion"); });
    scene.Frame(0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.FixedUpdate", "completion", "a.Update", "a.Routine",
                                                 "a.Mark", "a.LateUpdate", "a.OnDestroy"}));
}

TEST(SceneFrame, FixedStepsFollowGameTimeAndAreCapped) {
    struct Case {
        float timeScale;
        float realDelta;
        int steps;
    };
    // One fixed step is 0.02 s of game time: 0.1 s holds 5, and 0.1 s at scale 0.2 holds 1. Five
    // seconds would hold 250 but stop at the cap of 50, and a scale of 0 gives none.
    for (Case c : {Case{1.0f, 0.1f, 5}, Case{0.2f, 0.1f, 1}, Case{1.0f, 5.0f, 50}, Case{0.0f, 1.0f, 0}}) {
        std::vector<std::string> journal;
        Scene scene;
        scene.CreateGameObject("a").AddComponent<Recorder>(&journal, "a");
        // The zero delta adds no game time that could carry over into the counted frame. Frame
        // needs no BeginPlay call before it.
        scene.Frame(0.0f);  // Start happens here
        journal.clear();
        scene.time().SetTimeScale(c.timeScale);
        scene.Frame(c.realDelta);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.FixedUpdate"), c.steps)
            << "scale " << c.timeScale << " delta " << c.realDelta;
    }
}

TEST(SceneFrame, StartRunsBeforeTheFirstUpdateEvenWhenAddedMidFrame) {
    std::vector<std::string> journal;
    Scene scene;
    auto& spawner = scene.CreateGameObject("spawner").AddComponent<Actor>();
    spawner.onUpdate = [&](Actor& self) {
        // The count reads 1 during the first frame, so just one object is spawned.
        if (self.scene().time().frameCount() == 1)
            self.scene().CreateGameObject("late").AddComponent<Recorder>(&journal, "late");
    };
    scene.BeginPlay();
    scene.Frame(0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"late.Awake"}));  // woken at once, started next frame
    scene.Frame(0.02f);
    // The journal was not cleared, so the list still opens with the Awake from the first frame.
    EXPECT_EQ(Only(journal, "late"), (std::vector<std::string>{"Awake", "Start", "Update", "LateUpdate"}));
}

TEST(SceneFrame, InactiveOrDisabledComponentsWaitForStart) {
    std::vector<std::string> journal;
    Scene scene;
    GameObject& hidden = scene.CreateGameObject("hidden");
    hidden.SetActive(false);
    hidden.AddComponent<Recorder>(&journal, "h");
    auto& off = scene.CreateGameObject("off").AddComponent<Recorder>(&journal, "o");
    off.SetEnabled(false);
    scene.BeginPlay();
    scene.Frame(0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"o.Awake"}));  // Awake needs the object active only

    journal.clear();
    // Activation brings the Awake that `hidden` has not had yet. `off` was woken at BeginPlay, so
    // enabling it adds only Start and what follows.
    hidden.SetActive(true);
    off.SetEnabled(true);
    scene.Frame(0.02f);
    EXPECT_EQ(Only(journal, "h"), (std::vector<std::string>{"Awake", "Start", "Update", "LateUpdate"}));
    EXPECT_EQ(Only(journal, "o"), (std::vector<std::string>{"Start", "Update", "LateUpdate"}));
}

// ---- removal

TEST(SceneRemoval, DestroyDuringAnotherUpdateStopsTheVictimAtOnce) {
    // Both creation orders matter: a victim made first has already had its Update when the killer
    // acts, while one made second must lose the Update still ahead of it.
    for (bool killerFirst : {true, false}) {
        std::vector<std::string> journal;
        Scene scene;
        GameObject* victim = nullptr;
        GameObject* killer = nullptr;
        auto makeVictim = [&] {
            victim = &scene.CreateGameObject("victim");
            victim->SetTag("Enemy");
            victim->AddComponent<Recorder>(&journal, "v");
        };
        auto makeKiller = [&] {
            killer = &scene.CreateGameObject("killer");
            // Captures by reference: when the killer is made first, `victim` is still null here
            // and gets its value before the action runs.
            killer->AddComponent<Actor>().onUpdate = [&](Actor& self) {
                if (self.scene().time().frameCount() != 2) return;
                // Taken before Destroy, so the note below shows whether an existing Ref empties at
                // once.
                Ref<GameObject> ref(victim);
                self.scene().Destroy(*victim);
                journal.push_back(ref ? "ref alive" : "ref gone");
                journal.push_back("found " +
                                  std::to_string(self.scene().FindGameObjectsWithTag("Enemy").size()));
            };
        };
        if (killerFirst) {
            makeKiller();
            makeVictim();
        } else {
            makeVictim();
            makeKiller();
        }
        scene.Frame(0.001f);  // short frames: no fixed step
        journal.clear();
        scene.Frame(0.001f);
        // OnDestroy comes after the action's own notes, which shows that it is deferred to later
        // in the frame and not called inside Destroy.
        std::vector<std::string> expected = {"ref gone", "found 0", "v.OnDestroy"};
        if (!killerFirst) expected.insert(expected.begin(), "v.Update");
        EXPECT_EQ(journal, expected) << (killerFirst ? "killer first" : "victim first");
        EXPECT_EQ(scene.objectCount(), 1u);
    }
}

TEST(SceneRemoval, DelayedDestroyFallsDueOnGameTime) {
    std::vector<std::string> journal;
    Scene scene;
    GameObject& parent = scene.CreateGameObject("parent");
    GameObject& child = scene.CreateGameObject("child", &parent);
    auto& recorder = child.AddComponent<Recorder>(&journal, "c");
    Ref<GameObject> childRef(&child);
    Ref<Recorder> recorderRef(&recorder);
    scene.BeginPlay();
    scene.time().SetTimeScale(0.5f);
    scene.Destroy(parent, 1.0f);  // one game second: two real seconds
    // 19 frames make 1.9 s real and 0.95 s game, just short of the due time.
    for (int i = 0; i < 19; ++i) scene.Frame(0.1f);
    EXPECT_TRUE(childRef);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c.OnDestroy"), 0);
    // The 20th frame reaches one game second; the 21st leaves room for rounding.
    scene.Frame(0.1f);
    scene.Frame(0.1f);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c.OnDestroy"), 1);
    EXPECT_EQ(scene.objectCount(), 0u);
    EXPECT_TRUE(scene.roots().empty());
}

TEST(SceneRemoval, RefsToTheTreeReportGoneAndStayGoneAfterSlotsAreReused) {
    Scene scene;
    GameObject& parent = scene.CreateGameObject("parent");
    GameObject& child = scene.CreateGameObject("child", &parent);
    GameObject& grandchild = scene.CreateGameObject("grandchild", &child);
    auto& recorder = grandchild.AddComponent<Recorder>();
    Ref<GameObject> refs[] = {&parent, &child, &grandchild};
    Ref<Recorder> componentRef(&recorder);
    // Takes the middle of the chain, so the grandchild and its component go too while the parent
    // stays.
    scene.Destroy(child);
    EXPECT_TRUE(refs[0]);
    EXPECT_FALSE(refs[1]);
    EXPECT_FALSE(refs[2]);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(scene.Find("parent/child"), nullptr);
    EXPECT_EQ(parent.transform().childCount(), 1u);  // kept in the list until the removal stage
    scene.Frame(0.02f);
    EXPECT_EQ(parent.transform().childCount(), 0u);
    // New objects may take over the freed slots; an old Ref must not come to point at a new
    // occupant.
    for (int i = 0; i < 10; ++i) scene.CreateGameObject("new").AddComponent<Recorder>();
    EXPECT_FALSE(refs[1]);
    EXPECT_FALSE(refs[2]);
    EXPECT_FALSE(componentRef);
}

TEST(SceneRemoval, DestroyingAComponentLeavesTheObject) {
    std::vector<std::string> journal;
    Scene scene;
    GameObject& object = scene.CreateGameObject("o");
    auto& recorder = object.AddComponent<Recorder>(&journal, "r");
    scene.Frame(0.02f);
    journal.clear();
    scene.Destroy(recorder);
    // Lookup stops finding the component at once, although its OnDestroy arrives only in the next
    // frame.
    EXPECT_EQ(object.GetComponent<Recorder>(), nullptr);
    scene.Frame(0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.OnDestroy"}));
    // The object still has its transform, which this count leaves out.
    EXPECT_EQ(object.componentCount(), 0u);
    EXPECT_TRUE(object.alive());
}

TEST(SceneRemoval, RootsKeepTheirOrderWhenManyGoAtOnce) {
    // Enough roots that a filter on their addresses meets look-alikes among the survivors.
    Scene scene;
    std::vector<GameObject*> roots;
    for (int i = 0; i < 600; ++i) roots.push_back(&scene.CreateGameObject("r" + std::to_string(i)));
    GameObject& nested = scene.CreateGameObject("nested", roots[1]);
    scene.CreateGameObject("leaf", &nested);
    std::vector<GameObject*> expected;
    for (int i = 0; i < 600; ++i) {
        // Removes 86 + 55 - 7 = 134 of the 600 roots (7 indices meet both conditions) and leaves
        // 466. Index 1 must survive, since the nested tree hangs from it.
        if (i % 7 == 3 || i % 11 == 0)
            scene.Destroy(*roots[i]);
        else
            expected.push_back(roots[i]);
    }
    scene.Destroy(nested);  // a tree that is no root: the roots stay as they are
    scene.Frame(0.02f);
    EXPECT_EQ(scene.roots(), expected);
    EXPECT_EQ(roots[1]->transform().childCount(), 0u);
    // Equal only if the nested object and its leaf are gone as well as the chosen roots.
    EXPECT_EQ(scene.objectCount(), expected.size());
}

TEST(SceneFrame, UpdatesKeepTheOrderComponentsStartedInWhenOthersGo) {
    std::vector<std::string> journal;  // outlives the scene, which notes the tear-down in it
    Scene scene;
    std::vector<GameObject*> objects;
    for (const char* label : {"a", "b", "c", "d", "e"}) {
        GameObject& o = scene.CreateGameObject(label);
        o.AddComponent<Recorder>(&journal, label);
        objects.push_back(&o);
    }
    scene.Frame(0.02f);
    scene.Destroy(*objects[1]);
    // Removes just the component, so the order is tested against both kinds of removal.
    scene.Destroy(*objects[3]->GetComponent<Recorder>());
    scene.Frame(0.02f);
    // Has not started yet, so it joins the update order at the end, behind the survivors.
    scene.CreateGameObject("f").AddComponent<Recorder>(&journal, "f");
    journal.clear();
    scene.Frame(0.02f);
    std::vector<std::string> updates;
    // The dot in the suffix counts: `a.LateUpdate` also ends in `Update`, but its last seven
    // characters are `eUpdate`.
    for (const auto& line : journal)
        if (line.size() > 7 && line.substr(line.size() - 7) == ".Update") updates.push_back(line);
    EXPECT_EQ(updates, (std::vector<std::string>{"a.Update", "c.Update", "e.Update", "f.Update"}));
}

// ---- tags and finding

TEST(SceneFind, TagIndexFollowsTagsActivityAndTemplates) {
    Scene scene;
    GameObject& group = scene.CreateGameObject("group");
    GameObject& a = scene.CreateGameObject("a", &group);
    GameObject& b = scene.CreateGameObject("b");
    GameObject& tmpl = scene.CreateTemplate("zombie");
    GameObject& tmplChild = scene.CreateGameObject("mesh", &tmpl);
    for (GameObject* o : {&a, &b, &tmpl, &tmplChild}) o->SetTag("Enemy");
    auto count = [&] { return scene.FindGameObjectsWithTag("Enemy").size(); };
    EXPECT_EQ(count(), 2u);
    // `a` keeps its own active flag but is hidden through its parent, which leaves only `b`.
    group.SetActive(false);
    EXPECT_EQ(count(), 1u);
    group.SetActive(true);
    EXPECT_EQ(count(), 2u);
    b.SetTag("Untagged");
    EXPECT_EQ(scene.FindGameObjectsWithTag("Enemy"), std::vector<GameObject*>{&a});
    EXPECT_EQ(scene.FindWithTag("Nothing"), nullptr);
    a.transform().SetParent(&tmpl.transform());  // a moved into a template is not found... until moved out
    a.transform().SetParent(nullptr);
    EXPECT_EQ(count(), 1u);
}

// The shared copy of a tag answers for exactly the objects that carry the tag: set, copied,
// changed, default, a tag never asked for before.
TEST(SceneFind, SharedTagMatchesExactlyTheObjectsWithTheTag) {
    Scene scene;
    GameObject& original = scene.CreateTemplate("zombie");
    original.SetTag("Enemy");
    GameObject& copy = scene.Instantiate(original);
    GameObject& plain = scene.CreateGameObject("plain");
    GameObject& renamed = scene.Instantiate(original);
    renamed.SetTag(std::string("dead"));
    // The name is put together at run time, so a match cannot come from two equal literals sharing
    // storage.
    const std::string& enemy = GameObject::SharedTagName(std::string("En") + "emy");
    // `enemy` is still used after this call, so references from SharedTagName have to stay valid
    // when further names are added.
    const std::string& untagged = GameObject::SharedTagName(GameObject::kUntagged);
    struct Case {
        const GameObject* object;
        bool enemy, untagged;
    };
    for (const Case& c : {Case{&original, true, false}, Case{&copy, true, false}, Case{&plain, false, true},
                          Case{&renamed, false, false}}) {
        EXPECT_EQ(c.object->HasSharedTag(enemy), c.enemy) << c.object->tag();
        EXPECT_EQ(c.object->HasSharedTag(untagged), c.untagged) << c.object->tag();
        EXPECT_EQ(c.object->HasSharedTag(enemy), c.object->CompareTag("Enemy"));
    }
    // The trailing space makes this a different tag: names must match in full.
    EXPECT_FALSE(copy.HasSharedTag(GameObject::SharedTagName("Enemy ")));
}

// The nearest tagged object by the plain rule: smallest squared distance, the first in the tag
// list on a tie.
GameObject* ScanForNearest(const Scene& scene, std::string_view tag, Vec3 origin) {
    GameObject* nearest = nullptr;
    float nearestSq = 0.0f;
    for (GameObject* candidate : scene.FindGameObjectsWithTag(tag)) {
        const Vec3 d = candidate->transform().position() - origin;
        const float distanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
        // The strict comparison keeps the earlier object on a tie. The null check lets the first
        // candidate in even when its squared distance has overflowed to infinity.
        if (nearest == nullptr || distanceSq < nearestSq) {
            nearest = candidate;
            nearestSq = distanceSq;
        }
    }
    return nearest;
}

TEST(SceneFind, NearestWithTagAgreesWithAScanThroughMovesParentsTagsAndRemovals) {
    // Positions on a coarse grid, so ties are common; every way an object's place, tag, parent
    // or life can change is mixed in, and every answer is checked against the plain scan.
    Scene scene;
    std::vector<Ref<GameObject>> objects;
    // The fixed seed makes each run repeat the same steps, so a failing step number can be
    // reproduced.
    unsigned state = 12345;
    auto next = [&](unsigned bound) {
        state = state * 1103515245u + 12345u;
        // Uses the upper bits, because the low bits of this kind of generator repeat after short
        // cycles.
        return (state >> 16) % bound;
    };
    auto gridPoint = [&] {
        // Whole numbers from -2 to 2 on two axes give 25 points for the 100 objects first tagged
        // Enemy, so many share a distance. Braces evaluate left to right, which keeps the order of
        // the draws fixed.
        return Vec3{static_cast<float>(next(5)) - 2.0f, 0.0f, static_cast<float>(next(5)) - 2.0f};
    };
    auto pick = [&]() -> GameObject* {
        // The list keeps the Refs of destroyed objects, which answer null, so a few draws are
        // tried before giving up on this step.
        for (int tries = 0; tries < 8; ++tries)
            if (GameObject* o = objects[next(static_cast<unsigned>(objects.size()))].Get()) return o;
        return nullptr;
    };
    for (int i = 0; i < 150; ++i) {  // enough for the grid behind the search to be used
        GameObject& o = scene.CreateGameObject("o" + std::to_string(i));
        o.SetTag(i % 3 == 0 ? "Untagged" : "Enemy");
        o.transform().SetLocalPosition(gridPoint());
        objects.emplace_back(&o);
    }
    for (int step = 0; step < 3000; ++step) {
        GameObject* o = pick();
        if (o == nullptr) continue;
        // Only a draw of 9 reaches the default, so frames are rare and searches often run while
        // destroyed objects still await removal.
        switch (next(10)) {
            case 0:
                o->transform().SetPosition(gridPoint());
                break;
            case 1:
                o->transform().SetLocalPosition(gridPoint());
                break;
            case 2:
                o->transform().Translate({1.0f, 0.0f, 0.0f}, engine::Space::World);
                break;
            case 3: {
                GameObject* parent = next(4) != 0 ? nullptr : pick();  // mostly roots: the grid serves them
                o->transform().SetParent(parent != nullptr ? &parent->transform() : nullptr, next(2) == 0);
                break;
            }
            case 4:
                o->SetTag(next(2) == 0 ? "Enemy" : "dead");
                break;
            case 5:
                o->SetActive(!o->activeSelf());
                break;
            case 6:
                scene.Destroy(*o);
                break;
            case 8:
                // At 1e30 the squared distance overflows float to infinity, so the search must
                // still answer as the scan does. The other choice, z = 5, lies just outside the
                // range of the search origins.
                o->transform().SetPosition({next(2) == 0 ? 1e30f : 0.0f, 0.0f, 5.0f});
                break;
            case 7:
                // Children of `o` are copied too but are not added to the list; they still take
                // part in the searches.
                objects.emplace_back(&scene.Instantiate(*o, gridPoint(), Quat{1.0f, 0.0f, 0.0f, 0.0f}));
                break;
            default:
                scene.Frame(0.02f);
                break;  // removals fall due
        }
        for (int search = 0; search < 3; ++search) {  // later searches after a change use the grid
            const Vec3 origin = gridPoint();
            // Compares the objects themselves, not their distances, so ties must be broken the
            // same way. Two null answers also agree.
            ASSERT_EQ(scene.FindNearestWithTag("Enemy", origin), ScanForNearest(scene, "Enemy", origin))
                << "step " << step << ", search " << search;
        }
    }
    EXPECT_EQ(scene.FindNearestWithTag("Nothing", Vec3{0.0f}), nullptr);
}

TEST(SceneFind, FindByPathSeesInactiveButNotTemplates) {
    Scene scene;
    GameObject& canvas = scene.CreateGameObject("Canvas");
    GameObject& upgrades = scene.CreateGameObject("Upgrades", &canvas);
    GameObject& button = scene.CreateGameObject("DamageButton", &upgrades);
    upgrades.SetActive(false);
    scene.CreateTemplate("Zombie");
    struct Case {
        const char* path;
        GameObject* expected;
    };
    // A path starts at a root: the leading slash changes nothing, and `Upgrades` alone fails
    // because it is a child of `Canvas`. The button is found although its parent is inactive.
    for (Case c : {Case{"Canvas/Upgrades/DamageButton", &button}, Case{"/Canvas", &canvas},
                   Case{"Canvas/Upgrades/Missing", nullptr}, Case{"Zombie", nullptr}, Case{"", nullptr},
                   Case{"Upgrades", nullptr}})
        EXPECT_EQ(scene.Find(c.path), c.expected) << c.path;
}

// ---- copying trees

class Zombie : public engine::ComponentOf<Zombie> {
public:
    static constexpr std::string_view kTypeName = "Zombie";
    void Awake() override { ++awakes; }
    void Update() override { ++updates; }
    int health = 0;
    int awakes = 0;
    int updates = 0;
    Ref<GameObject> mesh;    // inside the tree
    Ref<GameObject> target;  // outside the tree
    Ref<Zombie> self;        // its own component
    // Remapping has to reach Refs inside a container as well as plain members.
    std::vector<Ref<GameObject>> parts;
};

TEST(SceneInstantiate, CopiesTheTreeFieldsAndRemapsRefsInside) {
    Scene scene;
    GameObject& player = scene.CreateGameObject("player");
    GameObject& tmpl = scene.CreateTemplate("zombie");
    tmpl.SetTag("Enemy");
    GameObject& mesh = scene.CreateGameObject("mesh", &tmpl);
    mesh.SetActive(false);
    mesh.transform().SetLocalPosition(Vec3{0.0f, 1.0f, 0.0f});
    auto& z = tmpl.AddComponent<Zombie>();
    z.health = 30;
    z.mesh = &mesh;
    z.target = &player;
    z.self = &z;
    z.parts = {&mesh, &player};
    scene.BeginPlay();

    GameObject& copy = scene.Instantiate(tmpl, Vec3{5.0f, 0.0f, 2.0f}, Quat{1.0f, 0.0f, 0.0f, 0.0f});
    auto* cz = copy.GetComponent<Zombie>();
    // Stops the test here if the component is missing, since the checks below dereference it.
    ASSERT_NE(cz, nullptr);
    ASSERT_EQ(copy.transform().childCount(), 1u);
    GameObject& copyMesh = copy.transform().GetChild(0)->gameObject();
    EXPECT_NE(&copyMesh, &mesh);
    EXPECT_EQ(copyMesh.name(), "mesh");
    EXPECT_FALSE(copyMesh.activeSelf());
    EXPECT_FALSE(copy.isTemplate());
    EXPECT_EQ(copy.tag(), "Enemy");
    EXPECT_EQ(cz->health, 30);
    EXPECT_EQ(cz->mesh.Get(), &copyMesh);
    EXPECT_EQ(cz->target.Get(), &player);
    EXPECT_EQ(cz->self.Get(), cz);
    EXPECT_EQ(cz->parts[0].Get(), &copyMesh);
    EXPECT_EQ(cz->parts[1].Get(), &player);
    EXPECT_EQ(cz->awakes, 1);  // woken inside Instantiate
    EXPECT_EQ(copy.transform().position(), (Vec3{5.0f, 0.0f, 2.0f}));
    // (5, 0, 2) plus the mesh's local (0, 1, 0), with no turn: the Quat passed above is the
    // identity, its w part first.
    EXPECT_EQ(copyMesh.transform().position(), (Vec3{5.0f, 1.0f, 2.0f}));
    // The template carries the same tag but stays out of the index.
    EXPECT_EQ(scene.FindGameObjectsWithTag("Enemy"), std::vector<GameObject*>{&copy});

    cz->health = 5;
    for (int i = 0; i < 3; ++i) scene.Frame(0.02f);
    EXPECT_EQ(z.health, 30);
    EXPECT_EQ(z.awakes, 0);
    EXPECT_EQ(z.updates, 0);
    // One update for each of the three frames, the first included, since the copy was woken before
    // them.
    EXPECT_EQ(cz->updates, 3);
    EXPECT_EQ(z.mesh.Get(), &mesh);  // the template's own Refs are untouched
}

TEST(SceneInstantiate, CopiesMadeBeforePlayWakeWithTheScene) {
    Scene scene;
    GameObject& tmpl = scene.CreateTemplate("zombie");
    tmpl.AddComponent<Zombie>();
    GameObject& parent = scene.CreateGameObject("spawn");
    GameObject& copy = scene.Instantiate(tmpl, &parent);
    // Play has not begun, so Instantiate leaves the copy asleep; BeginPlay wakes it later, once.
    EXPECT_EQ(copy.GetComponent<Zombie>()->awakes, 0);
    EXPECT_EQ(&copy.transform().parent()->gameObject(), &parent);
    scene.BeginPlay();
    EXPECT_EQ(copy.GetComponent<Zombie>()->awakes, 1);
}

TEST(SceneInstantiate, FromAComponentAnswersTheCopysComponent) {
    Scene scene;
    GameObject& tmpl = scene.CreateTemplate("bullet");
    // Added first so that the Zombie is not the object's first component; the call must answer the
    // counterpart of the one passed in.
    tmpl.AddComponent<Recorder>();
    auto& z = tmpl.AddComponent<Zombie>();
    z.health = 9;
    scene.CreateGameObject("tip", &tmpl).AddComponent<Zombie>();
    Zombie& copy = scene.Instantiate(z, Vec3{1.0f, 2.0f, 3.0f}, Quat{1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_NE(&copy, &z);
    EXPECT_EQ(copy.health, 9);
    EXPECT_FALSE(copy.gameObject().isTemplate());
    EXPECT_EQ(copy.gameObject().GetComponentsInChildren<Zombie>().size(), 2u);
    // The child's Zombie keeps its own 0, so the 9 above shows that the answer came from the root
    // of the copy.
    EXPECT_EQ(copy.transform().Find("tip")->gameObject().GetComponent<Zombie>()->health, 0);
}

// ---- services, application events, tear-down

class Singleton : public engine::ComponentOf<Singleton> {
public:
    static constexpr std::string_view kTypeName = "Singleton";
    static inline Singleton* instance = nullptr;
    static inline int destroyCalls = 0;
    void Awake() override { instance = this; }
    void OnDestroy() override {
        ++destroyCalls;
        // Clears the pointer only if it still names this object, so a later instance that took
        // over is kept.
        if (instance == this) instance = nullptr;
    }
};

TEST(SceneTearDown, ClearsSingletonInstancesAndSkipsUnwokenComponents) {
    // Statics outlive a scene, so the count is reset before use.
    Singleton::destroyCalls = 0;
    {
        Scene scene;
        scene.CreateGameObject("manager").AddComponent<Singleton>();
        scene.CreateTemplate("tmpl").AddComponent<Singleton>();
        scene.BeginPlay();
        ASSERT_NE(Singleton::instance, nullptr);
        scene.Frame(0.02f);
    }
    EXPECT_EQ(Singleton::instance, nullptr);
    // One call and not two: the template's component was never woken, so tear-down does not send
    // it OnDestroy.
    EXPECT_EQ(Singleton::destroyCalls, 1);
}

TEST(SceneEvents, QuitTellsEveryLiveComponentOnceAndTapReachesTheObject) {
    std::vector<std::string> journal;
    Scene scene;
    GameObject& a = scene.CreateGameObject("a");
    a.AddComponent<Recorder>(&journal, "a");
    scene.CreateGameObject("b").AddComponent<Recorder>(&journal, "b");
    scene.BeginPlay();
    journal.clear();
    scene.Tap(a);
    scene.Quit();
    scene.Quit();
    EXPECT_TRUE(scene.quitRequested());
    // `b` gets no tap, and the second Quit adds nothing. No frame has run, so being woken is
    // enough to receive these events.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.OnTap", "a.OnApplicationQuit", "b.OnApplicationQuit"}));
}

TEST(SceneServices, AreFoundByType) {
    struct Clock {
        int now = 7;
    };
    struct Other {};
    // Declared before the scene so that it outlives it; the scene hands back this same address,
    // not a copy.
    Clock clock;
    Scene scene;
    scene.SetService(&clock);
    EXPECT_EQ(scene.GetService<Clock>(), &clock);
    EXPECT_EQ(scene.GetService<Other>(), nullptr);
}

}  // namespace
