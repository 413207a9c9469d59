// Widgets: layout placement, buttons, sliders and input fields with their bindings.
#include "engine/widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/scene.h"

namespace engine {
namespace {

// A target for scene bindings: records each call with its arguments.
class BindingTarget : public ComponentOf<BindingTarget> {
public:
    // Bindings reach these methods by the text registered here, so a binding's operation name must
    // match it exactly.
    static constexpr std::string_view kTypeName = "BindingTarget";
    static void RegisterOperations(OperationBinder<BindingTarget>& ops) {
        ops.Add("Press", &BindingTarget::Press);
        ops.Add("Panel", &BindingTarget::Panel);
        ops.Add("Named", &BindingTarget::Named);
    }
    void Press() { calls.push_back("Press"); }
    // The argument arrives as a float and is written back as text by the engine's own formatter,
    // so 5 is recorded as "Panel 5" with no trailing zeros.
    void Panel(float which) { calls.push_back("Panel " + detail::OperationArg<float>::Format(which)); }
    void Named(std::string prefix, std::string text) { calls.push_back("Named " + prefix + text); }
    std::vector<std::string> calls;
};

// The scene owns the target, and the pointer is only borrowed. Play begins in SetUp, so the
// widgets each test creates join a scene that is already running.
class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = &scene.CreateGameObject("target").AddComponent<BindingTarget>();
        scene.BeginPlay();
    }
    Scene scene;
    BindingTarget* target = nullptr;
};

TEST(RectPlacement, AnchorPivotOffsetAndSize) {
    const ScreenRect parent{{0, 0}, {1000, 2000}};
    struct Case {
        const char* name;
        RectLayout layout;
        ScreenRect expected;
    };
    // The anchor is a fraction of the parent and the pivot a fraction of the rectangle itself. For
    // the centred row the anchor point is (500, 1000), and taking off half of 100 by 50 gives a
    // minimum of (450, 975). Y grows downwards.
    const Case cases[] = {
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}}, {{450, 975}, {550, 1025}}},
        {"top left corner", {{0, 0}, {0, 0}, {10, 20}, {100, 50}}, {{10, 20}, {110, 70}}},
        {"bottom right, pivot at its own corner",
         {{1, 1}, {1, 1}, {0, 0}, {100, 50}},
         {{900, 1950}, {1000, 2000}}},
    };
    for (const Case& c : cases) {
        ScreenRect r = PlaceRect(c.layout, parent);
        EXPECT_EQ(r.min, c.expected.min) << c.name;
        EXPECT_EQ(r.max, c.expected.max) << c.name;
    }
}

TEST_F(WidgetsTest, ButtonClickRespectsInteractableEnabledAndActive) {
    struct Case {
        const char* name;
        bool interactable, enabled, selfActive, parentActive;
        bool runs;
    };
    const Case cases[] = {
        {"ready", true, true, true, true, true},
        {"not interactable", false, true, true, true, false},
        {"disabled", true, false, true, true, false},
        {"hidden", true, true, false, true, false},
        {"inside a hidden panel", true, true, true, false, false},
    };
    // Each row builds a new panel and button in the same scene, but the target is shared, so its
    // calls are cleared just before the click.
    for (const Case& c : cases) {
        GameObject& panel = scene.CreateGameObject("panel");
        GameObject& object = scene.CreateGameObject("button", &panel);
        auto& button = object.AddComponent<Button>();
        int listened = 0;
        button.onClick.AddListener([&] { ++listened; });
        button.onClick.AddBinding({target, "Press", {}});
        button.interactable = c.interactable;
        button.SetEnabled(c.enabled);
        object.SetActive(c.selfActive);
        // The button's own active flag stays true in the last row, so the click has to take the
        // parent's state into account as well.
        panel.SetActive(c.parentActive);
        target->calls.clear();
        EXPECT_EQ(button.Click(), c.runs) << c.name;
        EXPECT_EQ(listened, c.runs ? 1 : 0) << c.name;
        EXPECT_EQ(target->calls.size(), c.runs ? 1u : 0u) << c.name;
    }
}

TEST_F(WidgetsTest, BindingsPassTheirArgumentsAndFailuresAreLogged) {
    CaptureSink capture;
    Log::AddSink(&capture);
    auto& button = scene.CreateGameObject("button").AddComponent<Button>();
    auto& gone = scene.CreateGameObject("gone").AddComponent<BindingTarget>();
    int listened = 0;
    // Stored arguments are text and are converted to the parameter type of the operation, here "5"
    // to a float.
    button.onClick.AddBinding({target, "Panel", {"5"}});
    button.onClick.AddBinding({&gone, "Press", {}});
    button.onClick.AddBinding({target, "NoSuchOperation", {}});
    button.onClick.AddListener([&] { ++listened; });
    // The binding was added while its target was alive and still refers to it when the event is
    // invoked. That must count as a failed binding with one logged line, like the unknown
    // operation name.
    scene.Destroy(gone.gameObject());
    EXPECT_EQ(button.onClick.Invoke(), 2);
    Log::RemoveSink(&capture);
    EXPECT_EQ(target->calls, std::vector<std::string>{"Panel 5"});
    EXPECT_EQ(listened, 1);  // failed bindings do not stop the rest
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST_F(WidgetsTest, SliderClampsAndNotifiesOnChange) {
    auto& slider = scene.CreateGameObject("slider").AddComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    std::vector<float> heard;
    slider.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    slider.onValueChanged.AddBinding({target, "Panel", {}});
    struct Case {
        float set;
        bool whole;
        float value;
        bool notified;
    };
    // The rows run in order on one slider, each starting from the value the row before left. The
    // value is clamped or rounded first and compared afterwards: 7.2 becomes 7, equals the 7 left
    // by 6.6, and raises no event.
    const Case cases[] = {
        {4.5f, false, 4.5f, true}, {4.5f, false, 4.5f, false},  // same value: no event
        {25, false, 10, true},     {-3, false, 0, true},
        {6.6f, true, 7, true},     {7.2f, true, 7, false},  // rounds to the same whole number
    };
    for (const Case& c : cases) {
        slider.wholeNumbers = c.whole;
        std::size_t before = heard.size();
        slider.SetValue(c.set);
        EXPECT_EQ(slider.value(), c.value) << c.set;
        EXPECT_EQ(heard.size() - before, c.notified ? 1u : 0u) << c.set;
        if (c.notified) {
            EXPECT_EQ(heard.back(), c.value);
        }
    }
    EXPECT_EQ(target->calls.back(), "Panel 7");  // the value is the binding's last argument
    // The value changes to 2 while the last value heard stays 7.
    slider.SetValueWithoutNotify(2);
    EXPECT_EQ(slider.value(), 2);
    EXPECT_EQ(heard.back(), 7);
    slider.interactable = false;
    // Slide is refused while the slider is not interactable: it returns false and leaves the value
    // alone.
    EXPECT_FALSE(slider.Slide(3));
    EXPECT_EQ(slider.value(), 2);
}

TEST_F(WidgetsTest, InputFieldLimitsCharactersAndReportsEdits) {
    auto& field = scene.CreateGameObject("name").AddComponent<InputField>();
    field.characterLimit = 5;
    // The listeners below keep references to these locals, and the field lives in the fixture's
    // scene, which outlives them. Nothing may raise the events after the test body ends.
    std::vector<std::string> changed, ended;
    field.onValueChanged.AddListener([&](const std::string& t) { changed.push_back(t); });
    field.onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    field.onEndEdit.AddBinding({target, "Named", {"player:"}});

    // The limit counts characters, not bytes: the five that are kept take up 7 bytes. Typing past
    // the limit keeps what fits instead of refusing the whole text.
    EXPECT_TRUE(field.Type("Ağaçlık"));  // 7 characters, 10 bytes
    EXPECT_EQ(field.text(), "Ağaçl");
    // The result tells whether the field took the input, not whether the text changed, so it is
    // true even when full.
    EXPECT_TRUE(field.Type("x"));  // full: nothing changes, no event
    EXPECT_EQ(changed, std::vector<std::string>{"Ağaçl"});
    EXPECT_TRUE(field.Backspace());
    EXPECT_TRUE(field.Backspace());  // removes the two-byte 'ç' whole
    EXPECT_EQ(field.text(), "Ağa");
    EXPECT_TRUE(field.EndEdit());
    EXPECT_EQ(ended, std::vector<std::string>{"Ağa"});
    // The stored argument comes first and the edited text is added after it, filling the
    // operation's two parameters.
    EXPECT_EQ(target->calls, std::vector<std::string>{"Named player:Ağa"});

    field.SetTextWithoutNotify("zz");
    // The three events are the first typing and the two backspaces. Neither the character typed
    // into the full field nor the silent set added one.
    EXPECT_EQ(changed.size(), 3u);
    field.interactable = false;
    EXPECT_FALSE(field.Type("q"));
    EXPECT_EQ(field.text(), "zz");
    field.SetText("code");  // code may still set it
    EXPECT_EQ(changed.back(), "code");
}

}  // namespace
}  // namespace engine
