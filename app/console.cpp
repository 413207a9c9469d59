// console: see the header.
#include "app/console.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/transform.h"
#include "engine/widgets.h"
#include "game/data/culture.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "game/run/random.h"

namespace app {

namespace {

// Turns one line of text into an action on the running game session and answers in lines of text.
// Execute splits the line, looks its first word up in kCommands and gives the handler both the
// split arguments and the raw remainder, because free text must keep its spacing. Handlers check
// their arguments first, then act through the session's scene, the live record or the game's
// static settings, and mostly reply through One or Error. Only the advance and frames handlers
// call RunFrames, so scripts follow input commands with one of those. Quitting is final, since
// Execute refuses every later line.
constexpr float kDefaultFps = 60.0f;
// Bounds a single command: at 60 frames a second this is about 166,667 seconds, or 46 hours, of
// game time.
constexpr long kMaxFrames = 10'000'000;
// Handed over anew for each frame and for quitting, so it does not limit the length of a whole
// command.
constexpr auto kOutsideTimeout = std::chrono::seconds(10);
constexpr std::string_view kRecordPrefix = "record.";

using Lines = std::vector<std::string>;

Lines One(std::string text) {
    return {std::move(text)};
}
Lines Error(std::string text) {
    return {"error: " + std::move(text)};
}

// Runs of spaces and tabs count as one separator, so no empty word is produced and a blank line
// gives an empty list. There is no quoting: handlers that need text with its spacing intact use
// AfterWords on the raw line instead.
std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave start at the end of the line, where there is no word to add.
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// The text after the first `n` words of the line.
std::string_view AfterWords(std::string_view line, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t w = 0; w < n; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    // Further blanks belong to the text. For "Name  hi" with n = 1, i stops at 4, steps to 5, and
    // the result is " hi" with one leading space.
    if (i < line.size()) ++i;  // the one separator
    // A line with no more than n words gives an empty view here, not an error.
    return line.substr(std::min(i, line.size()));
}

// The whole text must be a number: "1.5" passes, while "1.5s" and "+1" fail. from_chars also reads
// "inf" and "nan", which the isfinite test turns away, so callers can compare ranges without
// thinking of NaN. A false result may still have changed out, as "1.5s" does.
bool ParseFloat(const std::string& text, float& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Takes whole decimal integers, so "12.0" fails at the point and a number too large for long is
// refused, not wrapped. Negative numbers pass; callers set their own lower bound.
bool ParseLong(const std::string& text, long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Nine significant digits are enough to read back the same float, at the price of output such as
// 0.100000001 for 0.1. The longest forms are about 15 characters, well within the buffer.
std::string FormatFloat(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    return buffer;
}

// Starts from the object's own name and puts each parent's name in front until the root is
// reached, giving the slash-separated form that the PATH arguments use. Siblings with equal names
// get equal paths.
std::string ObjectPath(const engine::GameObject& object) {
    std::string path = object.name();
    for (const engine::Transform* p = object.transform().parent(); p != nullptr; p = p->parent())
        path = p->gameObject().name() + "/" + path;
    return path;
}

std::string WidgetKinds(const engine::GameObject& object) {
    std::string kinds;
    for (engine::Component* c : object.components()) {
        // Outline is tested separately so that it is listed too; other components are skipped.
        // Both casts also accept derived classes.
        if (dynamic_cast<engine::Widget*>(c) == nullptr && dynamic_cast<engine::Outline*>(c) == nullptr)
            continue;
        if (!kinds.empty()) kinds += ',';
        kinds += c->TypeName();
    }
    return kinds;
}

// Writes a parent before its children, depth first. A dead object returns before the loop, so its
// whole subtree is left out, while hidden objects and their children are still listed.
void TreeLines(const engine::GameObject& object, Lines& out) {
    if (!object.alive()) return;
    std::string line =
        ObjectPath(object) + " " + object.tag() + " " + (object.activeInHierarchy() ? "shown" : "hidden");
    // The last field is left off when there are no widgets, so a line has either three or four
    // fields when names and tags contain no spaces.
    if (std::string kinds = WidgetKinds(object); !kinds.empty()) line += " " + kinds;
    out.push_back(std::move(line));
    for (const engine::Transform* child : object.transform().children()) TreeLines(child->gameObject(), out);
}

}  // namespace

// Execute compares names exactly, case included, and takes the first match. A new command needs an
// entry here as well as its handler.
const Console::Command Console::kCommands[] = {
    {"advance", &Console::Advance},
    {"frames", &Console::Frames},
    {"click", &Console::Click},
    {"type", &Console::Type},
    {"slide", &Console::Slide},
    {"tap", &Console::TapCommand},
    {"key", &Console::Key},
    {"pointer", &Console::Pointer},
    {"app", &Console::App},
    {"get", &Console::Get},
    {"set", &Console::Set},
    {"dump", &Console::Dump},
    {"text", &Console::TextCommand},
    {"shown", &Console::Shown},
    {"find", &Console::Find},
    {"tree", &Console::Tree},
    {"call", &Console::Call},
    {"log", &Console::LogCommand},
    {"culture", &Console::CultureCommand},
    {"seed", &Console::Seed},
    {"timescale", &Console::TimeScale},
    {"quit", &Console::Quit},
};

Console::Console(game::GameSession& session) : session_(session) {}

// For "type A  Bob" the handler gets args {"A", "Bob"} and rest "A  Bob". The rest is a view into
// the caller's line, so a handler must not keep it after returning.
Lines Console::Execute(std::string_view line) {
    if (finished_) return Error("the game has quit");
    Args words = SplitWords(line);
    if (words.empty()) return Error("empty command");
    for (const Command& command : kCommands) {
        if (command.name != words[0]) continue;
        Args args(words.begin() + 1, words.end());
        return (this->*command.handler)(args, AfterWords(line, 1));
    }
    return Error("unknown command '" + words[0] + "'");
}

// The step comes from fps and not from a clock, so each frame is told the same length however fast
// the machine is. Callers must pass fps above zero because of the division. A count of zero does
// nothing.
void Console::RunFrames(long count, float fps) {
    for (long i = 0; i < count; ++i) {
        session_.WaitForOutside(kOutsideTimeout);
        session_.Frame(1.0f / fps);
    }
}

// ---- time

Lines Console::Advance(const Args& args, std::string_view) {
    if (args.empty() || args.size() > 2) return Error("usage: advance SECONDS [FPS]");
    float seconds = 0.0f;
    float fps = kDefaultFps;
    if (!ParseFloat(args[0], seconds) || seconds < 0.0f)
        return Error("SECONDS must be a number of at least 0");
    // FPS is parsed only when given; otherwise the default of 60 stands.
    if (args.size() == 2 && (!ParseFloat(args[1], fps) || fps <= 0.0f || fps > 10000.0f))
        return Error("FPS must be a number above 0");
    // Rounds to the nearest whole frame: 0.5 seconds at 60 gives 30, 0.01 gives 0.6 and so 1, and
    // 0.008 gives 0.48 and so none.
    const long count = std::lround(static_cast<double>(seconds) * fps);
    if (count > kMaxFrames) return Error("too many frames");
    RunFrames(count, fps);
    return One("ok");
}

// Steps at the default rate, so 90 frames make 1.5 seconds.
Lines Console::Frames(const Args& args, std::string_view) {
    long count = 0;
    if (args.size() != 1 || !ParseLong(args[0], count) || count < 0 || count > kMaxFrames)
        return Error("usage: frames N (N at least 0)");
    RunFrames(count, kDefaultFps);
    return One("ok");
}

// ---- widgets

namespace {

// Finds the live object at a path and its component of type W. Null means error has been filled
// in, either for the missing object or for the missing component. Hidden objects are returned as
// well, so each caller must deal with interactivity itself.
template <class W>
W* WidgetAt(engine::Scene& scene, const std::string& path, std::string& error) {
    engine::GameObject* object = scene.Find(path);
    if (object == nullptr || !object->alive()) {
        error = "no object at '" + path + "'";
        return nullptr;
    }
    W* widget = object->GetComponent<W>();
    if (widget == nullptr) error = "'" + path + "' has no " + std::string(W::kTypeName);
    return widget;
}

}  // namespace

Lines Console::Click(const Args& args, std::string_view) {
    if (args.size() != 1) return Error("usage: click PATH");
    std::string error;
    auto* button = WidgetAt<engine::Button>(session_.scene(), args[0], error);
    if (button == nullptr) return Error(error);
    if (!button->Click()) return Error("'" + args[0] + "' is not interactive (hidden or disabled)");
    return One("ok");
}

Lines Console::Type(const Args& args, std::string_view rest) {
    if (args.size() < 2) return Error("usage: type PATH TEXT");
    std::string error;
    auto* field = WidgetAt<engine::InputField>(session_.scene(), args[0], error);
    if (field == nullptr) return Error(error);
    // Checked before the field is cleared, so a refused command leaves the old text in place.
    if (!field->IsInteractive()) return Error("'" + args[0] + "' is not interactive (hidden or disabled)");
    // Clearing first makes the command replace the text, not append to it. EndEdit comes last so
    // that the edit ends with the full text in the field.
    field->SetText("");
    // The rest still begins with the path, so one word and one separator are skipped; any other
    // spaces are typed as written.
    field->Type(AfterWords(rest, 1));
    field->EndEdit();
    return One("ok");
}

// Checks only that VALUE is a finite number; the slider receives it without a range check here.
Lines Console::Slide(const Args& args, std::string_view) {
    float value = 0.0f;
    if (args.size() != 2 || !ParseFloat(args[1], value)) return Error("usage: slide PATH VALUE");
    std::string error;
    auto* slider = WidgetAt<engine::Slider>(session_.scene(), args[0], error);
    if (slider == nullptr) return Error(error);
    if (!slider->Slide(value)) return Error("'" + args[0] + "' is not interactive (hidden or disabled)");
    return One("ok");
}

Lines Console::TextCommand(const Args& args, std::string_view) {
    if (args.size() != 1) return Error("usage: text PATH");
    engine::GameObject* object = session_.scene().Find(args[0]);
    if (object == nullptr || !object->alive()) return Error("no object at '" + args[0] + "'");
    // Text is tried before InputField, so an object carrying both answers with its Text. Hidden
    // objects can be read too.
    if (auto* text = object->GetComponent<engine::Text>()) return One(text->text);
    if (auto* field = object->GetComponent<engine::InputField>()) return One(field->text());
    return Error("'" + args[0] + "' has no Text or InputField");
}

Lines Console::Shown(const Args& args, std::string_view) {
    if (args.size() != 1) return Error("usage: shown PATH");
    engine::GameObject* object = session_.scene().Find(args[0]);
    if (object == nullptr || !object->alive()) return Error("no object at '" + args[0] + "'");
    // A missing object is an error and not "false", so a script can tell hidden from absent.
    return One(object->activeInHierarchy() ? "true" : "false");
}

Lines Console::Tree(const Args& args, std::string_view) {
    if (args.size() > 1) return Error("usage: tree [PATH]");
    Lines out;
    // Without a path each root is walked in scene order, and a scene without live objects answers
    // no lines at all.
    if (args.empty()) {
        for (engine::GameObject* root : session_.scene().roots()) TreeLines(*root, out);
        return out;
    }
    engine::GameObject* object = session_.scene().Find(args[0]);
    if (object == nullptr || !object->alive()) return Error("no object at '" + args[0] + "'");
    TreeLines(*object, out);
    return out;
}

// ---- objects and input

Lines Console::Find(const Args& args, std::string_view) {
    if (args.size() != 1) return Error("usage: find TAG");
    const auto& objects = session_.scene().FindGameObjectsWithTag(args[0]);
    // The count comes first, then one x,y,z group per object: two objects might give "2 0,0,20
    // 1.5,0,21", and no match gives "0".
    std::string line = std::to_string(objects.size());
    for (const engine::GameObject* object : objects) {
        const engine::Vec3 p = object->transform().position();
        line += " " + FormatFloat(p.x) + "," + FormatFloat(p.y) + "," + FormatFloat(p.z);
    }
    return One(line);
}

Lines Console::TapCommand(const Args& args, std::string_view) {
    if (args.size() != 1) return Error("usage: tap NAME_OR_TAG");
    engine::Scene& scene = session_.scene();
    engine::GameObject* object = scene.Find(args[0]);
    // A name match that is dead or hidden does not end the search; the same word is then tried as
    // a tag.
    if (object == nullptr || !object->alive() || !object->activeInHierarchy())
        object = scene.FindWithTag(args[0]);
    if (object == nullptr) return Error("no live object named or tagged '" + args[0] + "'");
    scene.Tap(*object);
    return One("ok");
}

// Press and release are separate commands, so a key can be held over frames: down, then "advance
// 1", then up spans 60 frames.
Lines Console::Key(const Args& args, std::string_view) {
    if (args.size() != 2 || (args[1] != "down" && args[1] != "up")) return Error("usage: key NAME down|up");
    const engine::KeyCode key = engine::KeyCodeFromName(args[0]);
    if (key == engine::KeyCode::None) return Error("unknown key '" + args[0] + "'");
    if (args[1] == "down")
        session_.scene().input().KeyDown(key);
    else
        session_.scene().input().KeyUp(key);
    return One("ok");
}

Lines Console::Pointer(const Args& args, std::string_view) {
    engine::Input& input = session_.scene().input();
    if (args.size() == 1 && args[0] == "up") {
        // "up" takes no coordinates, so the release happens where the pointer last was.
        const engine::Vec2 at = input.mousePosition();
        input.PointerUp(at.x, at.y);
        return One("ok");
    }
    float x = 0.0f;
    float y = 0.0f;
    if (args.size() != 3 || !ParseFloat(args[1], x) || !ParseFloat(args[2], y) ||
        (args[0] != "down" && args[0] != "move"))
        return Error("usage: pointer down|move X Y|up");
    if (args[0] == "down")
        input.PointerDown(x, y);
    else
        input.PointerMove(x, y);
    return One("ok");
}

Lines Console::App(const Args& args, std::string_view) {
    engine::Scene& scene = session_.scene();
    if (args.size() == 1 && args[0] == "pause") {
        scene.SetApplicationPause(true);
    } else if (args.size() == 1 && args[0] == "resume") {
        scene.SetApplicationPause(false);
    } else if (args.size() == 2 && args[0] == "focus" && (args[1] == "true" || args[1] == "false")) {
        scene.SetApplicationFocus(args[1] == "true");
    } else if (args.size() == 1 && args[0] == "quit") {
        // Goes through the same handler as the plain quit command, so the finished flag is set
        // here too.
        return Quit({}, {});
    } else {
        return Error("usage: app pause|resume|focus true|false|quit");
    }
    return One("ok");
}

// ---- the record

Lines Console::Get(const Args& args, std::string_view) {
    if (args.size() != 1 || !args[0].starts_with(kRecordPrefix)) return Error("usage: get record.FIELD");
    // Fetched again for each command and not stored, since there is no record until one is loaded.
    game::SaveData* record = game::LiveRecord();
    if (record == nullptr) return Error("no record yet (not signed in and loaded)");
    // Only the part after the prefix names the field: "record.rehber" asks for "rehber".
    auto value = game::GetField(*record, std::string_view(args[0]).substr(kRecordPrefix.size()));
    if (!value) return Error("unknown field '" + args[0].substr(kRecordPrefix.size()) + "'");
    return One(*value);
}

Lines Console::Set(const Args& args, std::string_view rest) {
    if (args.size() < 2 || !args[0].starts_with(kRecordPrefix)) return Error("usage: set record.FIELD VALUE");
    game::SaveData* record = game::LiveRecord();
    if (record == nullptr) return Error("no record yet (not signed in and loaded)");
    std::string error;
    // The value is cut from the raw rest, so a name with spaces in it arrives whole.
    if (!game::SetField(*record, std::string_view(args[0]).substr(kRecordPrefix.size()), AfterWords(rest, 1),
                        error))
        return Error(error);
    return One("ok");
}

Lines Console::Dump(const Args& args, std::string_view) {
    if (args.size() != 1 || args[0] != "record") return Error("usage: dump record");
    game::SaveData* record = game::LiveRecord();
    if (record == nullptr) return Error("no record yet (not signed in and loaded)");
    // Numbers as `get` prints them; the name as a JSON string.
    std::string line = "{";
    for (std::string_view name : game::SaveDataFieldNames()) {
        // The line starts as "{", so a length above 1 means a field is already there and a comma
        // is due.
        if (line.size() > 1) line += ',';
        line += nlohmann::json(std::string(name)).dump() + ":";
        // Dereferenced without a check, so every name in SaveDataFieldNames must be one that
        // GetField knows.
        std::string value = *game::GetField(*record, name);
        // Quoting is chosen by field name; another text field would have to be added here to keep
        // the output valid JSON.
        line += name == "character_name" ? nlohmann::json(value).dump() : value;
    }
    return One(line + "}");
}

// ---- operations, log, culture, randomness

Lines Console::Call(const Args& args, std::string_view) {
    if (args.empty()) return Error("usage: call COMPONENT.OPERATION [ARG...]");
    // Splits at the first dot, so "A.B.c" means component "A" and operation "B.c". A dot at either
    // end is refused below.
    const std::size_t dot = args[0].find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == args[0].size())
        return Error("usage: call COMPONENT.OPERATION [ARG...]");
    const std::string type = args[0].substr(0, dot);
    const std::string operation = args[0].substr(dot + 1);
    // The component is chosen by type name alone; a caller cannot pick between several of the same
    // type.
    engine::Component* target = session_.scene().FindComponentByTypeName(type);
    if (target == nullptr) return Error("no component '" + type + "' in the scene");
    engine::CallResult result =
        engine::OperationRegistry::Instance().Call(*target, operation, Args(args.begin() + 1, args.end()));
    if (!result.ok) return Error(result.error);
    return One(result.value);
}

Lines Console::LogCommand(const Args& args, std::string_view) {
    if (!args.empty()) return Error("usage: log");
    Lines out;
    // With nothing to report the answer is zero lines, not "ok".
    for (const auto& line : log_.TakeNew())
        out.push_back(std::string(engine::LogLevelName(line.level)) + ": " + line.text);
    return out;
}

Lines Console::CultureCommand(const Args& args, std::string_view) {
    if (args.size() != 1) return Error("usage: culture NAME");
    if (!game::Culture::SetCurrent(args[0])) return Error("unsupported culture '" + args[0] + "'");
    return One("ok");
}

Lines Console::Seed(const Args& args, std::string_view) {
    long seed = 0;
    // Bounding the value to 32 bits keeps the cast below lossless: where long has 64 bits,
    // 4294967295 is accepted and 4294967296 refused.
    if (args.size() != 1 || !ParseLong(args[0], seed) || seed < 0 || seed > 0xFFFFFFFFL)
        return Error("usage: seed N");
    game::Random::Seed(static_cast<std::uint32_t>(seed));
    return One("ok");
}

// Changes the scene's time and not the number of frames run: "advance 1" still makes 60 frames at
// any scale. Zero is allowed.
Lines Console::TimeScale(const Args& args, std::string_view) {
    float scale = 0.0f;
    if (args.size() != 1 || !ParseFloat(args[0], scale) || scale < 0.0f || scale > 100.0f)
        return Error("usage: timescale VALUE (0 to 100)");
    session_.scene().time().SetTimeScale(scale);
    return One("ok");
}

Lines Console::Quit(const Args& args, std::string_view) {
    if (!args.empty()) return Error("usage: quit");
    session_.Quit(kOutsideTimeout);
    // Set after the session's Quit has returned, so finished() does not turn true while that call
    // is still running.
    finished_ = true;
    return One("ok");
}

}  // namespace app
