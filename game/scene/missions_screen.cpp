// missions_screen: see the header.
#include "game/scene/missions_screen.h"

#include "engine/widgets.h"
#include "game/scene/ui_parts.h"

namespace game {
namespace {

using ui_parts::Place;

// A wide banner under the top bar: "Mission complete!".
engine::GameObject& BuildReadyBanner(engine::Scene& scene, engine::GameObject& canvas) {
    // Anchor and pivot are both the top centre, so y is the gap from the top edge: the banner
    // covers 300 to 410 of the canvas height, whatever the canvas width.
    engine::GameObject& banner =
        ui_parts::Panel(scene, canvas, "MissionReady",
                        {{0.0f, 300.0f}, {760.0f, 110.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}}, Look().banner)
            .gameObject();
    ui_parts::Label(scene, banner, "Text", "Mission complete! Claim your diamonds.",
                    {{0.0f, 0.0f}, {740.0f, 100.0f}}, Look().captionSize);
    return banner;
}

// A round red "!" at the upper right corner of the host button.
engine::GameObject& BuildBadge(engine::Scene& scene, engine::GameObject& host) {
    // Anchor and pivot are both the upper right corner and y grows downwards, so (10, -10) pushes
    // the badge out past the corner. 46 of its 56 units still overlap the host each way.
    engine::GameObject& badge =
        ui_parts::Panel(scene, host, "MissionReadyBadge",
                        {{10.0f, -10.0f}, {56.0f, 56.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}}, Look().badge)
            .gameObject();
    ui_parts::Label(scene, badge, "Text", "!", {{0.0f, 0.0f}, {56.0f, 56.0f}}, Look().numberSize);
    return badge;
}

// The full-screen claim animation: a card with the diamonds paid.
engine::GameObject& BuildClaimAnimation(engine::Scene& scene, engine::GameObject& canvas,
                                        gorevler_manager& missions) {
    engine::GameObject& overlay =
        ui_parts::Panel(scene, canvas, "MissionReward", {{0.0f, 0.0f}, {1080.0f, 1920.0f}}, Look().dim)
            .gameObject();
    engine::GameObject& card =
        ui_parts::Panel(scene, overlay, "Card", {{0.0f, -60.0f}, {760.0f, 620.0f}}, Look().card).gameObject();
    ui_parts::Label(scene, card, "Title", "Mission reward",
                    {{0.0f, 40.0f}, {700.0f, 110.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}}, Look().bannerSize);
    ui_parts::Panel(scene, card, "DiamondIcon", {{0.0f, -10.0f}, {180.0f, 180.0f}}, Look().gem).sprite =
        "diamond";
    // A child of the overlay, not of the card, which gives the path
    // "Canvas/MissionReward/Diamonds". It is made after the card so that it draws over it, 210
    // units below the card's own offset (150 against -60). Moving the card does not move this
    // text.
    missions.gorev_elmas_obj =
        &ui_parts::Label(scene, overlay, "Diamonds", "+0", {{0.0f, 150.0f}, {600.0f, 140.0f}},
                         Look().titleSize, engine::TextAnchor::MiddleCenter, Look().gem);
    return overlay;
}

}  // namespace

void BuildMissionsInterface(engine::Scene& scene, engine::GameObject& canvas, gorevler_manager& missions) {
    // Starts the list afresh, so a repeated call does not keep entries from the one before.
    // Afterwards entry 0 is the banner and entry 1, if there is one, the badge.
    missions.gorevcheck_obj.clear();
    missions.gorevcheck_obj.emplace_back(&BuildReadyBanner(scene, canvas));
    // The lookup goes by path, so the main interface has to be built by now. Without the button
    // the list holds just the banner and the build carries on.
    if (engine::GameObject* listButton = scene.Find(kMissionListButtonPath))
        missions.gorevcheck_obj.emplace_back(&BuildBadge(scene, *listButton));
    missions.gorev_odul_obj = &BuildClaimAnimation(scene, canvas, missions);
}

}  // namespace game
