// Tests of the scene's number formatter: its singleton rule and its short number form.
#include "game/data/format_number.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/scene.h"
#include "game/data/culture.h"

namespace game {
namespace {

// Checks that a surplus FormatNumber component removes itself but keeps its game object, and that
// short texts follow the current culture. The second test uses a formatter outside any scene and
// switches the shared culture, so it puts the saved one back at the end.
TEST(FormatNumberTest, SecondRemovesOnlyItself) {
    engine::Scene scene;
    auto& first = scene.CreateGameObject("First").AddComponent<FormatNumber>();
    engine::Ref<engine::GameObject> secondObject(&scene.CreateGameObject("Second"));
    // A Ref turns false once its target is destroyed, so the two refs tell removal of the
    // component from removal of the object.
    engine::Ref<FormatNumber> second(&secondObject->AddComponent<FormatNumber>());
    scene.BeginPlay();
    scene.Frame(0.25f);
    EXPECT_EQ(FormatNumber::instance, &first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(secondObject);
}

TEST(FormatNumberTest, ShortFormInTheCurrentCulture) {
    const std::string saved = Culture::Current().name();
    ASSERT_TRUE(Culture::SetCurrent("en-US"));
    FormatNumber format;
    EXPECT_EQ(format.numberFormats.size(), 9u);
    EXPECT_EQ(format.numberFormats.back(), "Ae");
    // The suffix is chosen before rounding: 999950 / 1000 = 999.95 rounds to 1000.0 and keeps "K"
    // instead of becoming 1.0M.
    const std::pair<double, const char*> cases[] = {
        {-5, "0"},      {999, "999.0"},      {1000, "1.0K"},    {1049, "1.0K"},
        {1050, "1.1K"}, {999950, "1000.0K"}, {1e29, "100.0Ae"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(format.GetNumberFormat(number), text) << number;
    ASSERT_TRUE(Culture::SetCurrent("tr-TR"));
    EXPECT_EQ(format.GetNumberFormat(1234567), "1,2M");
    Culture::SetCurrent(saved);
}

}  // namespace
}  // namespace game
