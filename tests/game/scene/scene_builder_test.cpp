// End-to-end tests of the built scene on a headless session with in-memory services: signing in,
// zombies appearing and paying, and the road and buildings recycling as the car drives.
#include "game/scene/scene_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/transform.h"
#include "engine/widgets.h"
#include "game/account/firebase_login.h"
#include "game/data/data_manager.h"
#include "game/run/random.h"
#include "game/run/road_manager.h"
#include "game/scene/game_session.h"
#include "game/scene/run_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class PlayTest : public testing::Test {
protected:
    static std::unique_ptr<game::GameSession> StartSession() {
        game::Random::Seed(7);
        std::string error;
        auto session = game::GameSession::Create(game::SessionOptions{}, error);
        EXPECT_NE(session, nullptr) << error;
        return session;
    }

    // Advances `seconds` of frames; `each` runs after every frame.
    template <class Each>
    static void Advance(game::GameSession& session, float seconds, float frame, Each each) {
        for (float t = 0.0f; t < seconds; t += frame) {
            session.Frame(frame);
            each();
        }
    }
    static void Advance(game::GameSession& session, float seconds, float frame = kFrame) {
        Advance(session, seconds, frame, [] {});
    }

    // Plays as a guest: the sign-in button, then frames until the record is in place (null if
    // it never comes; the log tells why).
    static game::SaveData* SignInAsGuest(game::GameSession& session) {
        engine::CaptureSink log;
        Advance(session, 0.1f);  // the sign-in component starts and checks the platform
        engine::GameObject* button = session.scene().Find("Canvas/SignIn/Anonymous");
        EXPECT_NE(button, nullptr);
        if (button != nullptr) {
            EXPECT_TRUE(button->GetComponent<engine::Button>()->Click());
        }
        for (int frame = 0; frame < 600 && !GateOpen(); ++frame) session.Frame(kFrame);
        if (GateOpen()) return game::DataManager::instance->playerData.get();
        std::string lines;
        for (const auto& line : log.lines()) lines += line.text + "\n";
        ADD_FAILURE() << "the start gate stayed shut; log:\n" << lines;
        return nullptr;
    }

    static bool GateOpen() {
        return game::FirebaseLogin::instance != nullptr && game::FirebaseLogin::instance->onaylandi &&
               game::DataManager::instance != nullptr && game::DataManager::instance->playerData != nullptr;
    }

    // Coins earned over 10 s after sign-in, with the tutorial finished or not; the most zombies
    // seen on the road at once and the kills counted.
    struct Run {
        float coinsEarned = 0.0f;
        float kills = 0.0f;
        std::size_t mostEnemies = 0;
    };
    static Run PlayTenSeconds(float rehber) {
        Run run;
        auto session = StartSession();
        if (session == nullptr) return run;
        game::SaveData* signedIn = SignInAsGuest(*session);
        if (signedIn == nullptr) return run;
        game::SaveData& record = *signedIn;
        record.rehber = rehber;
        const float coins = record.Coin;
        const float kills = record.mission_defeat_enemies_current;
        Advance(*session, 10.0f, kFrame, [&] {
            run.mostEnemies =
                std::max(run.mostEnemies, session->scene().FindGameObjectsWithTag("Enemy").size());
        });
        run.coinsEarned = record.Coin - coins;
        run.kills = record.mission_defeat_enemies_current - kills;
        return run;
    }
};

// Every binding of every button, slider and input field of the built scene (templates too)
// names an operation registered for its target's type, with the arguments it takes: a
// mistyped name or a missing registration would only be a warning when the player taps it.
TEST_F(PlayTest, EveryWidgetBindingResolvesToARegisteredOperation) {
    auto session = StartSession();
    ASSERT_NE(session, nullptr);
    const engine::OperationRegistry& registry = engine::OperationRegistry::Instance();
    int checked = 0;
    // `passed`: the arguments the event itself appends (a slider's value, a field's text).
    auto check = [&](const engine::GameObject& object, const std::vector<engine::Binding>& bindings,
                     std::size_t passed) {
        for (const engine::Binding& binding : bindings) {
            const std::string where = object.name() + " -> " + binding.operation;
            ++checked;
            const engine::Component* target = binding.target.Get();
            if (target == nullptr) {
                ADD_FAILURE() << where << ": no target";
                continue;
            }
            std::size_t arguments = 0;
            bool found = false;
            for (const engine::OperationInfo& op : registry.Operations(target->TypeName())) {
                if (op.name != binding.operation) continue;
                found = true;
                arguments = op.argumentTypes.size();
                break;
            }
            EXPECT_TRUE(found) << where << " is not an operation of " << target->TypeName();
            if (found) {
                EXPECT_EQ(arguments, binding.args.size() + passed) << where << " on " << target->TypeName();
            }
        }
    };
    std::vector<const engine::GameObject*> pending;
    for (const engine::GameObject* root : session->scene().roots()) pending.push_back(root);
    for (const engine::GameObject* root : session->scene().templates()) pending.push_back(root);
    while (!pending.empty()) {
        const engine::GameObject& object = *pending.back();
        pending.pop_back();
        for (const engine::Button* button : object.GetComponents<engine::Button>())
            check(object, button->onClick.bindings(), 0);
        for (const engine::Slider* slider : object.GetComponents<engine::Slider>())
            check(object, slider->onValueChanged.bindings(), 1);
        for (const engine::InputField* field : object.GetComponents<engine::InputField>()) {
            check(object, field->onValueChanged.bindings(), 1);
            check(object, field->onEndEdit.bindings(), 1);
        }
        for (const engine::Transform* child : object.transform().children())
            pending.push_back(&child->gameObject());
    }
    EXPECT_GT(checked, 0);
}

TEST_F(PlayTest, SignedInWithTheTutorialDoneZombiesComeAndKillsPay) {
    const Run idle = PlayTenSeconds(0.0f);
    const Run playing = PlayTenSeconds(5.0f);
    EXPECT_EQ(idle.mostEnemies, 0u);  // no spawns before the tutorial ends
    EXPECT_EQ(idle.kills, 0.0f);
    EXPECT_GT(playing.mostEnemies, 0u);
    EXPECT_GT(playing.kills, 0.0f);
    EXPECT_GT(playing.coinsEarned, idle.coinsEarned);  // kills pay on top of the income
}

TEST_F(PlayTest, RoadAndBuildingsKeepRecyclingAsTheCarDrives) {
    auto session = StartSession();
    ASSERT_NE(session, nullptr);
    engine::Scene& scene = session->scene();
    engine::GameObject* car = scene.Find("Car");
    ASSERT_NE(car, nullptr);
    const float start = car->transform().position().z;
    Advance(*session, 200.0f, 1.0f / 30.0f);
    const float z = car->transform().position().z;
    EXPECT_NEAR(z - start, 1000.0f, 5.0f);  // 5 units a second

    // Road: still four segments end to end, one under the car and at least one ahead.
    std::vector<float> road;
    for (int k = 0; k < 4; ++k)
        road.push_back(scene.Find("Road/Segment" + std::to_string(k))->transform().position().z);
    std::sort(road.begin(), road.end());
    const float length = game::RoadSegmentLength();
    for (std::size_t i = 1; i < road.size(); ++i) EXPECT_NEAR(road[i] - road[i - 1], length, 1e-2f);
    EXPECT_TRUE(
        std::any_of(road.begin(), road.end(), [&](float s) { return std::abs(s - z) <= length * 0.5f; }))
        << "car at " << z << ", segments from " << road.front();
    EXPECT_GT(road.back(), z + length * 0.5f);

    // Buildings: three groups end to end, the last one ahead of the car.
    std::vector<float> groups;
    for (int k = 0; k < 3; ++k)
        groups.push_back(scene.Find("Buildings/Group" + std::to_string(k))->transform().position().z);
    std::sort(groups.begin(), groups.end());
    for (std::size_t i = 1; i < groups.size(); ++i)
        EXPECT_NEAR(groups[i] - groups[i - 1], game::BuildingGroupLength(), 1e-2f);
    EXPECT_GT(groups.back(), z);
    EXPECT_LT(groups.front(), z + 1.0f);
}

}  // namespace
