// BattleArea: see the header.
#include "game/battle/battle_area.h"

#include <cmath>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "game/battle/enemy_attack.h"
#include "game/data/data_manager.h"
#include "game/data/number_forms.h"
#include "game/garage/car_appearance.h"
#include "game/garage/car_select.h"
#include "game/online/siralama.h"
#include "game/online/versus_system.h"
#include "game/run/audio_manager.h"
#include "game/run/automatic_attack.h"
#include "game/run/car_features.h"
#include "game/run/car_health.h"
#include "game/run/road_manager.h"
#include "game/run/zombie_class.h"
#include "game/run/zombie_manager.h"
#include "game/ui/gorevler_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// Lays a timed fight over the idle run and later takes it off again. PreapreForBattle stops the
// run, places the player's car and starts several waits of kCountdownSeconds, after which the
// opponent appears, the player's health is refreshed and shooting begins. Update drives the
// visible countdown and the time limit. The outcome enters through Send_Notif, which EndOnTime
// also uses, and the result panel and record changes follow after a delay. StartEveryThing then
// restores the idle run from saved positions, and which_battle must be set by the time the result
// is worked out.
constexpr float kCloseEverySidePanel = 5.0f;
constexpr engine::Quat kUnrotated{1.0f, 0.0f, 0.0f, 0.0f};

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& widget, const std::string& text) {
    if (engine::Text* t = widget.Get()) t->text = text;
}

// An index past the end and an empty reference both give null, so callers need a single test.
engine::Text* TextAt(const std::vector<engine::Ref<engine::Text>>& texts, std::size_t index) {
    return index < texts.size() ? texts[index].Get() : nullptr;
}

engine::GameObject* PointAt(const std::vector<engine::Ref<engine::GameObject>>& points, std::size_t index) {
    return index < points.size() ? points[index].Get() : nullptr;
}

// A number with no decimals ("f0"): rounded half away from zero, never "-0".
std::string NoDecimals(float value) {
    // Examples: 2.5 gives "3", 0.4 gives "0" and -0.02 gives "0".
    const long rounded = std::lround(value);
    return std::to_string(rounded == 0 ? 0L : rounded);
}

void SavePositions(const std::vector<engine::Ref<engine::GameObject>>& objects,
                   std::vector<engine::Vec3>& into) {
    // An empty reference still keeps its slot, so index i means the same object here and in
    // RestorePositions.
    into.resize(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (const engine::GameObject* o = objects[i].Get()) into[i] = o->transform().position();
}

void RestorePositions(const std::vector<engine::Ref<engine::GameObject>>& objects,
                      const std::vector<engine::Vec3>& from) {
    // Both sizes are checked, so if the object list has changed since the save, only indexes
    // present in both are restored.
    for (std::size_t i = 0; i < objects.size() && i < from.size(); ++i)
        if (engine::GameObject* o = objects[i].Get()) o->transform().SetPosition(from[i]);
}

CarHealth* OwnCarHealth(const engine::Ref<engine::GameObject>& car) {
    engine::GameObject* o = car.Get();
    return o != nullptr ? o->GetComponent<CarHealth>() : nullptr;
}

}  // namespace

// ---- set-up

void BattleArea::PreapreForBattle(BattleReady new_battle) {
    // An inactive record leaves the idle run untouched.
    if (!new_battle.IsBattleActive) return;
    if (UIManager* ui = UIManager::instance) {
        ui->New_Alt_UI_Kapat();
        ui->SOL_UI_KONTROL(kCloseEverySidePanel);
    }
    StartRoutine(MusicPlay());
    if (Car_Select::instance != nullptr) Car_Select::instance->GarageKapat();
    StopEveryThing();
    PrepareEveything();
    BattleUIAC(new_battle.kendi_adi, new_battle.versus_adi);
    // The routine takes the record by value, because it resumes seconds after this function and
    // its parameter are gone.
    StartRoutine(StartEnemyCar(new_battle));
    StartRoutine(StartOwnCar());
    ChangeSkybox(Versus_SkyBox.get());
    // This only permits the time limit to run; StartEnemyCar gives it its length once the
    // countdown is over.
    is_battle_end = false;
}

void BattleArea::TakeFirstPosz() {
    if (const engine::GameObject* car = own_car.Get()) hold_old_pos = car->transform().position();
    SavePositions(firstpos_everything_evler, firstpos_evler);
    SavePositions(firstpos_everything_roads, firstpos_roads);
}

void BattleArea::LoadFirstPosz() {
    RestorePositions(firstpos_everything_evler, firstpos_evler);
    RestorePositions(firstpos_everything_roads, firstpos_roads);
    if (engine::GameObject* car = own_car.Get()) car->transform().SetPosition(hold_old_pos);
}

void BattleArea::StopEveryThing() {
    // After the countdown StartBullet starts AutomaticAttack again, while the zombies and car
    // features wait for StartEveryThing.
    if (ZombieManager::instance != nullptr) ZombieManager::instance->StopEverything();
    if (AutomaticAttack::instance != nullptr) AutomaticAttack::instance->StopEverything();
    if (CarFeatures::instance != nullptr) CarFeatures::instance->Stop_Everything();
}

void BattleArea::PrepareEveything() {
    engine::GameObject* car = own_car.Get();
    const engine::GameObject* spot = PointAt(TeleportPoints, 0);
    if (car != nullptr && spot != nullptr) car->transform().SetPosition(spot->transform().position());
}

void BattleArea::BattleUIAC(const std::string& kendi_adi, const std::string& versus_adi) {
    // Putting the value inside the range 0 to kCountdownSeconds is what makes Update begin
    // counting.
    sure = kCountdownSeconds;
    SetShown(battle_ui, true);
    if (engine::Text* caption = TextAt(texts, 0)) caption->text = kendi_adi + " VS " + versus_adi;
    // Shows "3" at once instead of leaving the old text until the next frame.
    WriteCountdown();
    // Kept beyond the countdown for the result caption and for the Istek_Sil2 call in
    // StartEveryThing.
    keep_the_versus_name = versus_adi;
    // Both steps are named by string, matching the entries in RegisterOperations; a renamed entry
    // has to be changed here too.
    Invoke("BattleUIKAPA", kCountdownSeconds);
    Invoke("StartBullet", kCountdownSeconds);
}

void BattleArea::BattleUIKAPA() {
    SetShown(battle_ui, false);
}

void BattleArea::StartBullet() {
    if (AutomaticAttack::instance != nullptr) AutomaticAttack::instance->StartEverything();
}

void BattleArea::ChangeSkybox(const engine::SkyMaterial* material) {
    // Without a material the current sky stays and a warning is logged; the rest of the battle
    // set-up is not affected.
    if (material == nullptr) {
        engine::Log::Warning(kMissingSkyLog);
        return;
    }
    scene().SetSky(material);
    // Ambient light is derived from the sky, so it is recomputed after the new sky is set.
    scene().RecomputeAmbient();
}

void BattleArea::WriteCountdown() {
    if (engine::Text* countdownText = TextAt(texts, 2)) countdownText->text = NoDecimals(sure);
}

// ---- routines

engine::Routine BattleArea::MusicPlay() {
    co_await engine::WaitSeconds{kMusicDelay};
    if (audioManager* audio = audioManager::instance) {
        audio->CountDownCalistir();
        audio->Battlearea_Calistir();
    }
}

engine::Routine BattleArea::StartEnemyCar(BattleReady new_battle) {
    co_await engine::WaitSeconds{kCountdownSeconds};
    const engine::GameObject* original = enemy_car.Get();
    const engine::GameObject* spot = PointAt(TeleportPoints, 1);
    // Without a template or a second teleport point no opponent appears and no time limit starts.
    if (original == nullptr || spot == nullptr) co_return;

    engine::GameObject& car = scene().Instantiate(*original, spot->transform().position(), kUnrotated);
    if (auto* looks = car.GetComponent<Car_Appearance>()) {
        // The record holds the indexes as floats; the cast drops any fraction, so 2.0 selects 2.
        looks->SetWhichCar(static_cast<int>(new_battle.which_car));
        looks->SetWhichHat(static_cast<int>(new_battle.which_hat));
    }
    if (auto* zombie = car.GetComponent<ZombieClass>()) {
        zombie->is_car = true;
        zombie->Health = new_battle.health;
        zombie->Defense = new_battle.defense;
        if (engine::Slider* bar = zombie->healthbar.Get()) bar->maxValue = new_battle.health;
        zombie->car_name = new_battle.versus_adi;
        // These two calls take no arguments, so the health, defense, bar maximum and name have to
        // be filled in before them.
        zombie->FirstHealtTakeFor_enemy();
        zombie->Guncelle();
    }
    if (auto* weapon = car.GetComponent<EnemyAttack>()) {
        // Float division keeps the fraction: an attack of 14 becomes 1.4.
        weapon->attack = new_battle.attack / 10.0f;
        weapon->attack_speed = new_battle.attack_speed;
        weapon->bullet_multiple = new_battle.bullet_multiple;
        weapon->damage_2x = new_battle.damage_2x;
        weapon->DelayTime = new_battle.attack_speed;
    }
    New_enemy_car = &car;
    // The limit counts from the opponent's arrival, so the three seconds of countdown are not
    // taken from the 240.
    fightTimeLeft_ = kBattleTimeLimitSeconds;
    car.transform().SetPosition(spot->transform().position());
    // The car was created unrotated and takes the teleport point's facing here.
    car.transform().SetRotation(spot->transform().rotation());
}

engine::Routine BattleArea::StartOwnCar() {
    co_await engine::WaitSeconds{kCountdownSeconds};
    if (CarHealth* health = OwnCarHealth(own_car)) health->Max_Health_Guncelle();
}

// ---- result

void BattleArea::Send_Notif(float winorlose) {
    // Set at once, not after the result delay, so that Update cannot let the time limit report a
    // second outcome in between.
    is_battle_end = true;
    fightTimeLeft_ = 0.0f;
    // After a loss the opponent is still standing and has to be removed. A win on time is handled
    // in EndOnTime, after this call.
    if (winorlose == kBattleLost)
        if (engine::GameObject* car = New_enemy_car.Get())
            if (auto* zombie = car->GetComponent<ZombieClass>()) zombie->Destroy_Enemy_Car();
    StartRoutine(BattleWin_or_Lose(winorlose));
    if (RoadManager::instance != nullptr) RoadManager::instance->once = false;
}

void BattleArea::ShowResult(bool offlineShown, const std::string& points, bool won) {
    // Set for every result, so a friend battle hides what an earlier random battle left visible,
    // and its empty points text clears the old one.
    SetShown(offline_obj, offlineShown);
    SetText(pts_text, points);
    SetShown(win_or_lose_obj, true);
    if (engine::Text* caption = win_or_lose_text.Get()) {
        caption->text = won ? "You Win" : "You Lose";
        caption->color = won ? kWinColor : kLoseColor;
    }
    SetText(versus_name_for_win_or_lose, "vs " + keep_the_versus_name);
    if (audioManager* audio = audioManager::instance) {
        if (won)
            audio->Battle_Success_Calistir();
        else
            audio->Battle_Fail_Calistir();
    }
}

engine::Routine BattleArea::BattleWin_or_Lose(float winorlose) {
    co_await engine::WaitSeconds{kResultDelay};
    // The battle kind is read after the delay, not when the result was reported, so it must stay
    // unchanged until then. Any other kind ends here without panel, points or saving.
    if (which_battle != kRandomBattle && which_battle != kFriendBattle) co_return;
    // Exact float comparison works because the codes are the small whole constants 1 and 2.
    const bool won = winorlose == kBattleWon;
    const bool lost = winorlose == kBattleLost;
    // Looked up after the wait, so the result goes to the record that is live now, not to one that
    // may have been replaced meanwhile.
    SaveData* record = LiveRecord();

    if (which_battle == kRandomBattle && won) {
        ShowResult(true, "+15 pts", true);
        if (record != nullptr) {
            record->mission_battle_win += 1.0f;
            record->offline_pts += kPointsStep;
            record->offline_w += 1.0f;
        }
        // Called after mission_battle_win is raised, so a mission check reading the record finds
        // this win counted.
        if (gorevler_manager::instance != nullptr) gorevler_manager::instance->CheckGorev();
    } else if (which_battle == kRandomBattle && lost) {
        ShowResult(true, "-15 pts", false);
        if (record != nullptr) {
            record->offline_l += 1.0f;
            // Points at zero are left alone: 15 drops to 0, and a further loss keeps 0 while still
            // raising offline_l.
            if (record->offline_pts > 0.0f) record->offline_pts -= kPointsStep;
        }
    } else if (which_battle == kFriendBattle && (won || lost)) {
        // A friend battle shows no points and changes none of the record's counters.
        ShowResult(false, "", won);
        if (VersusSystem::instance != nullptr) VersusSystem::instance->Versus_Decline_Send();
    }

    // Saving, display and ranking come after the counters change, so this battle's result is
    // already in the record.
    if (DataManager::instance != nullptr) DataManager::instance->Kaydet();
    if (UIManager::instance != nullptr) UIManager::instance->UIGuncelle();
    if (Sıralama::instance != nullptr) Sıralama::instance->Score_Update();
}

// ---- back to the idle run

void BattleArea::StartEveryThing() {
    if (audioManager::instance != nullptr) audioManager::instance->backgroundmusic_Calistir();
    if (ZombieManager::instance != nullptr) ZombieManager::instance->StartEverything();
    if (AutomaticAttack::instance != nullptr) AutomaticAttack::instance->StartEverything();
    if (CarFeatures::instance != nullptr) CarFeatures::instance->Start_Everything();
    if (RoadManager::instance != nullptr) RoadManager::instance->ResetAll();
    if (UIManager::instance != nullptr) UIManager::instance->New_Alt_UI_Ac();
    if (engine::GameObject* car = own_car.Get()) car->transform().SetPosition(hold_old_pos);
    SetShown(win_or_lose_obj, false);
    // Runs after ResetAll, so the saved positions are the last ones written to the roads and
    // houses.
    LoadFirstPosz();
    if (VersusSystem::instance != nullptr) VersusSystem::instance->Istek_Sil2(keep_the_versus_name);
    ChangeSkybox(Normal_SkyBox.get());
    if (CarHealth* health = OwnCarHealth(own_car)) health->OffSlider();
}

// ---- lifecycle

void BattleArea::Awake() {
    // This override replaces the base class's Awake, so the base version has to be called
    // explicitly.
    InstanceComponent::Awake();
    SetShown(battle_ui, false);
    SetShown(win_or_lose_obj, false);
    // The idle value 10 lies above kCountdownSeconds, so Update skips the countdown until
    // BattleUIAC sets 3.
    sure = kIdleCountdown;
    is_battle_end = false;
    // The layout at this moment is what LoadFirstPosz brings back after a battle, unless
    // TakeFirstPosz is run again later.
    TakeFirstPosz();
}

void BattleArea::EndOnTime() {
    const CarHealth* own = OwnCarHealth(own_car);
    engine::GameObject* car = New_enemy_car.Get();
    const ZombieClass* opponent = car != nullptr ? car->GetComponent<ZombieClass>() : nullptr;
    // A car or component that is gone counts as zero health, so the comparison works with either
    // side missing.
    const float ownHealth = own != nullptr ? own->Car_Health : 0.0f;
    const float opponentHealth = opponent != nullptr ? opponent->Health : 0.0f;
    // Strictly more health is needed: 41 against 40 wins, while 40 against 40 or 0 against 0
    // loses.
    const bool won = ownHealth > opponentHealth;
    engine::Log::Info("Battle time is up: " + GeneralForm(ownHealth) + " health left against " +
                      GeneralForm(opponentHealth));
    Send_Notif(won ? kBattleWon : kBattleLost);
    // A loss removes the opponent car in Send_Notif; a win on time removes it here.
    if (won)
        if (engine::GameObject* left = New_enemy_car.Get())
            if (auto* zombie = left->GetComponent<ZombieClass>()) zombie->Destroy_Enemy_Car();
}

void BattleArea::Update() {
    if (fightTimeLeft_ > 0.0f && !is_battle_end) {
        fightTimeLeft_ -= scene().time().deltaTime();
        // With 0.01 s left and a frame of 0.016 s the value falls below zero and the fight ends in
        // that frame. Send_Notif then resets it to 0, so this does not repeat.
        if (fightTimeLeft_ <= 0.0f) EndOnTime();
    }
    // The countdown stops itself: the frame that takes the value below zero still writes "0", and
    // the next one returns here.
    if (sure < 0.0f || sure > kCountdownSeconds) return;
    sure -= scene().time().deltaTime();
    WriteCountdown();
}

void BattleArea::RegisterOperations(engine::OperationBinder<BattleArea>& ops) {
    ops.Add("Send_Notif", &BattleArea::Send_Notif);
    ops.Add("StartEveryThing", &BattleArea::StartEveryThing);
    ops.Add("TakeFirstPosz", &BattleArea::TakeFirstPosz);
    ops.Add("LoadFirstPosz", &BattleArea::LoadFirstPosz);
    ops.Add("StopEveryThing", &BattleArea::StopEveryThing);
    ops.Add("PrepareEveything", &BattleArea::PrepareEveything);
    ops.Add("BattleUIAC", &BattleArea::BattleUIAC);
    ops.Add("BattleUIKAPA", &BattleArea::BattleUIKAPA);
    ops.Add("StartBullet", &BattleArea::StartBullet);
}

}  // namespace game
