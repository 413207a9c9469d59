// specials_screen: see the header.
#include "game/scene/specials_screen.h"

#include <string_view>
#include <utility>

#include "engine/collider.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "game/account/admob_rewarded_ad.h"
#include "game/run/ozellik_click.h"
#include "game/run/random_specials.h"
#include "game/scene/interface_look.h"
#include "game/scene/shape.h"
#include "platform/local_rewarded_ads.h"

namespace game {

namespace {

// ---- numbers of the layout (pixels on the 1080 x 1920 canvas, units in the world)

constexpr std::string_view kPickupTag = "pickup";  // the console's `find pickup`
// The radius gives a volume 3 units across while the ordinary lanes are 2 apart, so pickups
// standing at neighbouring points would overlap; the advertisement lanes are 3 apart and would
// just touch.
constexpr float kPickupRadius = 1.5f;              // tap volume around a pickup
constexpr float kPickupHeight = 1.0f;              // above the road
// Both distances are local z offsets under the car, so they turn and scale with it; without a car
// they count from the scene's origin.
constexpr float kPickupAhead = 30.0f;              // ordinary pickups, ahead of the car
constexpr float kAdPickupAhead = 36.0f;            // advertisement pickups, a little further
constexpr float kPickupLanes[] = {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f};
constexpr float kAdPickupLanes[] = {-3.0f, 0.0f, 3.0f};
// A full extent, unlike the radius above: 1.6 across means the sphere reaches 0.8 from its centre,
// against 1.5 for the tap volume.
constexpr float kPickupSize = 1.6f;  // drawn sphere, a little inside the tap volume

// ---- widgets

template <class W>
W& AddWidget(engine::GameObject& object, engine::Vec2 anchor, engine::Vec2 size) {
    auto& widget = object.AddComponent<W>();
    widget.rect.anchor = anchor;
    widget.rect.size = size;
    return widget;
}

// The text gets a child object of its own, so one parent can hold several. The component is
// returned; callers that need to hide the text go through its gameObject().
engine::Text& AddText(engine::Scene& scene, engine::GameObject& parent, std::string name, std::string text,
                      engine::Vec2 anchor, engine::Vec2 size, int fontSize,
                      engine::Color color = Look().text) {
    auto& object = scene.CreateGameObject(std::move(name), &parent);
    auto& label = AddWidget<engine::Text>(object, anchor, size);
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = color;
    return label;
}

// Centres the panel on its parent and returns the object rather than the image, because callers
// hang children on it and switch it on or off.
engine::GameObject& AddPanel(engine::Scene& scene, engine::GameObject& parent, std::string name,
                             engine::Vec2 size) {
    auto& panel = scene.CreateGameObject(std::move(name), &parent);
    AddWidget<engine::Image>(panel, {0.5f, 0.5f}, size).color = Look().specialsPanel;
    return panel;
}

// The operation is bound by its name as text, so the compiler cannot check it: renaming
// ShowRewardedAd, Reklam_Kapama or Close on a target means changing the text passed here as well.
void AddButton(engine::Scene& scene, engine::GameObject& parent, std::string name, std::string caption,
               engine::Vec2 anchor, engine::Component& target, std::string operation) {
    constexpr engine::Vec2 kSize{320.0f, 110.0f};
    auto& object = scene.CreateGameObject(std::move(name), &parent);
    AddWidget<engine::Image>(object, anchor, kSize).color = Look().button;
    // The image and the button share anchor and size, so the area that reacts matches the area
    // drawn; change both together.
    AddWidget<engine::Button>(object, anchor, kSize).onClick.AddBinding({&target, std::move(operation), {}});
    AddText(scene, object, "Text", std::move(caption), {0.5f, 0.5f}, kSize, 36, {0.1f, 0.1f, 0.1f, 1.0f});
}

// ---- the car and the spawn points

engine::GameObject* FindCar(engine::Scene& scene, const SpecialsOptions& options) {
    // The path wins over the tag, and the warning comes only when both lookups fail. The null
    // result is still usable: MakePoints passes it on as the parent, which puts the points at the
    // scene root.
    if (engine::GameObject* car = scene.Find(options.carPath)) return car;
    if (engine::GameObject* car = scene.FindWithTag("araba")) return car;
    engine::Log::Warning("Pickup spawn points: no car found at '" + options.carPath +
                         "'; the points stay where the road starts.");
    return nullptr;
}

// N is deduced from the lane array, so adding a lane adds a point without touching a count. Names
// are the prefix plus the index, for example PickupSpawn0 to PickupSpawn4.
template <std::size_t N>
std::vector<engine::Ref<engine::GameObject>> MakePoints(engine::Scene& scene, engine::GameObject* car,
                                                        std::string_view prefix, const float (&lanes)[N],
                                                        float ahead) {
    std::vector<engine::Ref<engine::GameObject>> points;
    for (std::size_t i = 0; i < N; ++i) {
        auto& point = scene.CreateGameObject(std::string(prefix) + std::to_string(i), car);
        // With the ordinary lanes the first point lands at (-4, 1, 30) in the car's space and the
        // last at (4, 1, 30).
        point.transform().SetLocalPosition({lanes[i], kPickupHeight, ahead});
        points.emplace_back(&point);
    }
    return points;
}

// ---- pickups

// One color per kind of grant, so a player learns what a pickup gives.
engine::Color PickupColor(OzellikGrant grant) {
    switch (grant) {
        case OzellikGrant::Zombies:
            return {0.85f, 0.2f, 0.2f, 1.0f};
        case OzellikGrant::Coin:
            return {1.0f, 0.8f, 0.1f, 1.0f};
        case OzellikGrant::Rank:
            return {0.6f, 0.3f, 0.9f, 1.0f};
        case OzellikGrant::Km:
            return {0.2f, 0.6f, 1.0f, 1.0f};
        case OzellikGrant::Bullet:
            return {1.0f, 0.5f, 0.1f, 1.0f};
        case OzellikGrant::AdOffer:
            return {0.2f, 0.85f, 0.35f, 1.0f};
        case OzellikGrant::Guide:
            return {1.0f, 1.0f, 1.0f, 1.0f};
    }
    // The switch has no default, so a compiler can warn about a grant left out; such a value falls
    // through to white, the same color as Guide.
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

engine::GameObject& MakePickup(engine::Scene& scene, const OzellikFlag& flag) {
    auto& pickup = scene.CreateTemplate("Pickup_" + std::string(flag.name));
    pickup.SetTag(kPickupTag);
    auto& click = pickup.AddComponent<OzellikClick>();
    // The flag holds a pointer to a bool member of OzellikClick, so this line sets just that one
    // bool and the others keep their defaults. One template therefore carries one flag.
    click.*flag.member = true;
    auto& volume = pickup.AddComponent<engine::SphereCollider>();
    volume.isTrigger = true;
    volume.radius = kPickupRadius;
    auto& shape = pickup.AddComponent<Shape>();
    shape.kind = ShapeKind::Sphere;
    shape.size = engine::Vec3{kPickupSize};
    shape.color = PickupColor(flag.grant);
    return pickup;
}

// Makes one template per flag and sorts it by grant: advertisement offers into one list, the guide
// pickup into parts, the rest into the ordinary list.
void BuildPickups(engine::Scene& scene, RandomSpecials& specials, SpecialsParts& parts) {
    for (const OzellikFlag& flag : OzellikFlags()) {
        engine::GameObject& pickup = MakePickup(scene, flag);
        switch (flag.grant) {
            case OzellikGrant::AdOffer:
                specials.RandomOzellikler_reklam.emplace_back(&pickup);
                break;
            case OzellikGrant::Guide:
                // A single pointer, so if several flags had the Guide grant, the last one in the
                // table would be kept.
                parts.guidePickup = &pickup;
                break;
            // A newly added kind of grant lands in the ordinary list unless it gets a case of its
            // own.
            default:
                specials.RandomOzellikler.emplace_back(&pickup);
                break;
        }
    }
}

// ---- panels

void BuildOfferPanel(engine::Scene& scene, engine::GameObject& canvas, RandomSpecials& specials,
                     AdMobRewardedAd& ad) {
    auto& offer = AddPanel(scene, canvas, "ReklamOffer", {860.0f, 560.0f});
    AddText(scene, offer, "Title", "Watch an ad and earn 2x Coins from Zombies!", {0.5f, 0.3f},
            {780.0f, 200.0f}, Look().numberSize);
    // The two buttons act on different components: Watch calls the advertisement component, Close
    // calls the specials component that also receives the panel below.
    AddButton(scene, offer, "Watch", "Watch", {0.3f, 0.75f}, ad, "ShowRewardedAd");
    AddButton(scene, offer, "Close", "Close", {0.7f, 0.75f}, specials, "Reklam_Kapama");
    offer.SetActive(false);
    specials.reklam_ac_obj = &offer;
}

// The stand-in's overlay, drawn over everything else while an advertisement plays.
platform::LocalRewardedAds& BuildLocalAds(engine::Scene& scene, engine::GameObject& canvas) {
    auto& overlay = AddPanel(scene, canvas, "AdOverlay", {1080.0f, 1920.0f});
    // Replaces the color AddPanel has just set with nearly opaque black; the size above covers the
    // full 1080 x 1920 canvas.
    overlay.GetComponent<engine::Image>()->color = {0.0f, 0.0f, 0.0f, 0.96f};
    AddText(scene, overlay, "Title", "Advertisement", {0.5f, 0.35f}, {900.0f, 120.0f}, Look().headlineSize);
    engine::Text& countdown =
        AddText(scene, overlay, "Countdown", "", {0.5f, 0.5f}, {900.0f, 100.0f}, Look().headingSize);

    // The service sits on its own root object, not under the overlay, so switching the overlay off
    // leaves the service's object active.
    auto& serviceObject = scene.CreateGameObject("RewardedAds");
    auto& ads = serviceObject.AddComponent<platform::LocalRewardedAds>();
    ads.overlay = &overlay;
    ads.countdownText = &countdown;
    // Added after the service component exists, because the button binds to it.
    AddButton(scene, overlay, "Close", "Close", {0.5f, 0.8f}, ads, "Close");
    overlay.SetActive(false);
    scene.SetService<platform::RewardedAds>(&ads);
    return ads;
}

}  // namespace

// Creates the two components first, since the panels, pickups and points are all handed to them,
// then finds the car before making the points that hang under it.
SpecialsParts BuildSpecials(engine::Scene& scene, engine::GameObject& canvas,
                            const SpecialsOptions& options) {
    SpecialsParts parts;
    auto& object = scene.CreateGameObject("RandomSpecials");
    auto& specials = object.AddComponent<RandomSpecials>();
    auto& ad = object.AddComponent<AdMobRewardedAd>();
    parts.randomSpecials = &specials;
    parts.rewardedAd = &ad;

    // Takes the text's object instead of the component, because the whole line is hidden here and
    // handed over as an object.
    auto& line = AddText(scene, canvas, "Information", "", {0.5f, 0.22f}, {1000.0f, 90.0f},
                         Look().captionSize, Look().information)
                     .gameObject();
    line.SetActive(false);
    specials.Information_text = &line;

    BuildOfferPanel(scene, canvas, specials, ad);
    BuildPickups(scene, specials, parts);

    parts.car = FindCar(scene, options);
    specials.spawnPos = MakePoints(scene, parts.car, "PickupSpawn", kPickupLanes, kPickupAhead);
    specials.spawnPos_reklam = MakePoints(scene, parts.car, "AdPickupSpawn", kAdPickupLanes, kAdPickupAhead);

    // Comes last, so the overlay is added to the canvas after the information line and the offer
    // panel. A second call on the same scene finds the service already set and leaves localAds
    // null.
    if (scene.GetService<platform::RewardedAds>() == nullptr) parts.localAds = &BuildLocalAds(scene, canvas);
    return parts;
}

}  // namespace game
