// The tour's content file (the shipped one and refusals of bad ones) and the builder's use of
// the main interface's objects found by path.
#include "game/scene/tutorial_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/scene/main_screen.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// Checks the tour in two stages: loading its texts from a TOML file, and building its interface
// onto objects that already exist in the scene. TempFile puts a faulty text on disk for the length
// of one loop pass, so the loader is tested through real files. For the builder, FindTutorialParts
// first collects objects by path, and BuildTutorialInterface then hangs its highlights on them and
// fills Rehber and Hint_Manager.
struct TempFile {
    std::filesystem::path path;
    explicit TempFile(const std::string& text) {
        // The process id separates test programs running at the same time, and the object's
        // address separates instances alive together in one process.
        path = std::filesystem::temp_directory_path() /
               ("zedroad-tutorial-" + std::to_string(::getpid()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".toml");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test loads the file.
        std::ofstream(path) << text;
    }
    ~TempFile() { std::filesystem::remove(path); }
};

TEST(TutorialContentTest, ShippedFileHasEveryStepTheTourAddressesAndHints) {
    const TutorialContentResult loaded = LoadTutorialContent(DefaultTutorialContentPath());
    ASSERT_TRUE(loaded.ok) << loaded.error;
    // The step constant is an index counted from zero, so the list must be longer than it, not
    // just as long.
    EXPECT_GT(loaded.content.steps.size(), static_cast<std::size_t>(Rehber::kMeteorStep));
    EXPECT_FALSE(loaded.content.hints.empty());
    for (const std::string& step : loaded.content.steps) EXPECT_FALSE(step.empty());
}

TEST(TutorialContentTest, BadFilesAreRefusedNamingTheKey) {
    struct Case {
        const char* file;
        const char* named;
    };
    // The rows cover a missing key, an empty list, a value that is no list, a list with elements
    // of the wrong type, and broken syntax. In the last row the empty name is found in whatever
    // message comes back, so there only the file path in the message is really tested.
    const Case cases[] = {
        {"hints = [\"h\"]\n", "steps"},
        {"steps = []\nhints = [\"h\"]\n", "steps"},
        {"steps = \"one\"\nhints = [\"h\"]\n", "steps"},
        {"steps = [\"s\"]\nhints = [1, 2]\n", "hints"},
        {"steps = [\"s\"\n", ""},  // not TOML at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempFile file(c.file);
        const TutorialContentResult loaded = LoadTutorialContent(file.path.string());
        EXPECT_FALSE(loaded.ok);
        EXPECT_NE(loaded.error.find(file.path.string()), std::string::npos);
        EXPECT_NE(loaded.error.find(c.named), std::string::npos) << loaded.error;
    }
    EXPECT_FALSE(LoadTutorialContent("/nonexistent/tutorial.toml").ok);
}

TEST(TutorialBuilderTest, UsesTheInterfaceFoundByPathAndHighlightsInsideItsButtons) {
    engine::Scene scene;
    auto& canvas = scene.CreateGameObject("Canvas");
    auto& page = scene.CreateGameObject("Upgrades", &canvas);
    auto& damage = scene.CreateGameObject("DamageButton", &page);
    // Gives the button a size of its own, which the highlight is expected to take over further
    // down.
    damage.AddComponent<engine::Button>().rect.size = {840.0f, 160.0f};
    scene.CreateGameObject("StartScreen", &canvas);

    // Has to run before the build, which receives the parts it found.
    const TutorialParts parts = FindTutorialParts(scene);
    ASSERT_EQ(parts.revealed.size(), kTutorialRevealedPaths.size());
    EXPECT_EQ(parts.revealed[0], &page);
    EXPECT_EQ(parts.revealed[4], &damage);
    // A path that is not found leaves null at its own index and does not shift the later entries,
    // which is why the damage button still sits at index 4.
    EXPECT_EQ(parts.revealed[1], nullptr);  // no top bar in this scene
    EXPECT_EQ(parts.nameEntry, scene.Find("Canvas/StartScreen"));

    auto& managers = scene.CreateGameObject("Managers");
    Rehber& rehber = managers.AddComponent<Rehber>();
    Hint_Manager& hints = managers.AddComponent<Hint_Manager>();
    // Two steps and one hint are passed in, and the two steps are what rehbermax reports below.
    BuildTutorialInterface(scene, canvas, rehber, hints, {{"a", "b"}, {"h"}}, parts);

    EXPECT_EQ(rehber.rehbermax, 2);
    ASSERT_EQ(rehber.karakterozellikbutton.size(), 7u);
    // The highlight is a child of the button it marks, and its name ends in its index in
    // karakterozellikbutton.
    engine::GameObject* highlight = scene.Find("Canvas/Upgrades/DamageButton/TutorialHighlight1");
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(rehber.karakterozellikbutton[1].Get(), highlight);
    EXPECT_EQ(highlight->GetComponent<engine::Image>()->rect.size, engine::Vec2(840.0f, 160.0f));
    // Highlights without a button of their own wait on the tutorial panel.
    EXPECT_EQ(rehber.karakterozellikbutton[3].Get(),
              scene.Find("Canvas/Tutorial/Highlights/TutorialHighlight3"));
    EXPECT_EQ(rehber.rehber_text.Get(), scene.Find("Canvas/Tutorial/Text")->GetComponent<engine::Text>());
    EXPECT_EQ(rehber.nextbutton.Get(), scene.Find("Canvas/Tutorial/Next"));
    EXPECT_EQ(hints.hint_arka.Get(), scene.Find("Canvas/Hint"));
    EXPECT_EQ(hints.hints, std::vector<std::string>{"h"});

    // The "next" button is bound to the next step.
    scene.BeginPlay();
    // Panel and button wait hidden until the tour shows them.
    EXPECT_FALSE(scene.Find("Canvas/Tutorial")->activeSelf());
    // The panel and the button are hidden separately, so showing only one of them would leave the
    // button inactive in the hierarchy.
    scene.Find("Canvas/Tutorial")->SetActive(true);
    scene.Find("Canvas/Tutorial/Next")->SetActive(true);
    scene.Find("Canvas/Tutorial/Next")->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(rehber.rehbercurrent, 1);
}

TEST(TutorialBuilderTest, FindsEveryPartOnTheMainInterface) {
    engine::Scene scene;
    auto& canvas = scene.CreateGameObject("Canvas");
    BuildMainInterface(scene, canvas, canvas.AddComponent<UIManager>());
    const TutorialParts parts = FindTutorialParts(scene);
    // Walks by index so that a failure can print the path at the same position in the path table.
    for (std::size_t i = 0; i < parts.revealed.size(); ++i)
        EXPECT_NE(parts.revealed[i], nullptr) << kTutorialRevealedPaths[i];
    for (std::size_t i = 0; i < parts.highlighted.size(); ++i)
        EXPECT_NE(parts.highlighted[i], nullptr) << kTutorialHighlightedPaths[i];
    EXPECT_NE(parts.nameEntry, nullptr);
}

}  // namespace
}  // namespace game
