// content: reads content/game.toml with toml++ into the content structs, checking each value.
#include "game/scene/content.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "game/config/content_dir.h"
#include "game/config/toml_file.h"

namespace game {

namespace {

// Doubles as the mark for "no upper bound": NumberOf leaves the maximum out of its message when
// max equals it. Negated, it serves as a minimum that admits every finite float. Values past it
// are refused, so the cast from double to float can't overflow.
constexpr float kNoLimit = std::numeric_limits<float>::max();
// Range checks include their limits, so "above 0" is expressed as a small positive minimum. A
// value such as 1e-9 is refused along with 0.
constexpr float kTiny = 1e-6f;  // lower bound of values that must be above 0

// %g keeps limits short in messages: 179 prints as "179", where std::to_string would give
// "179.000000".
std::string FormatLimit(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// ---- a reader that keeps the first error, so a whole section can be read in one go

class Reader {
public:
    // Borrows both arguments without copying them, so the table and the source name must outlive
    // the reader.
    Reader(const toml::table& root, std::string_view source) : root_(root), source_(source) {}

    // There is no separate flag: an empty error text means that everything read so far was
    // accepted.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The key is a dotted path, so "car.body" steps into table car and then to body. A null result
    // has already been recorded as missing, which is why the readers below return a default on
    // null without reporting again.
    const toml::node* Get(const std::string& key) {
        const toml::node* node = root_.at_path(key).node();
        if (node == nullptr) Fail(key, "missing");
        return node;
    }

    float Number(const std::string& key, float min, float max = kNoLimit) {
        return NumberOf(Get(key), key, min, max);
    }
    int Integer(const std::string& key, int min, int max) { return IntegerOf(Get(key), key, min, max); }
    engine::Vec3 Point(const std::string& key) { return PointOf(Get(key), key); }
    engine::Color Color(const std::string& key) { return ColorOf(Get(key), key); }
    ShapeContent Shape(const std::string& key) { return ShapeOf(Get(key), key); }
    engine::Vec2 Size2(const std::string& key) {
        const toml::array* items = ArrayOf(Get(key), key, 2, 2);
        if (items == nullptr) return engine::Vec2{0.0f};
        // Braced initializers run left to right, so when both components are bad the first one is
        // reported.
        return {NumberOf(items->get(0), Item(key, 0), kTiny), NumberOf(items->get(1), Item(key, 1), kTiny)};
    }

    // An array of `min`..`max` items read by `readItem(node, itemKey)`.
    template <class T, class ReadItem>
    std::vector<T> List(const std::string& key, std::size_t min, std::size_t max, ReadItem readItem) {
        // A wrong length gives an empty list, while a bad item still adds its default and keeps
        // the later indexes in place. Check ok() before indexing the result.
        std::vector<T> items;
        const toml::array* array = ArrayOf(Get(key), key, min, max);
        if (array == nullptr) return items;
        for (std::size_t i = 0; i < array->size(); ++i)
            items.push_back(readItem(array->get(i), Item(key, i)));
        return items;
    }

    // Whole numbers and decimals are both accepted, so 5 and 5.0 read the same. Null returns 0
    // silently because the lookup has already reported it.
    float NumberOf(const toml::node* node, const std::string& key, float min, float max = kNoLimit) {
        if (node == nullptr) return 0.0f;
        const std::optional<double> value = node->is_number() ? node->value<double>() : std::nullopt;
        // TOML allows nan and inf. The isfinite test is needed for nan in particular, since both
        // range comparisons are false for it and would let it through.
        if (!value || !std::isfinite(*value) || *value < min || *value > max) {
            Fail(key, max == kNoLimit
                          ? "must be a number of at least " + FormatLimit(min)
                          : "must be a number from " + FormatLimit(min) + " to " + FormatLimit(max));
            return 0.0f;
        }
        return static_cast<float>(*value);
    }

    // Stricter than NumberOf: 5.0 is refused even though it is whole. The range is checked on the
    // 64-bit value before narrowing, so 5000000000 is an error and can't wrap into a plausible
    // int.
    int IntegerOf(const toml::node* node, const std::string& key, int min, int max) {
        if (node == nullptr) return 0;
        const std::optional<std::int64_t> value =
            node->is_integer() ? node->value<std::int64_t>() : std::nullopt;
        if (!value || *value < min || *value > max) {
            Fail(key, "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
            return 0;
        }
        return static_cast<int>(*value);
    }

    engine::Vec3 PointOf(const toml::node* node, const std::string& key) {
        const toml::array* items = ArrayOf(node, key, 3, 3);
        if (items == nullptr) return engine::Vec3{0.0f};
        engine::Vec3 point{0.0f};
        // Coordinates may be negative or zero; a caller that needs positive ones, such as ShapeOf,
        // tests them afterwards.
        for (int i = 0; i < 3; ++i) point[i] = NumberOf(items->get(i), Item(key, i), -kNoLimit);
        return point;
    }

    engine::Color ColorOf(const toml::node* node, const std::string& key) {
        const toml::array* items = ArrayOf(node, key, 3, 4);
        if (items == nullptr) return {};
        // Alpha starts at 1, so a three-item color is opaque and a fourth item overrides it.
        float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (std::size_t i = 0; i < items->size(); ++i)
            channels[i] = NumberOf(items->get(i), Item(key, i), 0.0f, 1.0f);
        return {channels[0], channels[1], channels[2], channels[3]};
    }

    // Reads on after a bad member, so the shape returned may mix file values with defaults; it can
    // be used only while ok() holds.
    ShapeContent ShapeOf(const toml::node* node, const std::string& key) {
        ShapeContent shape;
        if (node == nullptr) return shape;
        const toml::table* table = node->as_table();
        if (table == nullptr) {
            Fail(key, "must be a table with kind, size and color");
            return shape;
        }
        const std::string kindKey = key + ".kind";
        const toml::node* kind = table->get("kind");
        // The string test comes first because the value is dereferenced straight away. An unknown
        // name and a non-string kind both end as nullopt and share one message.
        const std::optional<ShapeKind> parsed = kind != nullptr && kind->is_string()
                                                    ? ShapeKindFromName(*kind->value<std::string>())
                                                    : std::nullopt;
        if (!parsed)
            Fail(kindKey, "must be \"box\", \"sphere\", \"capsule\" or \"cylinder\"");
        else
            shape.kind = *parsed;
        shape.size = PointOf(Required(table->get("size"), key + ".size"), key + ".size");
        // PointOf has no lower bound, so positivity is checked here, and the failing axis is
        // named, as in "car.body.size[1]". After an earlier error the loop is skipped, since the
        // size may be just the zero default.
        for (int i = 0; i < 3 && ok(); ++i)
            if (shape.size[i] <= 0.0f)
                Fail(Item(key + ".size", static_cast<std::size_t>(i)), "must be above 0");
        shape.color = ColorOf(Required(table->get("color"), key + ".color"), key + ".color");
        return shape;
    }

    // The first error wins and later ones are dropped, so the order of reads decides which problem
    // is reported. A message looks like "game.toml: car.hats[2].kind: missing", with indexes
    // counted from 0.
    void Fail(const std::string& key, const std::string& what) {
        if (error_.empty()) error_ = std::string(source_) + ": " + key + ": " + what;
    }

private:
    static std::string Item(const std::string& key, std::size_t index) {
        return key + "[" + std::to_string(index) + "]";
    }

    // Counterpart of Get for a node already looked up in its table: it adds the missing error and
    // passes the pointer on, so calls can be nested.
    const toml::node* Required(const toml::node* node, const std::string& key) {
        if (node == nullptr) Fail(key, "missing");
        return node;
    }

    // Both length limits are inclusive. Null in gives null out with no new error, so a missing key
    // isn't reported again as a bad list.
    const toml::array* ArrayOf(const toml::node* node, const std::string& key, std::size_t min,
                               std::size_t max) {
        if (node == nullptr) return nullptr;
        const toml::array* array = node->as_array();
        if (array == nullptr || array->size() < min || array->size() > max) {
            Fail(key, min == max ? "must be a list of " + std::to_string(min) + " items"
                                 : "must be a list of " + std::to_string(min) + " to " + std::to_string(max) +
                                       " items");
            return nullptr;
        }
        return array;
    }

    const toml::table& root_;
    std::string_view source_;
    std::string error_;
};

// ---- sections

constexpr std::size_t kGarageItems = 6;
constexpr std::size_t kMuzzles = 3;
constexpr std::size_t kBossBrackets = 4;
constexpr std::size_t kRoadSegments = 4;
constexpr int kMostLevels = 1000;
// Cap for the lists whose length the designer chooses; the others must match an exact count.
constexpr std::size_t kLongestList = 64;

// Muzzles, models and hats have fixed lengths, so once ok() holds, code can index them by slot
// without a length check.
void ReadCar(Reader& in, CarContent& car) {
    car.startPosition = in.Point("car.start_position");
    car.body = in.Shape("car.body");
    car.chasePoint = in.Point("car.chase_point");
    car.chaseRadius = in.Number("car.chase_radius", kTiny);
    car.muzzles = in.List<engine::Vec3>("car.muzzles", kMuzzles, kMuzzles,
                                        [&](auto* n, auto k) { return in.PointOf(n, k); });
    car.shieldCenter = in.Point("car.shield_center");
    car.shieldRadius = in.Number("car.shield_radius", kTiny);
    car.shield = in.Shape("car.shield");
    car.models = in.List<ShapeContent>("car.models", kGarageItems, kGarageItems,
                                       [&](auto* n, auto k) { return in.ShapeOf(n, k); });
    car.hatAnchor = in.Point("car.hat_anchor");
    car.hats = in.List<ShapeContent>("car.hats", kGarageItems, kGarageItems,
                                     [&](auto* n, auto k) { return in.ShapeOf(n, k); });
}

void ReadZombies(Reader& in, ZombieContent& z) {
    // Level 0 and levels 1 to 20 at least, so the level upgrades have somewhere to go.
    z.levels = in.Integer("zombies.levels", 21, kMostLevels);
    z.health = in.Number("zombies.health", kTiny);
    // Growth rates that multiply start at 1 and scale_growth, which is added, starts at 0, so no
    // value shrinks as the level rises.
    z.healthGrowth = in.Number("zombies.health_growth", 1.0f);
    z.speed = in.Number("zombies.speed", kTiny);
    z.speedGrowth = in.Number("zombies.speed_growth", 1.0f);
    z.maxSpeed = in.Number("zombies.max_speed", kTiny);
    z.gold = in.Number("zombies.gold", 0.0f);
    z.goldGrowth = in.Number("zombies.gold_growth", 1.0f);
    z.score = in.Number("zombies.score", 0.0f);
    z.scoreGrowth = in.Number("zombies.score_growth", 1.0f);
    z.scale = in.Number("zombies.scale", kTiny);
    z.scaleGrowth = in.Number("zombies.scale_growth", 0.0f);
    z.maxScale = in.Number("zombies.max_scale", kTiny);
    z.radius = in.Number("zombies.radius", kTiny);
    z.height = in.Number("zombies.height", kTiny);
    z.body = in.Shape("zombies.body");
    z.lastColor = in.Color("zombies.last_color");
    // Limits that span two keys are compared only after a clean read, because a failed one leaves
    // 0 in its field. Equal values pass and simply hold the value at its cap.
    if (in.ok() && z.maxSpeed < z.speed) in.Fail("zombies.max_speed", "must not be below zombies.speed");
    if (in.ok() && z.maxScale < z.scale) in.Fail("zombies.max_scale", "must not be below zombies.scale");
}

void ReadBosses(Reader& in, BossContent& b, int levels) {
    // Each entry must be an existing zombie level: with 21 levels, 0 to 20 are accepted. If
    // zombies.levels failed it is 0, and std::max keeps the upper limit from becoming -1.
    b.levels = in.List<int>("bosses.levels", kBossBrackets, kBossBrackets,
                            [&](auto* n, auto k) { return in.IntegerOf(n, k, 0, std::max(0, levels - 1)); });
    b.healthFactor = in.Number("bosses.health_factor", kTiny);
    b.speedFactor = in.Number("bosses.speed_factor", kTiny);
    b.goldFactor = in.Number("bosses.gold_factor", 0.0f);
    b.scoreFactor = in.Number("bosses.score_factor", 0.0f);
    b.scaleFactor = in.Number("bosses.scale_factor", kTiny);
    b.color = in.Color("bosses.color");
}

void ReadSpawn(Reader& in, SpawnContent& s) {
    s.ahead = in.Number("spawn.ahead", kTiny);
    // Unlike the distance ahead, the height may be negative, and so may the lane offsets below.
    s.height = in.Number("spawn.height", -kNoLimit);
    s.lanes = in.List<float>("spawn.lanes", 1, kLongestList,
                             [&](auto* n, auto k) { return in.NumberOf(n, k, -kNoLimit); });
    s.portal = in.Shape("spawn.portal");
}

void ReadBullet(Reader& in, BulletContent& b) {
    b.speed = in.Number("bullet.speed", kTiny);
    b.standOff = in.Number("bullet.stand_off", 0.0f);
    b.radius = in.Number("bullet.radius", kTiny);
    b.body = in.Shape("bullet.body");
}

void ReadRoad(Reader& in, RoadContent& r) {
    r.width = in.Number("road.width", kTiny);
    r.thickness = in.Number("road.thickness", kTiny);
    r.colors = in.List<engine::Color>("road.colors", kRoadSegments, kRoadSegments,
                                      [&](auto* n, auto k) { return in.ColorOf(n, k); });
    r.markerHeight = in.Number("road.marker_height", kTiny);
}

void ReadBuildings(Reader& in, BuildingsContent& b) {
    b.perSide = in.Integer("buildings.per_side", 1, 50);
    b.setback = in.Number("buildings.setback", 0.0f);
    b.minSize = in.Point("buildings.min_size");
    b.maxSize = in.Point("buildings.max_size");
    b.colors = in.List<engine::Color>("buildings.colors", 1, kLongestList,
                                      [&](auto* n, auto k) { return in.ColorOf(n, k); });
    // Each axis needs a positive minimum and a maximum no smaller than it; equal bounds are
    // allowed and leave one possible size. The ok() test stops at the first bad axis and skips
    // defaults left by a failed read.
    for (int i = 0; i < 3 && in.ok(); ++i) {
        if (b.minSize[i] <= 0.0f) in.Fail("buildings.min_size", "must be above 0 on every axis");
        if (b.maxSize[i] < b.minSize[i])
            in.Fail("buildings.max_size", "must not be below buildings.min_size");
    }
}

void ReadCameras(Reader& in, CamerasContent& c) {
    c.chaseOffset = in.Point("cameras.chase_offset");
    c.followSpeed = in.Number("cameras.follow_speed", 0.0f);
    c.lookSpeed = in.Number("cameras.look_speed", 0.0f);
    c.orbitTarget = in.Point("cameras.orbit_target");
    c.orbitRest = in.Point("cameras.orbit_rest");
    c.orbitDistance = in.Number("cameras.orbit_distance", kTiny);
    // Stays clear of 0 and 180 degrees, where a perspective projection breaks down.
    c.fieldOfView = in.Number("cameras.field_of_view", 1.0f, 179.0f);
}

void ReadEffects(Reader& in, EffectsContent& e) {
    e.blood = in.Shape("effects.blood");
    e.death = in.Shape("effects.death");
    e.shieldFlash = in.Shape("effects.shield_flash");
    e.levelUp = in.Shape("effects.level_up");
}

void ReadOverlay(Reader& in, OverlayContent& o) {
    o.height = in.Number("overlay.height", 0.0f);
    o.barSize = in.Size2("overlay.bar_size");
    o.labelFont = in.Integer("overlay.label_font", 1, 200);
    o.panelSize = in.Size2("overlay.panel_size");
    o.panelFont = in.Integer("overlay.panel_font", 1, 200);
}

// Blends all four channels, alpha included: t = 0 gives a, t = 1 gives b. It doesn't clamp t, so
// the caller must.
engine::Color Mix(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// ---- level values

ZombieLevelValues ZombieValuesForLevel(const ZombieContent& z, int level) {
    // Growth counts from level 1, which gets the base values unchanged. Level 0 is one step back:
    // health 100 with growth 1.25 gives 80 at level 0, 100 at level 1 and 156.25 at level 3.
    const float steps = static_cast<float>(level - 1);
    ZombieLevelValues v;
    v.health = z.health * std::pow(z.healthGrowth, steps);
    v.speed = std::min(z.maxSpeed, z.speed * std::pow(z.speedGrowth, steps));
    v.gold = z.gold * std::pow(z.goldGrowth, steps);
    v.score = z.score * std::pow(z.scoreGrowth, steps);
    // Scale grows by addition, so level 0 can fall to zero or below: scale 1 with growth 2 gives
    // -1, which the clamp raises to kTiny.
    v.scale = std::clamp(z.scale + z.scaleGrowth * steps, kTiny, z.maxScale);
    // The color runs over the whole level range and starts at level 0, not 1: with 21 levels,
    // level 10 is halfway to lastColor. The floor of 1 avoids dividing by zero when levels is 0 or
    // 1.
    const float last = static_cast<float>(std::max(1, z.levels - 1));
    v.color = Mix(z.body.color, z.lastColor, std::clamp(static_cast<float>(level) / last, 0.0f, 1.0f));
    return v;
}

ZombieLevelValues BossValues(const Content& content, int bracket) {
    const BossContent& b = content.bosses;
    // at() throws std::out_of_range for a bad bracket; a negative one becomes a huge index in the
    // cast and throws too.
    ZombieLevelValues v =
        ZombieValuesForLevel(content.zombies, b.levels.at(static_cast<std::size_t>(bracket)));
    // The factors apply after the level caps, so a boss may pass them: a speed capped at 10 with
    // factor 1.5 becomes 15. The color is replaced, not scaled.
    v.health *= b.healthFactor;
    v.speed *= b.speedFactor;
    v.gold *= b.goldFactor;
    v.score *= b.scoreFactor;
    v.scale *= b.scaleFactor;
    v.color = b.color;
    return v;
}

// ---- loading

ContentResult ParseContent(std::string_view text, std::string_view sourceName) {
    ContentResult result;
    TomlParseError error;
    std::optional<toml::table> root = ParseToml(text, sourceName, error);
    // Text that isn't valid TOML ends here with a line number, before any key is checked; errors
    // from the reader name a key instead.
    if (!root) {
        std::ostringstream message;
        message << sourceName << ":" << error.line << ": " << error.what;
        result.error = message.str();
        return result;
    }
    Reader in(*root, sourceName);
    Content& c = result.content;
    ReadCar(in, c.car);
    ReadZombies(in, c.zombies);
    // Must follow ReadZombies, whose level count bounds the boss levels.
    ReadBosses(in, c.bosses, c.zombies.levels);
    ReadSpawn(in, c.spawn);
    ReadBullet(in, c.bullet);
    ReadRoad(in, c.road);
    ReadBuildings(in, c.buildings);
    ReadCameras(in, c.cameras);
    ReadEffects(in, c.effects);
    ReadOverlay(in, c.overlay);
    // The content is left in the result even on failure, partly filled with defaults, so callers
    // must test ok before using it.
    result.ok = in.ok();
    result.error = in.error();
    return result;
}

ContentResult LoadContent(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ContentResult result;
        result.error = path + ": cannot be read";
        return result;
    }
    std::ostringstream text;
    // An empty file gives empty text, which is valid TOML, so the error is then about the first
    // missing key, car.start_position.
    text << file.rdbuf();
    return ParseContent(text.str(), path);
}

// Only builds the path; a file that can't be opened shows up as an error from LoadContent.
std::string DefaultContentPath() {
    return ContentDir() + "/game.toml";
}

}  // namespace game
