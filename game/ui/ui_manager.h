// UIManager: the main interface. Writes every number of the main display from the live record,
// switches the tab pages, side panels, detail panels, doubler panels, offline versus page and
// bottom bar, completes the name registration, hosts the upgrade economy's operations, the
// mission list and the play clock (run every frame after the Escape check).
//
// Every widget is set by the scene (see BuildMainInterface); a widget that is not set is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/widgets.h"
#include "game/instance_component.h"
#include "game/ui/number_display.h"
#include "game/ui/upgrade_buttons.h"

namespace game {

struct SaveData;
enum class CoinUpgrade;
enum class Doubler;
enum class DiamondItem;

class UIManager : public InstanceComponent<UIManager> {
public:
    using PanelRef = engine::Ref<engine::GameObject>;
    using TextRef = engine::Ref<engine::Text>;

    static constexpr std::string_view kTypeName = "UIManager";
    static constexpr float kStartFadeSeconds = 1.2f;
    static constexpr float kBoomSeconds = 2.0f;
    static constexpr float kRewardNoticeStepSeconds = 1.0f;
    static constexpr int kMissionCount = 6;
    // A mission row's claim button: green when the mission is complete, brown while it is not.
    static constexpr engine::Color kMissionReadyColor{37.0f / 255.0f, 130.0f / 255.0f, 24.0f / 255.0f, 1.0f};
    static constexpr engine::Color kMissionOpenColor{99.0f / 255.0f, 66.0f / 255.0f, 28.0f / 255.0f, 1.0f};

    int extra_km_from_click = 0;  // distance bonus of a running pickup: 0 to 3

    // ---- tab pages and markers
    std::vector<PanelRef> arka;  // 0 improvements, 1 zombie, 2 diamond, 3 stats
    TextRef karakter_ust_text;
    PanelRef Attack_UI_Slider, Zombie_UI_Slider, Sifirlama_UI_Slider, Siralama_UI_Slider;

    // ---- main numbers
    TextRef coinText, sol_ust_coin_amount;
    TextRef Car_All_Damage, Car_All_defense, Car_All_health, Car_All_bullet;
    TextRef km_text, coin_per_second_all_text, diamond_text, diamond_text_store;
    TextRef DamageText, Damage_Coin_Text, HealthText, Health_Coin_Text, DefenseText, Defense_Coin_Text;
    TextRef Zombie_Level_Text, Zombie_Level_Coin_Amount_text;
    TextRef Zombie_Spawn_Time_Text, Zombie_Spawn_Time_Coin_Amount_text;
    TextRef Coin_per_second_text, Coin_per_second_Amount_text;
    TextRef Coin_Increase_From_Monster_text, Coin_Increase_From_Monster_Arttirma_text;
    TextRef Zombie_Spawn_Multiple_Text, Zombie_Spawn_Multiple_Coin_Arttirma_Text;
    TextRef car_attack_speed_text, car_attack_speed_arttirma_coin_text;
    TextRef bullet_multiple_text, bullet_multiple_arttirma_coin_text;
    TextRef Character_Name_text, Character_Score_text;
    TextRef skor_bonus_text, skor_bonus_arttirma_coin_text;

    // ---- detail panels, in the order of Ayrintili_UI_Kontrol 1..15
    PanelRef damage_ayrinti_obj, coin_per_second_obj, coin_bonus_obj, car_level_obj, car_attack_speed_obj,
        bullet_multiple_obj, zombie_level_obj, zombie_spawn_obj, zombie_multiple_obj, skor_bonus_obj,
        defense_ayrinti_obj, health_ayrinti_obj, zombie_level_sifirlama_ayrinti_obj,
        zombie_speed_sifirlama_ayrinti_obj, zombie_multiple_sifirlama_ayrinti_obj;

    // ---- preview lines of the detail panels
    std::vector<TextRef> damage_ayrinti_text, coin_per_second_ayrinti_text, coin_bonus_ayrinti_text,
        car_level_ayrinti_text, car_attack_speed_ayrinti_text, bullet_multiple_ayrinti_text,
        zombie_level_ayrinti_text, zombie_spawn_ayrinti_text, zombie_multiple_ayrinti_text,
        skor_bonus_ayrinti_text, defense_ayrinti_text, health_ayrinti_text;

    // ---- start screen, side panels, bottom bar, offline versus page
    engine::Ref<engine::InputField> characternametext;
    PanelRef start_screen;
    std::vector<PanelRef> sol_ui;  // 8 side panels
    PanelRef New_Alt_UI;
    std::vector<PanelRef> offline_versus_ui;  // 4 parts
    TextRef offline_pts, offline_win, offline_lose;

    // ---- doublers
    PanelRef score2x_buy, coin2x_buy, damage2x_buy;
    PanelRef score2x_alindi, coin2x_alindi, damage2x_alindi;

    PanelRef boom;
    PanelRef start_fade;
    // The coin upgrade buttons: bright when affordable, a flash on a purchase.
    UpgradeButtons upgrade_buttons;
    // The collapse control's caption: "Hide" while the pages show, "Show" while collapsed.
    TextRef collapse_caption;
    // The side-menu entries, greyed out while a battle runs.
    std::vector<engine::Ref<engine::Button>> side_menu_buttons;

    // ---- economy panels
    engine::Ref<engine::InputField> promo_code;
    PanelRef reset_zombie_level_onay, reset_zombie_spawn_onay, reset_zombie_multiple_onay;
    PanelRef reward_notice;                     // overlay of a redeemed code's reward
    std::vector<PanelRef> reward_notice_items;  // at least 15; items 0, 12, 13, 14 are used

    // ---- mission rows (each with an Outline and children gorevN_amount, gorevN_odul, gorevN_buton)
    PanelRef Gorev1, Gorev2, Gorev3, Gorev4, Gorev5, Gorev6;

    // ---- refreshes and panels
    void UIGuncelle();
    void Butun_Verileri_Tekrar_Guncelle();
    void SOL_UI_KONTROL(float gelen);
    void Ayrintili_UI_Kontrol(float gelen);
    void Atak_AC();
    void Zombie_AC();
    void Elmas_Ac();
    void Stats_AC();
    void Diamond_UI_Kontrol();
    void Offline_Versus_Kontrol(float gelen);
    void New_Alt_UI_Ac();
    void New_Alt_UI_Kapat();
    void AdGuncelle();
    void SkorGuncelle(float gelenskor);
    void TestButton(float which);
    void Boom_ac();
    void Gorevler_UI_Duzenle();

    // ---- collapsing the upgrade pages to their tab bar, so the world can be watched
    // The tab bar's collapse control: collapses the pages, or shows the last page again.
    void Sayfalari_Daralt();
    // Whether the upgrade pages are collapsed (by the player, or while a battle runs); the
    // renderer widens the world band then. False with no interface in the scene.
    static bool UpgradePagesCollapsed();
    bool battleRunning() const { return battleRunning_; }

    // ---- upgrade economy
    void AttackArttir();
    void DefenseArttir();
    void HealthArttir();
    void Coin_Per_Second_Arttir();
    void Coin_Increase_From_Zombie_Arttir();
    void Skor_Bonus_Arttirma();
    void Zombie_Spawn_Arttir();
    void Zombie_Spawn_Multiple_Arttir();
    void Car_Attack_Speed_Arttir();
    void Bullet_Multiple_Arttirma();
    void Zombie_Level_Arttir();
    void Zombie_Level_Sifirla();
    void Zombie_Spawn_Sifirla();
    void Zombie_Multiple_Sifirla();
    void Zombie_level_sifirla_ac();
    void Zombie_level_sifirla_Kapa();
    void Zombie_spawn_sifirla_ac();
    void Zombie_spawn_sifirla_Kapa();
    void Zombie_multiple_sifirla_ac();
    void Zombie_multiple_sifirla_Kapa();
    void Coin2x_satin_al();
    void Score2x_satin_al();
    void Damage2x_satin_al();
    void CoinAl_2500();
    void CoinAl_25K();
    void Zombie_appear_10x();
    void Boss_Zombie_appear_5x();
    void PromoGir();
    void Reward_Notice_Kapat();  // the overlay's close button: hides the overlay only

    void Start() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<UIManager>& ops);

private:
    SaveData* Record() const;
    void SetUpgradePagesCollapsed(bool collapsed);
    void ShowPage(int page);
    void SetSideMenuInteractable(bool interactable);

    bool pagesCollapsed_ = false;
    bool collapsedBeforeBattle_ = false;
    bool battleRunning_ = false;
    int shownPage_ = 0;
    void RefreshUpgradeButtons(const SaveData& record);
    void CoinUpgradeThenRefresh(CoinUpgrade upgrade);
    // The row of `upgrade` was bought: it flashes, clicks and counts its value up.
    void Bought(int upgrade);
    void DoublerThenRefresh(Doubler doubler);
    void DiamondItemThenRefresh(DiamondItem item);

    NumberDisplay numbers_;  // writes the numbers of the main display

    engine::Routine StartFade();
    engine::Routine BoomRoutine();
    engine::Routine RewardNotice(int item);
};

}  // namespace game
