// The layout check: the real scene in every screen state a player meets, laid out as the client
// draws it at 360x640, 540x960 and 1080x1920, against the rules every screen keeps. Every shown
// text fits its rectangle at the size it is drawn (measured with the interface's font) and stays
// readable; no two shown controls overlap unless one sits on a modal panel above the other; the
// tour's panel leaves the highlighted row in view;
// nothing shown lies outside the screen; every button's caption is whole. Every binding in the
// built scene names a registered operation. A failure names the state, the size, the widget and
// the rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/console.h"
#include "client/font_metrics.h"
#include "client/scene_walk.h"
#include "client/view_mapping.h"
#include "client/widget_layout.h"
#include "engine/operations.h"
#include "engine/scene.h"
#include "engine/text_fit.h"
#include "engine/transform.h"
#include "engine/widgets.h"
#include "game/battle/battle_area.h"
#include "game/config/config.h"
#include "game/data/data_manager.h"
#include "game/scene/game_session.h"

namespace client {
namespace {

// The fixed time step of one simulated frame, so game time here depends on the number of frames
// run and not on the machine's speed.
constexpr float kFrame = 1.0f / 60.0f;
// The smallest text a player can read on the screen, in window pixels.
constexpr float kReadablePixels = 9.0f;
// Each width is divided by kReferenceWidth to get the scale that turns layout units into window
// pixels.
constexpr int kWindowWidths[] = {360, 540, 1080};

// ---- driving the game into a state

class Game {
public:
    // A constructor cannot use ASSERT macros, which return from the function, so failures are
    // recorded with EXPECT and building goes on. Callers must test ok() before any other method,
    // because those use the session and console without a null check.
    Game() {
        game::SessionOptions options;
        auto loaded = game::LoadConfig(game::DefaultSettingsPath(), "");
        EXPECT_TRUE(loaded.ok) << loaded.error;
        options.config = loaded.content;
        std::string error;
        session_ = game::GameSession::Create(std::move(options), error);
        EXPECT_NE(session_, nullptr) << error;
        // The console holds on to the session it is given, so it is built last and, being declared
        // after session_, is destroyed first.
        if (session_) console_ = std::make_unique<app::Console>(*session_);
    }
    bool ok() const { return console_ != nullptr; }
    engine::Scene& scene() { return session_->scene(); }
    // Runs console lines; a line that answers an error fails the test.
    void Do(std::initializer_list<std::string> lines) {
        for (const std::string& line : lines) {
            const auto answer = console_->Execute(line);
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix. An empty answer counts as success, and the lines after a failed one
            // still run.
            if (!answer.empty() && answer[0].rfind("error", 0) == 0)
                ADD_FAILURE() << line << ": " << answer[0];
        }
    }
    // Runs whole frames, rounding up: 0.02 s takes two, at t = 0 and t = 0.0167. Because t is a
    // sum of floats, a span that is an exact multiple of the frame may take one frame more.
    void Advance(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) session_->Frame(kFrame);
    }
    // A signed-in player with a name and the tour done, past the start fade.
    void Returning() {
        // The order follows the other fixtures: sign in, let some frames pass, and only then edit
        // the player's record.
        Advance(0.1f);
        Do({"click Canvas/SignIn/Anonymous"});
        Advance(0.2f);
        // The fields are set before the two calls, so both calls run with the finished tour and
        // the new name in place.
        Do({"set record.rehber 5", "set record.character_name Roadrunner", "call Rehber.Rehber_Kontrol",
            "call UIManager.UIGuncelle"});
        // About 90 frames, the same wait the input test uses to get past the start fade.
        Advance(1.5f);
    }
    // A new player at step `step` of the tour.
    void TourAt(int step) {
        Advance(0.1f);
        Do({"click Canvas/SignIn/Anonymous"});
        Advance(0.5f);
        // Each round waits, then presses Next, so step 0 presses nothing and step 2 presses twice.
        // Step 2 takes 0.6 + 2 x 3.1 + 3 = 9.8 simulated seconds.
        for (int s = 0; s < step; ++s) {
            Advance(3.0f);
            // The name is filled in before the second press of Next, so it applies to runs that go
            // to step 2 or further.
            if (s == 1) Do({"set record.character_name Roadrunner"});
            Advance(0.1f);
            Do({"click Canvas/Tutorial/Next"});
        }
        Advance(3.0f);
    }
    // Stops one second into the fight for the countdown, or runs four seconds, sends the result
    // and waits 2.5 more. The rival's numbers are written by hand, so no second player is needed.
    // A failed ASSERT leaves just this method, and the caller carries on.
    void Battle(bool result) {
        Returning();
        game::BattleArea* arena = game::BattleArea::instance;
        ASSERT_NE(arena, nullptr);
        game::BattleArea::BattleReady rival;
        rival.kendi_adi = "Roadrunner";
        rival.versus_adi = "Coyote";
        rival.IsBattleActive = true;
        rival.health = 100.0f;
        rival.defense = 1.0f;
        rival.attack = 10.0f;
        rival.attack_speed = 3.0f;
        rival.bullet_multiple = 1.0f;
        arena->PreapreForBattle(rival);
        arena->which_battle = 2;
        Advance(result ? 4.0f : 1.0f);
        if (result) {
            arena->Send_Notif(1.0f);
            Advance(2.5f);
        }
    }

private:
    std::unique_ptr<game::GameSession> session_;
    std::unique_ptr<app::Console> console_;
};

// One row of the layout test: reach drives a newly built Game into the state, and name labels
// failures and is matched by the environment filter.
struct ScreenState {
    std::string name;
    std::function<void(Game&)> reach;
};

// Builds the table without running anything. The lambdas are called after this function has
// returned, so they capture loop variables by value; the captured char pointers refer to string
// literals, which live as long as the program.
std::vector<ScreenState> States() {
    std::vector<ScreenState> states;
    // Nobody signs in here, so the sign-in screen is what gets laid out.
    states.push_back({"sign-in", [](Game& g) { g.Advance(1.5f); }});
    states.push_back({"start screen", [](Game& g) {
                          g.Returning();
                          // Returning has already given the player a name, so the record is put
                          // back to new_player before Rehber_Kontrol runs again.
                          g.Do({"set record.character_name new_player", "call Rehber.Rehber_Kontrol"});
                          g.Advance(0.3f);
                      }});
    for (const char* tab : {"ImprovementsTab", "ZombieTab", "DiamondTab", "StatsTab", "Collapse"})
        states.push_back({std::string("main ") + tab, [tab](Game& g) {
                              g.Returning();
                              g.Do({std::string("click Canvas/BottomBar/") + tab});
                          }});
    for (const char* entry :
         {"Garage", "Ranking", "Friends", "Missions", "Versus", "Requests", "Settings", "Store"})
        states.push_back({std::string("side panel ") + entry, [entry](Game& g) {
                              g.Returning();
                              // The entry name builds both the label and the path: "Garage"
                              // becomes Canvas/SideMenu/GarageButton.
                              g.Do({std::string("click Canvas/SideMenu/") + entry + "Button"});
                              g.Advance(0.3f);
                          }});
    for (int detail = 1; detail <= 15; ++detail)
        states.push_back({"detail " + std::to_string(detail), [detail](Game& g) {
                              g.Returning();
                              g.Do({"call UIManager.Ayrintili_UI_Kontrol " + std::to_string(detail)});
                          }});
    for (const char* reset :
         {"Zombie_level_sifirla_ac", "Zombie_spawn_sifirla_ac", "Zombie_multiple_sifirla_ac"})
        states.push_back(
            {std::string("reset ") + reset, [reset](Game& g) {
                 g.Returning();
                 // Detail 13 is opened first, so the reset question is laid out together with the
                 // panel it is asked from.
                 g.Do({"call UIManager.Ayrintili_UI_Kontrol 13", std::string("call UIManager.") + reset});
             }});
    states.push_back({"garage", [](Game& g) {
                          g.Returning();
                          g.Do({"click Canvas/SideMenu/GarageButton"});
                          // The same button as "side panel Garage", but laid out after 1.2 s
                          // instead of 0.3 s, so the garage is checked at two moments.
                          g.Advance(1.2f);
                      }});
    for (int step = 0; step <= 9; ++step)
        states.push_back({"tutorial step " + std::to_string(step), [step](Game& g) { g.TourAt(step); }});
    states.push_back({"ad offer", [](Game& g) {
                          g.Returning();
                          g.Do({"call RandomSpecials.Reklam_Ac"});
                      }});
    states.push_back({"ad overlay", [](Game& g) {
                          g.Returning();
                          // Repeats the steps of the "ad offer" state, since each state starts
                          // from its own Game and cannot build on the one before.
                          g.Do({"call RandomSpecials.Reklam_Ac"});
                          g.Advance(0.5f);
                          g.Do({"click Canvas/ReklamOffer/Watch"});
                          g.Advance(0.5f);
                      }});
    states.push_back({"reward notice", [](Game& g) {
                          g.Returning();
                          g.Do({"click Canvas/BottomBar/DiamondTab",
                                "type Canvas/Diamonds/PromoCode 482-ZED-913",
                                "click Canvas/Diamonds/PromoButton"});
                          // Leaves time between the button press and the layout, so the notice is
                          // checked 2.5 s after the code is entered.
                          g.Advance(2.5f);
                      }});
    states.push_back({"credits", [](Game& g) {
                          g.Returning();
                          g.Do({"click Canvas/SideMenu/SettingsButton", "call settings.Credits_Ac"});
                      }});
    states.push_back(
        {"versus board", [](Game& g) {
             g.Returning();
             g.Do({"click Canvas/SideMenu/VersusButton", "click Canvas/SidePanels/Versus/ShowBoard"});
             g.Advance(0.3f);
         }});
    states.push_back({"battle countdown", [](Game& g) { g.Battle(false); }});
    states.push_back({"battle result", [](Game& g) { g.Battle(true); }});
    return states;
}

// ---- the rules

std::string PathOf(const engine::GameObject& object) {
    // Walks up the parents and puts each name in front, giving paths like Canvas/Tutorial/Next,
    // the same form the console commands take.
    std::string path = object.name();
    for (const engine::Transform* t = object.transform().parent(); t != nullptr; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// The kinds that take part in the overlap rule. Text is left out, otherwise each caption would
// count as overlapping its own button.
bool IsControl(WidgetKind kind) {
    return kind == WidgetKind::Button || kind == WidgetKind::Slider || kind == WidgetKind::InputField;
}

// The part of the rectangle inside its clip. If the two do not meet, the result is inverted: x 0
// to 100 clipped to 150 to 300 gives 150 to 100, a width of -50, which Empty reports as empty.
engine::ScreenRect Visible(const WidgetItem& item) {
    return {glm::max(item.rect.min, item.clip.min), glm::min(item.rect.max, item.clip.max)};
}
// One side of half a unit or less is enough, and inverted rectangles with negative sides count
// too.
bool Empty(const engine::ScreenRect& r) {
    return r.max.x - r.min.x <= 0.5f || r.max.y - r.min.y <= 0.5f;
}
bool Overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
    // Example: with a ending at x = 100, a neighbour starting at 99.6 gives 100.1 < 100, no
    // overlap; one starting at 99 gives 99.5 < 100, an overlap if y agrees.
    constexpr float kTouch = 0.5f;  // rectangles that only touch do not overlap
    return a.min.x + kTouch < b.max.x && b.min.x + kTouch < a.max.x && a.min.y + kTouch < b.max.y &&
           b.min.y + kTouch < a.max.y;
}
// The walk starts at the object itself, so an object counts as its own ancestor. OnModalAbove
// needs this for a control that is itself the modal item.
bool IsAncestor(const engine::GameObject& ancestor, const engine::GameObject& object) {
    for (const engine::Transform* t = &object.transform(); t != nullptr; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

// Whether item `later` sits on a modal panel drawn after item `earlier`.
bool OnModalAbove(const std::vector<WidgetItem>& items, std::size_t earlier, std::size_t later) {
    // Relies on items being in drawing order. Starting after `earlier` means a panel drawn before
    // both controls excuses nothing: with controls at 4 and 9, a modal parent of 9 at index 6
    // excuses the overlap, one at index 2 does not.
    for (std::size_t m = earlier + 1; m <= later; ++m)
        if (items[m].modal && IsAncestor(items[m].widget->gameObject(), items[later].widget->gameObject()))
            return true;
    return false;
}

// Appends one message per broken rule and does not clear `broken`. Rectangles stay in reference
// units; scale affects only the fitting of text, so a misplaced widget is reported at each window
// width while a text may fail at just one.
void CheckLayout(const std::vector<WidgetItem>& items, float scale, const FontMetrics& font,
                 std::vector<std::string>& broken) {
    const engine::MeasureText measure = [&font](std::string_view line, float pixels) {
        return font.Width(line, pixels);
    };
    const engine::ScreenRect screen{{0.0f, 0.0f}, {kReferenceWidth, kReferenceHeight}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const WidgetItem& item = items[i];
        // Widgets placed in the world are not laid out against the screen's edges, so none of the
        // rules below apply to them.
        if (item.worldSpace || !item.widget) continue;
        const engine::ScreenRect visible = Visible(item);
        if (Empty(visible)) continue;  // scrolled out of its view
        const std::string path = PathOf(item.widget->gameObject());
        // Tests the visible part, so what a scroll view has clipped away does not count as lying
        // outside. The half unit absorbs rounding.
        if (visible.min.x < screen.min.x - 0.5f || visible.min.y < screen.min.y - 0.5f ||
            visible.max.x > screen.max.x + 0.5f || visible.max.y > screen.max.y + 0.5f)
            broken.push_back(path + ": lies outside the screen");
        if (item.kind == WidgetKind::Text) {
            const auto& text = static_cast<const engine::Text&>(*item.widget);
            if (text.text.empty()) continue;
            // The rectangle is scaled to window pixels, matching the unit of kReadablePixels: 300
            // units at scale 0.5 leave 150 px. The full rectangle is used, since clipping is
            // reported separately below.
            const engine::FittedText fitted =
                engine::FitText(text, (item.rect.max - item.rect.min) * scale, scale, 1.0f, measure);
            // A text cut by the view it sits in is not read whole.
            if (visible.min.x > item.rect.min.x + 0.5f || visible.max.x < item.rect.max.x - 0.5f ||
                visible.min.y > item.rect.min.y + 0.5f || visible.max.y < item.rect.max.y - 0.5f)
                broken.push_back(path + ": \"" + text.text + "\" is cut off by the view it sits in");
            // At most one of these two messages is given per text. A text that fits but comes out
            // at 8 px fails; one at exactly 9 px passes.
            if (fitted.ellipsized)
                broken.push_back(path + ": \"" + text.text + "\" does not fit its rectangle");
            else if (fitted.pixels < kReadablePixels)
                broken.push_back(path + ": \"" + text.text + "\" is drawn at " +
                                 std::to_string(fitted.pixels) + " px, too small to read");
            // A caption belongs inside its button.
            const engine::Transform* parent = text.gameObject().transform().parent();
            // Looks at the direct parent only, then finds that button's item in the list to get
            // its rectangle. Full rectangles are compared, so a button half scrolled out of view
            // does not make its caption fail.
            if (parent != nullptr && parent->gameObject().GetComponent<engine::Button>() != nullptr)
                for (const WidgetItem& owner : items)
                    if (owner.kind == WidgetKind::Button && owner.widget &&
                        &owner.widget->gameObject() == &parent->gameObject() &&
                        (item.rect.min.x < owner.rect.min.x - 0.5f ||
                         item.rect.max.x > owner.rect.max.x + 0.5f ||
                         item.rect.min.y < owner.rect.min.y - 0.5f ||
                         item.rect.max.y > owner.rect.max.y + 0.5f))
                        broken.push_back(path + ": caption reaches outside its button");
        }
        // The tour's panel never covers the row it points at.
        if (item.widget->gameObject().name().rfind("TutorialHighlight", 0) == 0)
            for (const WidgetItem& panel : items)
                if (panel.widget && PathOf(panel.widget->gameObject()) == "Canvas/Tutorial" &&
                    Overlap(visible, Visible(panel)) &&
                    PathOf(item.widget->gameObject()).rfind("Canvas/Tutorial/", 0) != 0)
                    broken.push_back(path + ": lies under the tour's panel");
        if (!IsControl(item.kind)) continue;
        // Starting at i + 1 compares each pair once and keeps `item` the one drawn earlier, which
        // OnModalAbove depends on.
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const WidgetItem& other = items[j];
            if (!IsControl(other.kind) || other.worldSpace || !other.widget) continue;
            // One object may carry two control components; they share a rectangle by design and
            // are not a collision.
            if (&other.widget->gameObject() == &item.widget->gameObject()) continue;
            if (!Overlap(visible, Visible(other))) continue;
            // A control nested inside an earlier one, such as a button within a larger button, is
            // meant to lie on top of it.
            if (IsAncestor(item.widget->gameObject(), other.widget->gameObject())) continue;
            if (OnModalAbove(items, i, j)) continue;
            broken.push_back(path + ": overlaps " + PathOf(other.widget->gameObject()));
        }
    }
}

// Bindings name their operation by string, so a misspelt name is not caught when compiling. Each
// one is looked up by the type name of its target together with the operation.
void CheckBindings(const engine::Scene& scene, std::vector<std::string>& broken) {
    const auto& registry = engine::OperationRegistry::Instance();
    const auto check = [&](const engine::Component& widget, const std::vector<engine::Binding>& bindings) {
        for (const engine::Binding& binding : bindings) {
            const engine::Component* target = binding.target.Get();
            if (target == nullptr)
                broken.push_back(PathOf(widget.gameObject()) + ": binding " + binding.operation +
                                 " has no target");
            else if (!registry.Has(target->TypeName(), binding.operation))
                broken.push_back(PathOf(widget.gameObject()) + ": " + std::string(target->TypeName()) + "." +
                                 binding.operation + " is not a registered operation");
        }
    };
    // A std::function is used because the lambda has to call itself by name, which a plain auto
    // variable does not allow.
    std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& object) {
        // A dead object is skipped with its whole subtree. Inactive objects are still visited, so
        // the buttons of closed panels are checked too.
        if (!object.alive()) return;
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            const engine::Component& c = object.componentAt(i);
            if (const auto* button = dynamic_cast<const engine::Button*>(&c))
                check(c, button->onClick.bindings());
            if (const auto* slider = dynamic_cast<const engine::Slider*>(&c))
                check(c, slider->onValueChanged.bindings());
            if (const auto* field = dynamic_cast<const engine::InputField*>(&c)) {
                check(c, field->onValueChanged.bindings());
                check(c, field->onEndEdit.bindings());
            }
        }
        for (const engine::Transform* child : object.transform().children()) walk(child->gameObject());
    };
    for (const engine::GameObject* root : scene.roots()) walk(*root);
    // Templates are walked as well as the live roots, so a bad binding is found before anything is
    // made from the template.
    for (const engine::GameObject* root : scene.templates()) walk(*root);
}

class LayoutCheck : public testing::Test {
protected:
    // Runs once before the first test of the suite, so the font is read one time. A failure is
    // stored for the layout test to assert on; the binding test does not need the font.
    static void SetUpTestSuite() {
        std::string error;
        fontLoaded_ = font_.Load(kInterfaceFontPath, error);
        if (!fontLoaded_) fontError_ = error;
    }
    static inline FontMetrics font_;
    static inline bool fontLoaded_ = false;
    static inline std::string fontError_;
};

// Builds a new Game for each state, lays it out once and checks that layout at the three widths.
// Failures are gathered and asserted at the end, so one run lists them all instead of stopping at
// the first.
TEST_F(LayoutCheck, EveryScreenStateKeepsTheRulesAtEverySize) {
    ASSERT_TRUE(fontLoaded_) << fontError_;
    std::ostringstream report;
    int failures = 0;
    // ZEDROAD_LAYOUT_STATE=NAME checks only the states whose name holds NAME (when looking into one).
    const char* only = std::getenv("ZEDROAD_LAYOUT_STATE");
    for (const ScreenState& state : States()) {
        // A substring match: "detail 1" selects detail 1 and also details 10 to 15.
        if (only != nullptr && state.name.find(only) == std::string::npos) continue;
        Game game;
        ASSERT_TRUE(game.ok());
        state.reach(game);
        SceneDrawList list;
        WalkScene(game.scene(), list);
        std::vector<WidgetItem> items;
        LayoutWidgets(list, {}, items);
        // With a filter set, the path, kind and rectangle of each widget are printed in reference
        // units, to compare with the failure messages.
        if (only != nullptr)
            for (const WidgetItem& item : items)
                if (item.widget)
                    std::printf("%s %d %.0f,%.0f-%.0f,%.0f\n", PathOf(item.widget->gameObject()).c_str(),
                                static_cast<int>(item.kind), item.rect.min.x, item.rect.min.y,
                                item.rect.max.x, item.rect.max.y);
        for (int width : kWindowWidths) {
            std::vector<std::string> broken;
            CheckLayout(items, static_cast<float>(width) / kReferenceWidth, font_, broken);
            for (const std::string& b : broken) report << state.name << " at " << width << ": " << b << "\n";
            failures += static_cast<int>(broken.size());
        }
    }
    EXPECT_EQ(failures, 0) << report.str();
}

// One Game with no frames run is enough, because the walk reads the built scene and does not
// depend on which panel is showing.
TEST_F(LayoutCheck, EveryBindingNamesARegisteredOperation) {
    Game game;
    ASSERT_TRUE(game.ok());
    std::vector<std::string> broken;
    CheckBindings(game.scene(), broken);
    std::ostringstream report;
    for (const std::string& b : broken) report << b << "\n";
    EXPECT_TRUE(broken.empty()) << report.str();
}

}  // namespace
}  // namespace client
