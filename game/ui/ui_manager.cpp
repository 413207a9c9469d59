// UIManager: see the header.
#include "game/ui/ui_manager.h"

#include <cstddef>
#include <string>

#include "engine/input.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "game/account/firebase_login.h"
#include "game/config/config.h"
#include "game/data/data_manager.h"
#include "game/data/number_forms.h"
#include "game/data/play_clock.h"
#include "game/online/offline_versus.h"
#include "game/run/random_specials.h"
#include "game/run/rehber.h"
#include "game/run/zombie_manager.h"
#include "game/ui/economy.h"
#include "game/ui/player_name.h"

namespace game {

namespace {

// ---- widget helpers

void Show(const UIManager::PanelRef& panel, bool shown) {
    // A reference that yields no object is skipped, so callers pass panels without checking them
    // first.
    if (engine::GameObject* object = panel.Get()) object->SetActive(shown);
}

// The text is taken by value and moved into the label; without a label it is dropped.
void Put(const UIManager::TextRef& widget, std::string text) {
    if (engine::Text* label = widget.Get()) label->text = std::move(text);
}

// Shows entry `shownIndex` of the panels and hides every other one (all of them for -1).
void ShowOnly(const std::vector<UIManager::PanelRef>& panels, int shownIndex) {
    // The index is compared as an int so that -1 matches no entry. A number past the end hides
    // every panel as well.
    for (std::size_t i = 0; i < panels.size(); ++i) Show(panels[i], static_cast<int>(i) == shownIndex);
}

// The detail panels in the order of their selectors 1..15, and the mission rows 1..6.
using PanelField = UIManager::PanelRef UIManager::*;
// A panel's position plus one is its selector, so selector 4 opens car_level_obj. An entry put in
// the middle would shift the selectors of all those after it.
constexpr PanelField kDetailPanels[] = {&UIManager::damage_ayrinti_obj,
                                        &UIManager::coin_per_second_obj,
                                        &UIManager::coin_bonus_obj,
                                        &UIManager::car_level_obj,
                                        &UIManager::car_attack_speed_obj,
                                        &UIManager::bullet_multiple_obj,
                                        &UIManager::zombie_level_obj,
                                        &UIManager::zombie_spawn_obj,
                                        &UIManager::zombie_multiple_obj,
                                        &UIManager::skor_bonus_obj,
                                        &UIManager::defense_ayrinti_obj,
                                        &UIManager::health_ayrinti_obj,
                                        &UIManager::zombie_level_sifirlama_ayrinti_obj,
                                        &UIManager::zombie_speed_sifirlama_ayrinti_obj,
                                        &UIManager::zombie_multiple_sifirlama_ayrinti_obj};
// Row k belongs to case k of Mission and to the child names that start with "gorev" and k + 1, so
// the three must stay in step.
constexpr PanelField kMissionRows[UIManager::kMissionCount] = {&UIManager::Gorev1, &UIManager::Gorev2,
                                                               &UIManager::Gorev3, &UIManager::Gorev4,
                                                               &UIManager::Gorev5, &UIManager::Gorev6};

// The whole number a panel selector names, or -1 when it is not one.
int WholeSelector(float gelen) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // check has to come before the cast, because converting a float that does not fit an int is
    // undefined.
    if (!(gelen >= 0.0f && gelen <= 100.0f)) return -1;
    const int whole = static_cast<int>(gelen);
    // A fraction is refused instead of rounded: 5.0 gives 5, while 5.5 is cut to 5, differs from
    // it and gives -1.
    return static_cast<float>(whole) == gelen ? whole : -1;
}

// ---- text forms

std::string Short(float value) {
    return ShortNumberForm(static_cast<double>(value));
}

// ---- missions

struct MissionView {
    // What a mission row needs: the two raw numbers decide whether it is complete, and the two
    // texts are what its labels show.
    float progress;
    float target;
    std::string amount;
    std::string reward;
};

// Progress 3 of 10 reads "3/10"; the caller picks the form of both numbers.
std::string Ratio(const std::string& progress, const std::string& target) {
    return progress + "/" + target;
}

// Builds the view anew from the record. Distance, rank and play time are written in the short form
// because the other missions' general form is not used for them; rewards use the general form
// throughout.
MissionView Mission(const SaveData& r, int k) {
    switch (k) {
        case 0:
            return {r.mission_defeat_enemies_current, r.mission_defeat_enemies_max,
                    Ratio(GeneralForm(r.mission_defeat_enemies_current),
                          GeneralForm(r.mission_defeat_enemies_max)),
                    GeneralForm(r.mission_defeat_enemies_odul)};
        case 1:
            return {r.mission_km_pass, r.mission_km_pass_max,
                    Ratio(Short(r.mission_km_pass), Short(r.mission_km_pass_max)),
                    GeneralForm(r.mission_km_pass_odul)};
        case 2:
            return {r.mission_battle_win, r.mission_battle_win_max,
                    Ratio(GeneralForm(r.mission_battle_win), GeneralForm(r.mission_battle_win_max)),
                    GeneralForm(r.mission_battle_win_odul)};
        case 3:
            return {r.mission_spend_diamond, r.mission_spend_diamond_max,
                    Ratio(GeneralForm(r.mission_spend_diamond), GeneralForm(r.mission_spend_diamond_max)),
                    GeneralForm(r.mission_spend_diamond_odul)};
        case 4:
            return {r.mission_reach_rank, r.mission_reach_rank_max,
                    Ratio(Short(r.mission_reach_rank), Short(r.mission_reach_rank_max)),
                    GeneralForm(r.mission_reach_rank_odul)};
        default: {
            // Converted once, so that the completion test and the text work from the same float.
            const auto target = static_cast<float>(r.mission_playtime_max);
            return {r.mission_playtime, target, Ratio(Short(r.mission_playtime), Short(target)),
                    GeneralForm(r.mission_playtime_odul)};
        }
    }
}

}  // namespace

// ---- lifecycle

void UIManager::Start() {
    // The routine waits by itself while the rest of the set-up goes on; it hides start_fade when
    // its time is over.
    StartRoutine(StartFade());
    Show(boom, false);
    Show(reward_notice, false);
    for (const PanelRef* marker :
         {&Attack_UI_Slider, &Zombie_UI_Slider, &Sifirlama_UI_Slider, &Siralama_UI_Slider})
        Show(*marker, false);
    // Entry 0 is the page that Atak_AC opens, so the interface starts on it with the other pages
    // hidden.
    ShowOnly(arka, 0);
    Show(reset_zombie_level_onay, false);
    Show(reset_zombie_spawn_onay, false);
    Show(reset_zombie_multiple_onay, false);
}

void UIManager::Update() {
    // Selector 5 closes the side panels and is the one value SOL_UI_KONTROL accepts during a
    // battle, so Escape works then too.
    if (scene().input().GetKey(engine::KeyCode::Escape)) SOL_UI_KONTROL(5.0f);
    // A true result asks for the buttons to be refreshed, which is left out while there is no
    // record.
    if (upgrade_buttons.Update(scene().time().unscaledDeltaTime()))
        if (const SaveData* r = Record()) RefreshUpgradeButtons(*r);
    // Stands before the record check below, so running counts still finish when there is no
    // record.
    numbers_.Update(scene().time().unscaledDeltaTime());
    // The play clock counts play time and distance once the start gate is open.
    SaveData* record = Record();
    if (record == nullptr) return;
    // Without a login object the gate counts as closed.
    const bool gateOpen = FirebaseLogin::instance != nullptr && FirebaseLogin::instance->onaylandi;
    AdvancePlayClock(*record, gateOpen, scene().time().deltaTime(), extra_km_from_click);
}

// The record is fetched at each use instead of being kept in a member. It can be null, and every
// caller here checks for that.
SaveData* UIManager::Record() const {
    return LiveRecord();
}

// ---- refresh

void UIManager::UIGuncelle() {
    // Operations that change the record call this afterwards, since the labels do not follow the
    // record by themselves. Numbers and buttons are refreshed from the same record.
    const SaveData* record = Record();
    if (record == nullptr) return;
    numbers_.Refresh(*this, *record);
    RefreshUpgradeButtons(*record);
}

void UIManager::RefreshUpgradeButtons(const SaveData& record) {
    // The number of zombie templates, or 0 without a spawner. Zombie_Level_Arttir hands the same
    // count to BuyZombieLevel, so the buttons and the purchase work from one number.
    const std::size_t templates =
        ZombieManager::instance != nullptr ? ZombieManager::instance->Zombies.size() : 0;
    upgrade_buttons.Refresh(record, templates);
}

void UIManager::Butun_Verileri_Tekrar_Guncelle() {
    // Closes the side panels, then sets the doublers' buy and bought marks, and hides the detail
    // panels with selector 0.
    SOL_UI_KONTROL(5.0f);
    Diamond_UI_Kontrol();
    Ayrintili_UI_Kontrol(0.0f);
    // A player whose record holds a registered name is never asked for one again. One without a
    // name is asked by the tour's name step, or here when the tour is already behind them.
    if (const SaveData* record = Record())
        Show(start_screen, !HasRegisteredName(*record) && record->rehber >= Rehber::kFinishedValue);
}

// ---- panels

void UIManager::SOL_UI_KONTROL(float gelen) {
    const int selector = WholeSelector(gelen);
    // While a battle runs no side panel opens over it (closing them all still works).
    if (battleRunning_ && selector != 5) return;
    // Selectors 1 to 4 mean entries 0 to 3 and selectors 6 to 9 entries 4 to 7, because 5 is taken
    // by closing all: selector 7 opens entry 5. Any other value, 0 and fractions included, changes
    // nothing.
    if (selector >= 1 && selector <= 4)
        ShowOnly(sol_ui, selector - 1);
    else if (selector >= 6 && selector <= 9)
        ShowOnly(sol_ui, selector - 2);
    else if (selector == 5)
        ShowOnly(sol_ui, -1);
}

void UIManager::Ayrintili_UI_Kontrol(float gelen) {
    const int selector = WholeSelector(gelen);
    // Refused before the loop, so that an unknown selector leaves the open panel as it is; in the
    // loop it would match nothing and hide them all.
    if (selector < 0 || selector > 15) return;
    int index = 0;
    // The index is raised before it is compared, so the first panel answers to 1.
    for (PanelRef UIManager::*panel : kDetailPanels) Show(this->*panel, ++index == selector);  // 0 hides all
}

void UIManager::Atak_AC() {
    Put(karakter_ust_text, "Improvements");
    // ShowPage also expands the pages if they were collapsed, so choosing a page always brings it
    // into view.
    ShowPage(0);
}

void UIManager::Zombie_AC() {
    Put(karakter_ust_text, "Improvements");
    ShowPage(1);
    Show(Zombie_UI_Slider, true);
    Show(Attack_UI_Slider, false);
    Show(Siralama_UI_Slider, false);
    Show(Sifirlama_UI_Slider, false);
}

void UIManager::Elmas_Ac() {
    Put(karakter_ust_text, "Diamond");
    ShowPage(2);
    Show(Sifirlama_UI_Slider, true);
    Show(Attack_UI_Slider, false);
    Show(Zombie_UI_Slider, false);
    Show(Siralama_UI_Slider, false);
}

void UIManager::Stats_AC() {
    Put(karakter_ust_text, "Stats");
    ShowPage(3);
}

void UIManager::Diamond_UI_Kontrol() {
    const SaveData* record = Record();
    if (record == nullptr) return;
    // The rows refer to this object's own widgets and copy just the flag.
    const struct {
        float flag;
        const PanelRef& buy;
        const PanelRef& bought;
    } pairs[] = {{record->score_2x, score2x_buy, score2x_alindi},
                 {record->coin_2x, coin2x_buy, coin2x_alindi},
                 {record->Damage2x, damage2x_buy, damage2x_alindi}};
    for (const auto& pair : pairs) {
        // The flag is the factor itself: at 2 or more the doubler is owned and its bought mark
        // replaces the buy button, while at 1 the buy button shows.
        const bool owned = pair.flag >= 2.0f;
        Show(pair.buy, !owned);
        Show(pair.bought, owned);
    }
}

void UIManager::Offline_Versus_Kontrol(float gelen) {
    // The request comes first (0: the board, 1: the player's own numbers), then the parts change.
    static constexpr bool kBoard[4] = {true, true, false, true};
    const int selector = WholeSelector(gelen);
    // Refused before any request is made, so a wrong value neither asks for data nor changes the
    // parts.
    if (selector != 0 && selector != 1) return;
    // Without the object no data is requested, but the parts below still change.
    if (Offline_versus* offline = Offline_versus::instance) {
        if (selector == 0)
            offline->Take_Datas_All();
        else
            offline->Take_Datas();
    }
    // The two views are opposites: the board shows parts 0, 1 and 3, and the player's own numbers
    // show part 2 alone. Entries beyond the four in kBoard are left as they are.
    for (std::size_t i = 0; i < offline_versus_ui.size() && i < 4; ++i)
        Show(offline_versus_ui[i], selector == 0 ? kBoard[i] : !kBoard[i]);
}

void UIManager::New_Alt_UI_Ac() {
    Show(New_Alt_UI, true);
    // The battle is over: the interface comes back as it was before it.
    battleRunning_ = false;
    SetSideMenuInteractable(true);
    SetUpgradePagesCollapsed(collapsedBeforeBattle_);
}

void UIManager::New_Alt_UI_Kapat() {
    Show(New_Alt_UI, false);
    // A battle starts: it is watched, not hidden behind the pages, and nothing can start another.
    if (!battleRunning_) collapsedBeforeBattle_ = pagesCollapsed_;
    // Set after the test above, which saves the collapsed state on the first call of a battle
    // alone. A repeated call would otherwise save the battle's own collapsed state, and the pages
    // would stay hidden when the battle ends.
    battleRunning_ = true;
    SetSideMenuInteractable(false);
    // Goes through the common method, which also remembers the open page for New_Alt_UI_Ac to
    // bring back.
    SetUpgradePagesCollapsed(true);
}

// ---- collapsing the upgrade pages

bool UIManager::UpgradePagesCollapsed() {
    // Callable without an object; with no manager the pages count as not collapsed.
    return instance != nullptr && instance->pagesCollapsed_;
}

void UIManager::Sayfalari_Daralt() {
    // The player's toggle is ignored during a battle, so it cannot undo the collapse that
    // New_Alt_UI_Kapat made.
    if (battleRunning_) return;
    SetUpgradePagesCollapsed(!pagesCollapsed_);
}

void UIManager::SetUpgradePagesCollapsed(bool collapsed) {
    // Done just on the change from expanded to collapsed. A second collapse would find every page
    // hidden and forget the one to return to.
    if (collapsed && !pagesCollapsed_) {
        // Remember the page shown, so expanding shows it again.
        shownPage_ = -1;
        // If several pages are active the last one is remembered; if none is, -1 stays. With page
        // 2 open, collapsing stores 2 and expanding shows page 2 again.
        for (std::size_t i = 0; i < arka.size(); ++i)
            if (arka[i] && arka[i]->activeSelf()) shownPage_ = static_cast<int>(i);
    }
    pagesCollapsed_ = collapsed;
    // When expanding with no page remembered, the pages are left as they are.
    if (collapsed)
        ShowOnly(arka, -1);
    else if (shownPage_ >= 0)
        ShowOnly(arka, shownPage_);
    // The title is shown and hidden with the pages. The text is tested before its object is asked
    // for, and an empty panel reference makes Show do nothing.
    Show(karakter_ust_text ? PanelRef(&karakter_ust_text->gameObject()) : PanelRef(), !collapsed);
    Put(collapse_caption, collapsed ? "Show" : "Hide");
}

// Sets the state directly instead of calling SetUpgradePagesCollapsed(false), which would first
// bring back the page remembered from before.
void UIManager::ShowPage(int page) {
    pagesCollapsed_ = false;
    shownPage_ = page;
    ShowOnly(arka, page);
    Show(karakter_ust_text ? PanelRef(&karakter_ust_text->gameObject()) : PanelRef(), true);
    Put(collapse_caption, "Hide");
}

void UIManager::SetSideMenuInteractable(bool interactable) {
    // Entries without a button are skipped, so the list may have gaps.
    for (const engine::Ref<engine::Button>& button : side_menu_buttons)
        if (engine::Button* b = button.Get()) b->interactable = interactable;
}

void UIManager::AdGuncelle() {
    // The name screen closes even when there is no record or input field; the name then stays as
    // it was.
    Show(start_screen, false);
    SaveData* record = Record();
    if (record != nullptr && characternametext) record->character_name = characternametext->text();
    UIGuncelle();
}

void UIManager::SkorGuncelle(float gelenskor) {
    // The score is added to, not replaced: 100 with 25 passed in becomes 125.
    if (SaveData* record = Record()) record->character_score += gelenskor;
    UIGuncelle();
}

void UIManager::TestButton(float which) {
    if (SaveData* record = Record()) {
        // The value is compared exactly, so anything other than 1, 2 or 3 leads to a refresh
        // alone.
        if (which == 1.0f)
            record->diamond += 1000.0f;
        else if (which == 2.0f)
            record->Coin += 15000.0f;
        else if (which == 3.0f)
            record->character_score += 7200.0f;
    }
    UIGuncelle();
}

void UIManager::Boom_ac() {
    StartRoutine(BoomRoutine());
}

// ---- missions

void UIManager::Gorevler_UI_Duzenle() {
    const SaveData* record = Record();
    if (record == nullptr) return;
    for (int k = 0; k < kMissionCount; ++k) {
        engine::GameObject* row = (this->*kMissionRows[k]).Get();
        // A missing row is passed over and the missions after it are still filled in.
        if (row == nullptr) continue;
        const MissionView mission = Mission(*record, k);
        // The row's children are found by name: row 0 looks for "gorev1_amount", "gorev1_odul" and
        // "gorev1_buton". A child with another name is skipped without any message.
        const std::string prefix = "gorev" + std::to_string(k + 1);
        engine::Transform& rowTransform = row->transform();
        if (engine::Transform* amount = rowTransform.Find(prefix + "_amount"))
            if (auto* text = amount->gameObject().GetComponent<engine::Text>()) text->text = mission.amount;
        if (engine::Transform* reward = rowTransform.Find(prefix + "_odul"))
            if (auto* text = reward->gameObject().GetComponent<engine::Text>()) text->text = mission.reward;
        engine::Transform* button = rowTransform.Find(prefix + "_buton");
        // A row without its button gets its texts but is not moved, outlined or coloured.
        if (button == nullptr) continue;
        // Progress beyond the target still counts as complete, as with 12 of 10.
        const bool complete = mission.progress >= mission.target;
        // Completed rows move to the front of their parent. They are handled in order, so if
        // missions 2 and 5 under one parent are both complete, 5 ends up before 2.
        if (complete) rowTransform.SetAsFirstSibling();
        // Set both ways, so a row whose mission is open again loses its outline; the button's
        // colour below works likewise.
        if (auto* outline = row->GetComponent<engine::Outline>()) outline->SetEnabled(complete);
        if (auto* image = button->gameObject().GetComponent<engine::Image>())
            image->color = complete ? kMissionReadyColor : kMissionOpenColor;
    }
}

// ---- upgrade economy

void UIManager::CoinUpgradeThenRefresh(CoinUpgrade upgrade) {
    SaveData* record = Record();
    // A refused purchase stops here, with no refresh and no count.
    if (record == nullptr || !BuyCoinUpgrade(*record, upgrade)) return;
    // Has to come before Bought: the refresh stores the new value and the one before it, and the
    // count runs between those two.
    UIGuncelle();
    // The upgrade's enum value is also its number in upgrade_buttons, so the order of one cannot
    // change without the other.
    Bought(static_cast<int>(upgrade));
}

void UIManager::Bought(int upgrade) {
    upgrade_buttons.Bought(upgrade);
    // The label of the upgrade's value picks the number to count. If the label is null or belongs
    // to no main number, no count starts and the refreshed text stays.
    numbers_.CountUp(upgrade_buttons.ValueOf(upgrade));
}

// This and the one-line operations after it give CoinUpgradeThenRefresh a fixed upgrade, so each
// can be called without an argument. The purchase, the refresh and the count are the same for all
// of them.
void UIManager::AttackArttir() {
    CoinUpgradeThenRefresh(CoinUpgrade::Attack);
}
void UIManager::DefenseArttir() {
    CoinUpgradeThenRefresh(CoinUpgrade::Defense);
}
void UIManager::HealthArttir() {
    CoinUpgradeThenRefresh(CoinUpgrade::Health);
}
void UIManager::Coin_Per_Second_Arttir() {
    CoinUpgradeThenRefresh(CoinUpgrade::CoinPerSecond);
}
void UIManager::Coin_Increase_From_Zombie_Arttir() {
    CoinUpgradeThenRefresh(CoinUpgrade::CoinFromZombie);
}
void UIManager::Skor_Bonus_Arttirma() {
    CoinUpgradeThenRefresh(CoinUpgrade::ScoreBonus);
}
void UIManager::Zombie_Spawn_Arttir() {
    CoinUpgradeThenRefresh(CoinUpgrade::SpawnTime);
}
void UIManager::Zombie_Spawn_Multiple_Arttir() {
    CoinUpgradeThenRefresh(CoinUpgrade::SpawnMultiple);
}
void UIManager::Car_Attack_Speed_Arttir() {
    CoinUpgradeThenRefresh(CoinUpgrade::AttackSpeed);
}
void UIManager::Bullet_Multiple_Arttirma() {
    CoinUpgradeThenRefresh(CoinUpgrade::BulletMultiple);
}

void UIManager::Zombie_Level_Arttir() {
    SaveData* record = Record();
    ZombieManager* spawner = ZombieManager::instance;
    // Unlike the coin upgrades this one needs the spawner as well, because the purchase takes the
    // number of zombie templates.
    if (record == nullptr || spawner == nullptr) return;
    if (!BuyZombieLevel(*record, spawner->Zombies.size())) return;
    UIGuncelle();
    // The zombie level is not a CoinUpgrade, so its button number comes from UpgradeButtons; the
    // refresh again comes first.
    Bought(UpgradeButtons::kZombieLevel);
}

void UIManager::Zombie_Level_Sifirla() {
    // A reset does not go through Bought, so the value changes at once instead of counting.
    if (SaveData* record = Record()) ResetZombieLevel(*record);
    UIGuncelle();
}

void UIManager::Zombie_Spawn_Sifirla() {
    if (SaveData* record = Record()) ResetZombieSpawn(*record);
    UIGuncelle();
}

void UIManager::Zombie_Multiple_Sifirla() {
    if (SaveData* record = Record()) ResetZombieMultiple(*record);
    UIGuncelle();
}

// Opens the confirmation panel and leaves the record alone. The reset is Zombie_Level_Sifirla,
// which does not close the panel; Zombie_level_sifirla_Kapa does. The spawn and multiple panels
// work the same way.
void UIManager::Zombie_level_sifirla_ac() {
    Show(reset_zombie_level_onay, true);
}
void UIManager::Zombie_level_sifirla_Kapa() {
    Show(reset_zombie_level_onay, false);
}
void UIManager::Zombie_spawn_sifirla_ac() {
    Show(reset_zombie_spawn_onay, true);
}
void UIManager::Zombie_spawn_sifirla_Kapa() {
    Show(reset_zombie_spawn_onay, false);
}
void UIManager::Zombie_multiple_sifirla_ac() {
    Show(reset_zombie_multiple_onay, true);
}
void UIManager::Zombie_multiple_sifirla_Kapa() {
    Show(reset_zombie_multiple_onay, false);
}

void UIManager::DoublerThenRefresh(Doubler doubler) {
    SaveData* record = Record();
    if (record == nullptr || !BuyDoubler(*record, doubler)) return;
    UIGuncelle();
    // UIGuncelle does not touch the buy and bought marks, so they are switched here after a
    // successful purchase.
    Diamond_UI_Kontrol();
}

void UIManager::Coin2x_satin_al() {
    DoublerThenRefresh(Doubler::Coin);
}
void UIManager::Score2x_satin_al() {
    DoublerThenRefresh(Doubler::Score);
}
void UIManager::Damage2x_satin_al() {
    DoublerThenRefresh(Doubler::Damage);
}

namespace {
// Information texts of the bonus line for the two zombie items.
constexpr float kTenZombiesInformation = 2.0f;
constexpr float kFiveBossesInformation = 16.0f;
}  // namespace

void UIManager::DiamondItemThenRefresh(DiamondItem diamondItem) {
    SaveData* record = Record();
    // This test takes no payment: the item's effects come first and PayDiamondItem follows at the
    // end.
    if (record == nullptr || !CanBuyDiamondItem(*record, diamondItem)) return;
    // The zombie items announce themselves on the bonus information line first.
    const bool tenZombies = diamondItem == DiamondItem::TenZombies;
    // Without this object the announcement is left out and the purchase goes on.
    if (RandomSpecials* specials = RandomSpecials::instance;
        specials && (tenZombies || diamondItem == DiamondItem::FiveBosses)) {
        // Chooses the text, so it is set before the information line is opened.
        specials->which = tenZombies ? kTenZombiesInformation : kFiveBossesInformation;
        specials->Information_Ac();
    }
    if (ZombieManager* spawner = ZombieManager::instance) {
        if (diamondItem == DiamondItem::TenZombies) spawner->EkstraZombie(10);
        if (diamondItem == DiamondItem::FiveBosses) spawner->EkstraZombie_Boss(5);
    }
    // The coin items have no step of their own above, so their whole effect on the record comes
    // from this call.
    PayDiamondItem(*record, diamondItem);
    UIGuncelle();
}

void UIManager::CoinAl_2500() {
    DiamondItemThenRefresh(DiamondItem::Coins2500);
}
void UIManager::CoinAl_25K() {
    DiamondItemThenRefresh(DiamondItem::Coins25K);
}
void UIManager::Zombie_appear_10x() {
    DiamondItemThenRefresh(DiamondItem::TenZombies);
}
void UIManager::Boss_Zombie_appear_5x() {
    DiamondItemThenRefresh(DiamondItem::FiveBosses);
}

void UIManager::PromoGir() {
    SaveData* record = Record();
    const Config* config = scene().GetService<Config>();
    engine::InputField* field = promo_code.Get();
    // All three are needed: the record to reward, the configuration for the codes and the field
    // for what was typed.
    if (record == nullptr || config == nullptr || field == nullptr) return;
    const int redeemed = RedeemPromotionCode(*record, config->promotionCodes, field->text());
    // A negative result means that nothing was redeemed. The typed text then stays in the field,
    // and the index below is known not to be negative.
    if (redeemed < 0) return;
    StartRoutine(RewardNotice(kPromotionRewards[static_cast<std::size_t>(redeemed)].noticeItem));
    SOL_UI_KONTROL(5.0f);
    // Cleared on success alone, so another press does not send the same code again.
    field->SetText("");
}

void UIManager::Reward_Notice_Kapat() {
    // RewardNotice leaves the panel open when it ends, so closing it is a separate operation.
    Show(reward_notice, false);
}

// ---- timed routines

engine::Routine UIManager::StartFade() {
    Show(start_fade, true);
    // The routine pauses here and its caller carries on; the line below runs after the wait.
    co_await engine::WaitSeconds{kStartFadeSeconds};
    Show(start_fade, false);
}

engine::Routine UIManager::BoomRoutine() {
    Show(boom, true);
    co_await engine::WaitSeconds{kBoomSeconds};
    Show(boom, false);
}

engine::Routine UIManager::RewardNotice(int item) {
    Show(reward_notice, true);
    // Hides what an earlier reward left showing, so the notice starts empty.
    ShowOnly(reward_notice_items, -1);
    co_await engine::WaitSeconds{kRewardNoticeStepSeconds};
    // A negative item turns into a very large number in this cast, so one comparison refuses both
    // ends of the range.
    if (static_cast<std::size_t>(item) < reward_notice_items.size())
        Show(reward_notice_items[static_cast<std::size_t>(item)], true);
    co_await engine::WaitSeconds{kRewardNoticeStepSeconds};
    // Entry 0 comes last whatever the item is. The panel is empty at first, shows the item after
    // one step and entry 0 after two.
    if (!reward_notice_items.empty()) Show(reward_notice_items[0], true);
}

// ---- operations

void UIManager::RegisterOperations(engine::OperationBinder<UIManager>& ops) {
    using U = UIManager;
    // Refreshes and panels.
    ops.Add("UIGuncelle", &U::UIGuncelle);
    // The text is separate from the method's name: renaming a method leaves its operation's name
    // alone, while a changed text no longer answers to the old name, and the compiler cannot
    // notice.
    ops.Add("Butun_Verileri_Tekrar_Guncelle", &U::Butun_Verileri_Tekrar_Guncelle);
    // The panel selectors arrive as floats, which is why these methods pass them through
    // WholeSelector before using them.
    ops.Add("SOL_UI_KONTROL", &U::SOL_UI_KONTROL);
    ops.Add("Ayrintili_UI_Kontrol", &U::Ayrintili_UI_Kontrol);
    ops.Add("Atak_AC", &U::Atak_AC);
    ops.Add("Zombie_AC", &U::Zombie_AC);
    ops.Add("Elmas_Ac", &U::Elmas_Ac);
    ops.Add("Stats_AC", &U::Stats_AC);
    ops.Add("Diamond_UI_Kontrol", &U::Diamond_UI_Kontrol);
    ops.Add("Offline_Versus_Kontrol", &U::Offline_Versus_Kontrol);
    ops.Add("New_Alt_UI_Ac", &U::New_Alt_UI_Ac);
    ops.Add("New_Alt_UI_Kapat", &U::New_Alt_UI_Kapat);
    ops.Add("Sayfalari_Daralt", &U::Sayfalari_Daralt);
    ops.Add("AdGuncelle", &U::AdGuncelle);
    ops.Add("SkorGuncelle", &U::SkorGuncelle);
    ops.Add("TestButton", &U::TestButton);
    ops.Add("Boom_ac", &U::Boom_ac);
    ops.Add("Gorevler_UI_Duzenle", &U::Gorevler_UI_Duzenle);
    // Upgrade economy.
    ops.Add("AttackArttir", &U::AttackArttir);
    // The shared helpers such as CoinUpgradeThenRefresh are not registered, just the operations
    // that call them with a fixed choice. A new upgrade therefore needs its own method and its own
    // line here.
    ops.Add("DefenseArttir", &U::DefenseArttir);
    ops.Add("HealthArttir", &U::HealthArttir);
    ops.Add("Coin_Per_Second_Arttir", &U::Coin_Per_Second_Arttir);
    ops.Add("Coin_Increase_From_Zombie_Arttir", &U::Coin_Increase_From_Zombie_Arttir);
    ops.Add("Skor_Bonus_Arttirma", &U::Skor_Bonus_Arttirma);
    ops.Add("Zombie_Spawn_Arttir", &U::Zombie_Spawn_Arttir);
    ops.Add("Zombie_Spawn_Multiple_Arttir", &U::Zombie_Spawn_Multiple_Arttir);
    ops.Add("Car_Attack_Speed_Arttir", &U::Car_Attack_Speed_Arttir);
    ops.Add("Bullet_Multiple_Arttirma", &U::Bullet_Multiple_Arttirma);
    ops.Add("Zombie_Level_Arttir", &U::Zombie_Level_Arttir);
    ops.Add("Zombie_Level_Sifirla", &U::Zombie_Level_Sifirla);
    ops.Add("Zombie_Spawn_Sifirla", &U::Zombie_Spawn_Sifirla);
    ops.Add("Zombie_Multiple_Sifirla", &U::Zombie_Multiple_Sifirla);
    ops.Add("Zombie_level_sifirla_ac", &U::Zombie_level_sifirla_ac);
    ops.Add("Zombie_level_sifirla_Kapa", &U::Zombie_level_sifirla_Kapa);
    ops.Add("Zombie_spawn_sifirla_ac", &U::Zombie_spawn_sifirla_ac);
    ops.Add("Zombie_spawn_sifirla_Kapa", &U::Zombie_spawn_sifirla_Kapa);
    ops.Add("Zombie_multiple_sifirla_ac", &U::Zombie_multiple_sifirla_ac);
    ops.Add("Zombie_multiple_sifirla_Kapa", &U::Zombie_multiple_sifirla_Kapa);
    ops.Add("Coin2x_satin_al", &U::Coin2x_satin_al);
    ops.Add("Score2x_satin_al", &U::Score2x_satin_al);
    ops.Add("Damage2x_satin_al", &U::Damage2x_satin_al);
    ops.Add("CoinAl_2500", &U::CoinAl_2500);
    ops.Add("CoinAl_25K", &U::CoinAl_25K);
    ops.Add("Zombie_appear_10x", &U::Zombie_appear_10x);
    ops.Add("Boss_Zombie_appear_5x", &U::Boss_Zombie_appear_5x);
    ops.Add("PromoGir", &U::PromoGir);
    ops.Add("Reward_Notice_Kapat", &U::Reward_Notice_Kapat);
}

}  // namespace game
