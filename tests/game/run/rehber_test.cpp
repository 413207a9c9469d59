// Guided tour: what Kontrol shows by the record, typing letter by letter in game time, the
// per-step reveals and highlights, the meteor's slow motion and the finish.
#include "game/run/rehber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "game/run/hint_manager.h"
#include "game/scene/tutorial_screen.h"
#include "game/scoped_instance.h"

namespace game {
namespace {

// These sizes fix the length of the strings that Shown returns, so changing one means changing
// each expected string of zeros and ones below.
constexpr int kParts = 10;
constexpr int kHighlights = 7;

// A tour over stand-in interface parts, wired by the tutorial builder.
class TourTest : public ::testing::Test {
protected:
    // The scene is filled but not started here, so a test can still change the record, the texts
    // or the delay before calling Begin.
    TourTest() {
        data.playerData = std::make_unique<SaveData>(NewPlayerSaveData());
        canvas = &scene.CreateGameObject("Canvas");
        TutorialParts parts;
        for (int i = 0; i < kParts; ++i)
            parts.revealed.push_back(&scene.CreateGameObject("Part" + std::to_string(i), canvas));
        for (int i = 0; i < kHighlights; ++i)
            parts.highlighted.push_back(&scene.CreateGameObject("Button" + std::to_string(i), canvas));
        parts.nameEntry = &scene.CreateGameObject("NameEntry", canvas);
        auto& managers = scene.CreateGameObject("Managers");
        rehber = &managers.AddComponent<Rehber>();
        hints = &managers.AddComponent<Hint_Manager>();
        TutorialContent content;
        for (int i = 0; i < 10; ++i) content.steps.push_back("Step" + std::to_string(i));
        content.hints = {"hint"};
        BuildTutorialInterface(scene, *canvas, *rehber, *hints, content, parts);
    }

    // The zero-length frame lets the components start without using up game time, so the delays
    // measured afterwards begin at 0.
    void Begin() {
        scene.BeginPlay();
        scene.Frame(0.0f);
    }
    // The half-frame margin absorbs rounding in the summed time: 0.25 s at 0.05 s gives five
    // frames, never a sixth. Seconds here are frame time before scaling, so at a time scale of 0.2
    // ten seconds pass only two of game time.
    void Run(float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds - dt * 0.5f; t += dt) scene.Frame(dt);
    }
    // Frames until the current step is typed.
    void FinishTyping() {
        // The cap turns typing that never ends into a failure instead of a hang. A failed ASSERT
        // leaves this helper only, and the calling test goes on.
        for (int i = 0; i < 1000 && rehber->typing(); ++i) scene.Frame(0.05f);
        ASSERT_FALSE(rehber->typing());
    }
    engine::GameObject& Panel() const { return *rehber->rehberobjeler[0]; }
    std::string Typed() const { return rehber->rehber_text->text; }
    bool NextShown() const { return rehber->nextbutton->activeSelf(); }
    // "1" for every shown entry, "0" for every hidden one.
    static std::string Shown(const std::vector<engine::Ref<engine::GameObject>>& list) {
        std::string shown;
        for (const auto& object : list) shown += object->activeSelf() ? '1' : '0';
        return shown;
    }
    // Counts how often typing really began, since a start that is ignored while a step is being
    // typed leaves no log line.
    int TypingLogs() const {
        int count = 0;
        for (const auto& line : log.lines()) count += line.text == Rehber::kTypingLog ? 1 : 0;
        return count;
    }
    // Looks the meteor up afresh on each call and gives null once it is gone, so a pointer from an
    // earlier call must not be kept across a tap or a landing.
    engine::GameObject* MeteorCopy() const { return scene.FindWithTag("meteor"); }

    // Declared before the scene, so it is capturing before any object exists and outlives them
    // all.
    engine::CaptureSink log;
    DataManager data;
    engine::Scene scene;
    engine::GameObject* canvas = nullptr;
    Rehber* rehber = nullptr;
    Hint_Manager* hints = nullptr;
    // Last, so it clears the pointer before the members above go.
    game::testing::ScopedInstance<DataManager> dataInstance{data};
};

// ---- Kontrol by the record

TEST_F(TourTest, PendingTourShowsPanelAfterTheCheckDelayAndTypesTheFirstStep) {
    Begin();
    EXPECT_EQ(Shown(rehber->rehber_oncesi), "0000000000");  // hidden when the scene starts
    // Hidden by hand, so its later appearance can come only from the check.
    Panel().SetActive(false);
    rehber->Rehber_Kontrol();
    // The delay of the check falls between the two looks, at 0.15 s and 0.25 s; before it neither
    // the panel nor the typing may start.
    Run(0.15f);
    EXPECT_FALSE(Panel().activeSelf());
    EXPECT_EQ(TypingLogs(), 0);
    Run(0.1f);
    EXPECT_TRUE(Panel().activeSelf());
    EXPECT_EQ(TypingLogs(), 1);
    EXPECT_FALSE(NextShown());
    FinishTyping();
    EXPECT_EQ(Typed(), "Step0");
    EXPECT_TRUE(NextShown());
    EXPECT_EQ(Shown(rehber->karakterozellikbutton), "0000000");
}

TEST_F(TourTest, FinishedRecordNeverShowsThePanelAndShowsEveryPart) {
    data.playerData->rehber = 5;
    Begin();
    rehber->Rehber_Kontrol();
    Run(0.3f);
    EXPECT_FALSE(Panel().activeSelf());
    EXPECT_EQ(Shown(rehber->rehber_oncesi), "1111111111");
    EXPECT_EQ(Shown(rehber->karakterozellikbutton), "0000000");
    EXPECT_EQ(TypingLogs(), 0);
}

// A value of 3 is neither pending nor finished, so the parts stay hidden as they were at scene
// start and no typing begins.
TEST_F(TourTest, RecordBetweenPendingAndFinishedChangesNothing) {
    data.playerData->rehber = 3;
    Begin();
    Panel().SetActive(false);
    rehber->Rehber_Kontrol();
    Run(0.3f);
    EXPECT_FALSE(Panel().activeSelf());
    EXPECT_EQ(Shown(rehber->rehber_oncesi), "0000000000");
    EXPECT_EQ(TypingLogs(), 0);
}

// ---- typing

TEST_F(TourTest, TypesOneCharacterPerWaitInGameTime) {
    // "ş" takes two bytes in UTF-8, so stepping by bytes would show a broken letter for one wait.
    rehber->fullText[0] = "  Hoş  ";  // surrounding spaces are dropped; "ş" is one character
    rehber->delay = 0.1f;
    Begin();
    rehber->StartRoutine(rehber->ShowTextLetterByLetter());
    // The first letter shows as soon as the routine starts, before any frame; each wait comes
    // after a letter.
    EXPECT_EQ(Typed(), "H");
    scene.Frame(0.1f);
    EXPECT_EQ(Typed(), "Ho");
    scene.time().SetTimeScale(0.5f);  // half speed: a letter every two frames
    scene.Frame(0.1f);
    EXPECT_EQ(Typed(), "Ho");
    scene.Frame(0.1f);
    EXPECT_EQ(Typed(), "Hoş");
    EXPECT_FALSE(NextShown());
    // At half speed these 0.4 s are 0.2 s of game time, enough for the wait after the last letter,
    // which must pass before "next" shows.
    Run(0.4f, 0.1f);
    EXPECT_EQ(Typed(), "Hoş");
    EXPECT_TRUE(NextShown());
}

// A frame longer than the delay does not catch up by adding several letters, so at low frame rates
// the typing slows down with the frames.
TEST_F(TourTest, ShortDelayStillTypesAtMostOneLetterPerFrame) {
    Begin();
    rehber->StartRoutine(rehber->ShowTextLetterByLetter());
    for (std::size_t letters = 1; letters <= 5; ++letters) {
        EXPECT_EQ(Typed(), std::string("Step0").substr(0, letters));
        scene.Frame(1.0f / 60.0f);
    }
}

TEST_F(TourTest, StartingToTypeWhileTypingDoesNothing) {
    Begin();
    rehber->StartRoutine(rehber->ShowTextLetterByLetter());
    scene.Frame(0.05f);
    rehber->StartRoutine(rehber->ShowTextLetterByLetter());
    // One letter at the start and one after the frame. A second routine that restarted the text
    // would show "S" here, and one running alongside would log a second start.
    EXPECT_EQ(Typed(), "St");
    FinishTyping();
    EXPECT_EQ(Typed(), "Step0");
    EXPECT_EQ(TypingLogs(), 1);
}

// ---- steps

struct StepCase {
    int step;
    const char* parts;       // rehber_oncesi 0..9 after the step is typed
    const char* highlights;  // highlights 0..6
    bool nameEntry;
};

TEST_F(TourTest, EachStepRevealsItsPartAndShowsOnlyItsHighlight) {
    // Parts add up: step 2 reveals 0 and 4, then steps 3 to 7 add 5 to 9 one by one, while 1 to 3
    // stay hidden until the finish. Highlight 0 stays on from step 2, joined by highlight step - 1
    // up to step 7; at step 4, for example, 0 and 3 show.
    const StepCase steps[] = {
        {1, "0000000000", "0000000", true},  {2, "1000100000", "1100000", false},
        {3, "1000110000", "1010000", false}, {4, "1000111000", "1001000", false},
        {5, "1000111100", "1000100", false}, {6, "1000111110", "1000010", false},
        {7, "1000111111", "1000001", false}, {8, "1000111111", "1000000", false},
        {9, "1000111111", "1000000", false},
    };
    Begin();
    rehber->Rehber_Kontrol();
    Run(0.25f);
    FinishTyping();
    EXPECT_FALSE(rehber->name_girme->activeSelf());
    for (const StepCase& s : steps) {
        SCOPED_TRACE(s.step);
        rehber->RehberArttirma();
        EXPECT_EQ(rehber->rehbercurrent, s.step);
        // Parts and highlights are compared once the step is fully typed, which also lets the next
        // press start typing the following step.
        FinishTyping();
        EXPECT_EQ(Typed(), "Step" + std::to_string(s.step));
        EXPECT_EQ(Shown(rehber->rehber_oncesi), s.parts);
        EXPECT_EQ(Shown(rehber->karakterozellikbutton), s.highlights);
        EXPECT_EQ(rehber->name_girme->activeSelf(), s.nameEntry);
        // The name step goes on only once a name is registered.
        if (s.step == 1) data.playerData->character_name = "Driver";
    }
    // Going through the steps saves no progress; the record changes when "next" is pressed on the
    // last step.
    EXPECT_EQ(data.playerData->rehber, 0.0f);
}

TEST_F(TourTest, NextOnTheLastStepFinishesTheTour) {
    Begin();
    // Jumps straight to the last step, since the finish depends on the index and not on having
    // walked through the earlier steps.
    rehber->rehbercurrent = rehber->rehbermax - 1;
    rehber->RehberArttirma();
    EXPECT_EQ(data.playerData->rehber, 5.0f);
    EXPECT_TRUE(log.Contains(Rehber::kFinishedLog));
    // The index stays on the last step instead of moving one past the end of the texts.
    EXPECT_EQ(rehber->rehbercurrent, rehber->rehbermax - 1);
    Run(0.25f);
    EXPECT_FALSE(Panel().activeSelf());
    EXPECT_EQ(Shown(rehber->rehber_oncesi), "1111111111");
    EXPECT_EQ(Shown(rehber->karakterozellikbutton), "0000000");
}

// ---- meteor

TEST_F(TourTest, MeteorStepDropsTheMeteorAndSlowsTimeForFiveGameSeconds) {
    Begin();
    rehber->rehbercurrent = Rehber::kMeteorStep;
    rehber->Rehber_Guncelle();
    ASSERT_NE(MeteorCopy(), nullptr);
    EXPECT_TRUE(MeteorCopy()->activeInHierarchy());
    Run(1.9f);
    EXPECT_EQ(scene.time().timeScale(), 1.0f);
    Run(0.2f);
    EXPECT_EQ(scene.time().timeScale(), 0.2f);
    Run(24.5f);  // 4.9 s of game time
    EXPECT_EQ(scene.time().timeScale(), 0.2f);
    Run(1.0f);
    EXPECT_EQ(scene.time().timeScale(), 1.0f);
}

TEST_F(TourTest, TappingTheMeteorEndsTheSlowMotionAndRemovesIt) {
    Begin();
    rehber->rehbercurrent = Rehber::kMeteorStep;
    rehber->Rehber_Guncelle();
    Run(3.0f);
    ASSERT_EQ(scene.time().timeScale(), 0.2f);
    engine::GameObject* meteor = MeteorCopy();
    ASSERT_NE(meteor, nullptr);
    // No frame runs between the tap and the checks, so both the restored speed and the removal
    // must happen within the tap itself.
    scene.Tap(*meteor);
    EXPECT_EQ(scene.time().timeScale(), 1.0f);
    EXPECT_EQ(MeteorCopy(), nullptr);
}

TEST_F(TourTest, MeteorFallsThroughTheSlowMotionThenLandsAndGoesAwayUntapped) {
    Begin();
    rehber->rehbercurrent = Rehber::kMeteorStep;
    rehber->Rehber_Guncelle();
    // The reference turns false when the object is destroyed, which the last check relies on; a
    // raw pointer would be left dangling.
    engine::Ref<engine::GameObject> meteor(MeteorCopy());
    const float dropHeight = meteor->transform().position().y;
    ASSERT_GT(dropHeight, 0.0f);
    Run(2.1f);  // the slow motion begins with the meteor still high in the air
    ASSERT_EQ(scene.time().timeScale(), 0.2f);
    // The same mark, 60% of the drop height, is used on both sides: the meteor is above it when
    // the slow motion starts and below it four game seconds later.
    EXPECT_GT(meteor->transform().position().y, dropHeight * 0.6f);
    Run(20.0f);  // 4 s of game time: still falling, lower
    EXPECT_GT(meteor->transform().position().y, 0.0f);
    EXPECT_LT(meteor->transform().position().y, dropHeight * 0.6f);
    // About five of these six seconds use up the rest of the slow motion and the last runs at full
    // speed, so game time ends near 8 s, after the landing but before the removal.
    Run(6.0f);  // the slow motion is over (7 s of game time); on the road by 7.5 s
    EXPECT_EQ(scene.time().timeScale(), 1.0f);
    ASSERT_TRUE(meteor);
    EXPECT_NEAR(meteor->transform().position().y, 0.0f, 1e-3f);
    Run(3.0f);  // past 10 s of game time in all
    EXPECT_FALSE(meteor);
}

TEST_F(TourTest, MeteorTappedBeforeTheSlowMotionLeavesTheGameAtFullSpeed) {
    Begin();
    rehber->rehbercurrent = Rehber::kMeteorStep;
    rehber->Rehber_Guncelle();
    Run(1.0f);
    scene.Tap(*MeteorCopy());
    // Runs to 4 s, past the 2 s mark where the slow motion would have begun. The tap must cancel
    // that pending start, or the game would slow down with no meteor left to tap.
    Run(3.0f);
    EXPECT_EQ(scene.time().timeScale(), 1.0f);
}

TEST_F(TourTest, MeteorKeepsPaceWithTheCarItDropsAhead) {
    auto& car = scene.CreateGameObject("Car");
    auto& meteor = scene.CreateGameObject("Meteor");
    // Uses the falling component alone, without the tour, so the car's path and the starting
    // height are known exactly.
    auto& fall = meteor.AddComponent<RehberMeteor>();
    fall.pace = &car;
    meteor.transform().SetPosition({0.0f, 4.0f, 7.0f});
    // The scene starts while the car is still at z 0, so the distance to keep is the full 7.
    Begin();
    for (int i = 0; i < 20; ++i) {
        // The car moves before the frame, so the meteor has to follow within that same frame.
        // After 20 moves the car is at z 5 and the meteor at 12; trailing by one frame would leave
        // a gap of 6.75.
        car.transform().SetPosition({0.0f, 0.0f, 0.25f * static_cast<float>(i + 1)});
        scene.Frame(0.05f);
    }
    EXPECT_NEAR(meteor.transform().position().z - car.transform().position().z, 7.0f, 1e-3f);
    EXPECT_NEAR(meteor.transform().position().y, 4.0f - fall.fallSpeed * 1.0f, 1e-3f);
}

// ---- the name step and what a returning player sees

TEST_F(TourTest, NothingOfTheTourShowsBeforeTheRecordIsChecked) {
    data.playerData->rehber = 5;
    Begin();
    EXPECT_FALSE(Panel().activeSelf());
    EXPECT_FALSE(NextShown());
    rehber->Rehber_Kontrol();
    // Looks after every frame instead of once at the end, so a panel that flashes up for a single
    // frame is caught too.
    for (int frame = 0; frame < 20; ++frame) {
        scene.Frame(0.05f);
        EXPECT_FALSE(Panel().activeSelf()) << frame;
    }
}

struct NameStepCase {
    const char* name;
    bool nextAtOnce;  // "next" shows as soon as the step is typed
    bool entryShown;  // the name entry shows at the step
};

TEST_F(TourTest, NameStepWaitsForARegisteredName) {
    // "new_player" counts as no name. The registered name comes last because its case leaves the
    // loop body early, with step 2 still being typed.
    const NameStepCase cases[] = {{"new_player", false, true}, {"", false, true}, {"Driver", true, false}};
    Begin();
    for (const NameStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        data.playerData->character_name = c.name;
        // Each case ends on step 2, so the index is put back before the check is run again.
        rehber->rehbercurrent = 1;
        rehber->Rehber_Kontrol();
        Run(0.25f);
        FinishTyping();
        scene.Frame(0.05f);
        EXPECT_EQ(NextShown(), c.nextAtOnce);
        EXPECT_EQ(rehber->name_girme->activeSelf(), c.entryShown);
        // Pressing "next" without a registered name must leave the tour on step 1, so the rule
        // holds even if the button is reached while it should be hidden.
        rehber->RehberArttirma();
        EXPECT_EQ(rehber->rehbercurrent, c.nextAtOnce ? 2 : 1);
        if (c.nextAtOnce) continue;
        // The registration succeeds: "next" shows on the next frame and goes on.
        data.playerData->character_name = "Driver";
        scene.Frame(0.05f);
        EXPECT_TRUE(NextShown());
        rehber->RehberArttirma();
        EXPECT_EQ(rehber->rehbercurrent, 2);
        // Typing must end before the next case, because its check could not start typing step 1
        // while step 2 is still running.
        FinishTyping();
    }
}

TEST_F(TourTest, FinishedTourAsksForANameOnlyWhenThereIsNone) {
    data.playerData->rehber = 5;
    Begin();
    // Both names run in one scene, so the second pass also proves that the entry shown by the
    // first is hidden again.
    for (const char* name : {"new_player", "Driver"}) {
        SCOPED_TRACE(name);
        data.playerData->character_name = name;
        rehber->Rehber_Kontrol();
        Run(0.3f);
        EXPECT_EQ(rehber->name_girme->activeSelf(), std::string(name) == "new_player");
    }
}

}  // namespace
}  // namespace game
