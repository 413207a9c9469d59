// Tests of the interface parts: how a button's caption is drawn by its style, and what a
// binding with arguments calls.
#include "game/scene/ui_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/operations.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/widgets.h"

namespace game::ui_parts {
namespace {

// Exercises two helpers of the interface parts on real scene objects. The caption cases build a
// bare button and look at the child object it gets, or at its absence. The binding test uses
// Tally, a small component that sums what it is given, to show that arguments written as text
// reach a bound operation as numbers.
class Tally : public engine::ComponentOf<Tally> {
public:
    static constexpr std::string_view kTypeName = "Tally";
    float total = 0.0f;
    void Add(float amount) { total += amount; }
    // Bindings name their operation by a string, so Add can be bound only once it is registered
    // here.
    static void RegisterOperations(engine::OperationBinder<Tally>& ops) { ops.Add("Add", &Tally::Add); }
};

struct CaptionCase {
    const char* label;
    const char* caption;
    CaptionStyle style;
    const char* expectedObject;  // nullptr: no caption object
};

class CaptionTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTest, DrawsTheCaptionByItsStyle) {
    const CaptionCase& c = GetParam();
    engine::Scene scene;
    engine::GameObject& parent = scene.CreateGameObject("Parent");
    const Place place{{0.0f, 0.0f}, {300.0f, 120.0f}};
    engine::Button& button = BareButton(scene, parent, "B", c.caption, place, kWhite, c.style);
    engine::Transform& object = button.gameObject().transform();
    // With no caption expected, the button must have no child whatsoever, and there is nothing
    // further to inspect.
    if (c.expectedObject == nullptr) {
        EXPECT_EQ(object.childCount(), 0u);
        return;
    }
    ASSERT_EQ(object.childCount(), 1u);
    engine::GameObject& captionObject = object.GetChild(0)->gameObject();
    EXPECT_EQ(captionObject.name(), c.expectedObject);
    const auto* text = captionObject.GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, c.caption);
    EXPECT_EQ(text->fontSize, c.style.fontSize);
    EXPECT_EQ(text->color, c.style.color);
    // The caption's rectangle is as large as the button itself, here 300 by 120.
    EXPECT_EQ(text->rect.size, place.size);
}

constexpr engine::Color kDark{0.1f, 0.1f, 0.1f, 1.0f};

INSTANTIATE_TEST_SUITE_P(
    Styles, CaptionTest,
    ::testing::Values(CaptionCase{"DefaultKeepsAnEmptyCaption", "", {}, "Text"},
                      CaptionCase{"DropsAnEmptyCaption", "", {"Caption", 36, kDark, false}, nullptr},
                      CaptionCase{"StyledCaption", "Go", {"Caption", 36, kDark, false}, "Caption"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BindTest, PassesItsArgumentsAndSkipsAMissingTarget) {
    engine::Scene scene;
    engine::GameObject& parent = scene.CreateGameObject("Parent");
    Tally& tally = parent.AddComponent<Tally>();
    // An operation name with a null target leaves the button without bindings, so the two added
    // below are the only ones.
    engine::Button& bound = Button(scene, parent, "Bound", "+", {}, kWhite, nullptr, "Add");
    EXPECT_TRUE(bound.onClick.bindings().empty());
    Bind(bound, &tally, "Add", {"2.5"});
    Bind(bound, &tally, "Add", {"4"});
    scene.BeginPlay();
    // One click runs both bindings: 2.5 and 4 add up to 6.5. Had the second replaced the first,
    // the total would be 4.
    EXPECT_TRUE(bound.Click());
    EXPECT_FLOAT_EQ(tally.total, 6.5f);
}

}  // namespace
}  // namespace game::ui_parts
