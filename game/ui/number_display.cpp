// NumberDisplay: see the header.
#include "game/ui/number_display.h"

#include <bit>
#include <cstddef>
#include <string>
#include <utility>

#include "game/data/culture.h"
#include "game/data/number_forms.h"
#include "game/data/save_data.h"
#include "game/run/car_features.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// Writes the record's numbers into the interface's labels and leaves alone those whose text is
// already right. A refresh builds a table of main numbers and one of preview lines, and hands each
// row to PutNumber with a slot that remembers what the row last wrote. The slot is the row's
// position, so a row must keep its place from one refresh to the next. CountUp reads a slot's last
// two values, so it has to follow the refresh that wrote the new one; Update then overwrites the
// label until the count ends and the slot's stored text is put back.
enum class Form { GroupedInteger, GroupedOneDecimal, OneDecimal, Short };

// GroupedInteger leaves the switch for the shared return, which also serves a number cast to Form
// that matches none of the cases.
std::string InForm(Form form, float value) {
    switch (form) {
        case Form::GroupedOneDecimal:
            return GroupedOneDecimalForm(value);
        case Form::OneDecimal:
            return OneDecimalForm(value);
        case Form::Short:
            return ShortNumberForm(static_cast<double>(value));
        case Form::GroupedInteger:
            break;
    }
    return GroupedIntegerForm(value);
}

// ---- main numbers and preview lines

// A number of the main display: its text is `prefix`, the value in its form, then `suffix`.
struct MainNumber {
    // A pointer to member: the row names a widget without holding it, and the refresh applies it
    // to the manager it was given.
    UIManager::TextRef UIManager::*widget;
    Form form;
    float value;
    // The slot keeps this pointer, and the suffix's, after the table is gone, and Update reads
    // them on later frames. They must therefore point to string literals or other text that lives
    // as long.
    const char* prefix = "";
    const char* suffix = "";
};

// Entry `slot` of a refresh's record of what it wrote, made when first asked for.
template <class Shown>
Shown& SlotOf(std::vector<Shown>& shown, std::size_t slot) {
    // A new entry has form -1, which no real form equals, so its first write is not skipped.
    // Growing may move the entries, so the returned reference holds just until the next call that
    // grows the vector.
    if (shown.size() <= slot) shown.resize(slot + 1);
    return shown[slot];
}

// A row of the form "current->next": `list` picks one of the manager's vectors of texts and `line`
// the entry in it. Both values are written in the same form.
struct PreviewLine {
    std::vector<UIManager::TextRef> UIManager::*list;
    std::size_t line;
    Form form;
    float current;
    float next;
};

}  // namespace

void NumberDisplay::Refresh(const UIManager& ui, const SaveData& record) {
    RefreshMainNumbers(ui, record);
    RefreshPreviewLines(ui, record);
}

void NumberDisplay::RefreshMainNumbers(const UIManager& ui, const SaveData& r) {
    using U = UIManager;
    constexpr Form kInt = Form::GroupedInteger;
    // The coin total adds 10 for each car level: with Coin_per_second 30 and Car_Level 4 the value
    // is 70. Coin fills two rows because each label needs a slot of its own.
    const MainNumber numbers[] = {
        {&U::coinText, Form::Short, r.Coin},
        {&U::sol_ust_coin_amount, Form::Short, r.Coin},
        {&U::km_text, Form::Short, r.character_km, "", " km"},
        {&U::coin_per_second_all_text, kInt, r.Coin_per_second + r.Car_Level * 10.0f},
        {&U::diamond_text, kInt, r.diamond},
        {&U::diamond_text_store, kInt, r.diamond},
        {&U::DamageText, kInt, r.Damage},
        {&U::Damage_Coin_Text, Form::Short, r.Damage_Arttirma_Coin},
        {&U::HealthText, kInt, r.Health},
        {&U::Health_Coin_Text, Form::Short, r.Health_Arttirma_Coin},
        {&U::DefenseText, kInt, r.Defense},
        {&U::Defense_Coin_Text, Form::Short, r.Defense_Arttirma_Coin},
        {&U::Zombie_Level_Text, kInt, r.Zombie_Level},
        {&U::Zombie_Level_Coin_Amount_text, Form::Short, r.Zombie_Level_Arttirma_Coin},
        {&U::Zombie_Spawn_Time_Text, Form::OneDecimal, r.Zombie_Spawn_Time, "", " sec"},
        {&U::Zombie_Spawn_Time_Coin_Amount_text, Form::Short, r.Zombie_Spawn_Time_Arttirma_Coin},
        {&U::Coin_per_second_text, kInt, r.Coin_per_second, "+"},
        {&U::Coin_per_second_Amount_text, Form::Short, r.Coin_per_second_Arttirma_Coin},
        {&U::Coin_Increase_From_Monster_text, kInt, r.Coin_Increase_From_Monster, "+"},
        {&U::Coin_Increase_From_Monster_Arttirma_text, Form::Short,
         r.Coin_Increase_From_Monster_Arttirma_Coin},
        {&U::Zombie_Spawn_Multiple_Text, kInt, r.Zombie_Spawn_Multiple},
        {&U::Zombie_Spawn_Multiple_Coin_Arttirma_Text, Form::Short, r.Zombie_Spawn_Multiple_Coin_Arttirma},
        {&U::car_attack_speed_text, Form::OneDecimal, r.Car_attack_Speed},
        {&U::car_attack_speed_arttirma_coin_text, Form::Short, r.Car_attack_speed_arttirma_coin},
        {&U::bullet_multiple_text, kInt, r.Bullet_Multiple},
        {&U::bullet_multiple_arttirma_coin_text, Form::Short, r.Bullet_Multiple_Arttirma_Coin},
        {&U::Character_Score_text, Form::Short, r.character_score},
        {&U::skor_bonus_text, kInt, r.skorbonus},
        {&U::skor_bonus_arttirma_coin_text, Form::Short, r.skorbonus_arttirma_coin},
    };
    // Counts on through the car totals below. It also advances for a row whose label is missing,
    // so the rows after it keep their slots.
    std::size_t slot = 0;
    for (const MainNumber& number : numbers)
        PutNumber(SlotOf(shownMain_, slot++), ui.*number.widget, static_cast<int>(number.form), number.value,
                  0.0f, false, number.prefix, number.suffix);
    // The name has no slot: it is assigned at every refresh and cannot count up.
    if (engine::Text* name = ui.Character_Name_text.Get()) name->text = r.character_name;
    // The totals come last, so while there is no CarFeatures their slots wait unused and no other
    // row shifts.
    if (CarFeatures* car = CarFeatures::instance) {
        // The four sums are calculated at every refresh, before PutNumber can tell whether a label
        // needs them.
        const std::pair<UIManager::TextRef UIManager::*, float> totals[] = {
            {&UIManager::Car_All_Damage, car->Calculate_All_Attack_Void()},
            {&UIManager::Car_All_defense, car->Calculate_All_Defense_Void()},
            {&UIManager::Car_All_health, car->Calculate_All_Health_Void()},
            {&UIManager::Car_All_bullet, car->Calculate_All_Bullet_Void()},
        };
        for (const auto& [widget, value] : totals)
            PutNumber(SlotOf(shownMain_, slot++), ui.*widget, static_cast<int>(Form::GroupedInteger), value,
                      0.0f, false);
    }
}

void NumberDisplay::PutNumber(ShownNumber& shown, const engine::Ref<engine::Text>& widget, int form,
                              float first, float second, bool two, const char* prefix, const char* suffix) {
    engine::Text* label = widget.Get();
    // The slot stays as it was, so a label that appears later is compared with what was really
    // written last.
    if (label == nullptr) return;
    // Just the address is kept, as a mark of which culture formatted the text. Another current
    // culture makes the slot stale though the values are the same.
    const void* culture = &Culture::Current();
    // Comparing bits instead of floats lets a NaN match itself, so it is not formatted again at
    // every refresh; 0.0 and -0.0 count as different.
    const std::uint32_t firstBits = std::bit_cast<std::uint32_t>(first);
    const std::uint32_t secondBits = two ? std::bit_cast<std::uint32_t>(second) : 0;
    // The label's own text is compared too, because a running count or other code may have changed
    // it. A refresh in the middle of a count thus writes the final text, and the next Update
    // replaces it again.
    if (shown.form == form && shown.first == firstBits && shown.second == secondBits &&
        shown.culture == culture && label->text == shown.text)
        return;
    std::string text = prefix + InForm(static_cast<Form>(form), first);
    // With Damage 12 the first damage line passes 12 and 17 and reads "12->17".
    if (two) text += "->" + InForm(static_cast<Form>(form), second);
    text += suffix;
    // Must run before shown.first is overwritten. A first write, or one to another label, has no
    // earlier value, so a count from it would start where it ends. A change from 10 to 15 leaves
    // previous at 10; a rewrite of the same 15 keeps that 10.
    if (shown.form < 0 || shown.label != label)
        shown.previous = first;
    else if (shown.first != firstBits)
        shown.previous = std::bit_cast<float>(shown.first);
    shown.first = firstBits;
    shown.second = secondBits;
    shown.form = form;
    shown.culture = culture;
    // Copied before the last line moves the text into the label.
    shown.text = text;
    shown.label = label;
    shown.prefix = prefix;
    shown.suffix = suffix;
    label->text = std::move(text);
}

// ---- counting up after a purchase

void NumberDisplay::CountUp(engine::Text* label) {
    if (label == nullptr) return;
    // Main slots alone are searched, so a preview line's label finds nothing and no count starts.
    for (std::size_t slot = 0; slot < shownMain_.size(); ++slot) {
        const ShownNumber& shown = shownMain_[slot];
        if (shown.label != label) continue;
        // A second purchase during a count replaces it, or two counts would write the same label.
        // The new one starts from the last refreshed value, not from the number on screen: after
        // 10 to 15, a step to 20 counts from 15.
        std::erase_if(counts_, [&](const Count& count) { return count.slot == slot; });
        // The slot is kept as an index because shownMain_ may move its entries when it grows.
        counts_.push_back({label, slot, shown.previous, std::bit_cast<float>(shown.first)});
        return;
    }
}

void NumberDisplay::Update(float realSeconds) {
    // The predicate both moves a count on and tells whether it is over and can be erased.
    std::erase_if(counts_, [&](Count& count) {
        engine::Text* label = count.label.Get();
        if (label == nullptr) return true;
        count.elapsed += realSeconds;
        const ShownNumber& shown = shownMain_[count.slot];
        // A count also ends when a later refresh has changed the number, since its target is then
        // out of date; shown.text already holds the newer value.
        if (count.elapsed >= kCountUpSeconds || std::bit_cast<float>(shown.first) != count.to) {
            label->text = shown.text;  // the number's own text: the count is over
            return true;
        }
        // A straight line over the duration: from 10 to 20, 0.1 of the 0.4 seconds gives 12.5,
        // which the slot's form then turns into text.
        const float value = count.from + (count.to - count.from) * (count.elapsed / kCountUpSeconds);
        label->text = shown.prefix + InForm(static_cast<Form>(shown.form), value) + shown.suffix;
        return false;
    });
}

void NumberDisplay::RefreshPreviewLines(const UIManager& ui, const SaveData& r) {
    using U = UIManager;
    const float level = r.Car_Level;
    const PreviewLine lines[] = {
        {&U::damage_ayrinti_text, 0, Form::GroupedInteger, r.Damage, r.Damage + 5.0f},
        {&U::damage_ayrinti_text, 1, Form::Short, r.Damage_Arttirma_Coin, r.Damage_Arttirma_Coin * 1.1f},
        {&U::defense_ayrinti_text, 0, Form::GroupedInteger, r.Defense, r.Defense + 2.0f},
        {&U::defense_ayrinti_text, 1, Form::GroupedInteger, r.Defense_Arttirma_Coin,
         r.Defense_Arttirma_Coin * 1.1f},
        {&U::health_ayrinti_text, 0, Form::GroupedInteger, r.Health, r.Health + 7.0f},
        {&U::health_ayrinti_text, 1, Form::GroupedInteger, r.Health_Arttirma_Coin,
         r.Health_Arttirma_Coin * 1.2f},
        {&U::coin_per_second_ayrinti_text, 0, Form::GroupedInteger, r.Coin_per_second,
         r.Coin_per_second + 3.0f},
        {&U::coin_per_second_ayrinti_text, 1, Form::GroupedInteger, r.Coin_per_second_Arttirma_Coin,
         r.Coin_per_second_Arttirma_Coin * 1.5f},
        {&U::coin_bonus_ayrinti_text, 0, Form::GroupedInteger, r.Coin_Increase_From_Monster,
         r.Coin_Increase_From_Monster + 20.0f},
        {&U::coin_bonus_ayrinti_text, 1, Form::GroupedInteger, r.Coin_Increase_From_Monster_Arttirma_Coin,
         r.Coin_Increase_From_Monster_Arttirma_Coin * 1.2f},
        {&U::car_level_ayrinti_text, 0, Form::GroupedInteger, level, level + 1.0f},
        {&U::car_level_ayrinti_text, 1, Form::GroupedInteger, (level * 10.0f + r.Damage) * r.Damage2x,
         ((level + 1.0f) * 10.0f + r.Damage) * r.Damage2x},
        {&U::car_level_ayrinti_text, 2, Form::GroupedInteger, level * 10.0f + r.Coin_per_second,
         (level + 1.0f) * 10.0f + r.Coin_per_second},
        {&U::car_level_ayrinti_text, 3, Form::GroupedInteger, r.Car_Level_Arttirma_Coin,
         r.Car_Level_Arttirma_Coin * 1.5f},
        {&U::car_level_ayrinti_text, 4, Form::GroupedInteger, r.Bullet_Multiple, 1.0f},
        {&U::car_level_ayrinti_text, 5, Form::GroupedOneDecimal, r.Car_attack_Speed, 3.0f},
        {&U::car_attack_speed_ayrinti_text, 0, Form::GroupedOneDecimal, r.Car_attack_Speed,
         r.Car_attack_Speed - 0.1f},
        {&U::car_attack_speed_ayrinti_text, 1, Form::GroupedInteger, r.Car_attack_speed_arttirma_coin,
         r.Car_attack_speed_arttirma_coin * 1.5f},
        {&U::bullet_multiple_ayrinti_text, 0, Form::GroupedInteger, r.Bullet_Multiple,
         r.Bullet_Multiple + 1.0f},
        {&U::bullet_multiple_ayrinti_text, 1, Form::GroupedInteger, r.Bullet_Multiple_Arttirma_Coin,
         r.Bullet_Multiple_Arttirma_Coin * 1.5f},
        {&U::zombie_level_ayrinti_text, 0, Form::GroupedInteger, r.Zombie_Level, r.Zombie_Level + 1.0f},
        {&U::zombie_level_ayrinti_text, 1, Form::GroupedOneDecimal, r.Zombie_Spawn_Time, 3.0f},
        {&U::zombie_level_ayrinti_text, 2, Form::GroupedInteger, r.Zombie_Spawn_Multiple, 1.0f},
        {&U::zombie_level_ayrinti_text, 3, Form::GroupedInteger, r.Zombie_Level_Arttirma_Coin,
         r.Zombie_Level_Arttirma_Coin * 1.3f},
        {&U::zombie_spawn_ayrinti_text, 0, Form::GroupedOneDecimal, r.Zombie_Spawn_Time,
         r.Zombie_Spawn_Time - 0.1f},
        {&U::zombie_spawn_ayrinti_text, 1, Form::GroupedInteger, r.Zombie_Spawn_Time_Arttirma_Coin,
         r.Zombie_Spawn_Time_Arttirma_Coin * 1.5f},
        {&U::zombie_multiple_ayrinti_text, 0, Form::GroupedInteger, r.Zombie_Spawn_Multiple,
         r.Zombie_Spawn_Multiple + 1.0f},
        {&U::zombie_multiple_ayrinti_text, 1, Form::GroupedInteger, r.Zombie_Spawn_Multiple_Coin_Arttirma,
         r.Zombie_Spawn_Multiple_Coin_Arttirma * 1.5f},
        {&U::skor_bonus_ayrinti_text, 0, Form::GroupedInteger, r.skorbonus, r.skorbonus + 15.0f},
        {&U::skor_bonus_ayrinti_text, 1, Form::GroupedInteger, r.skorbonus_arttirma_coin,
         r.skorbonus_arttirma_coin * 1.3f},
    };
    std::size_t slot = 0;
    for (const PreviewLine& line : lines) {
        const std::vector<UIManager::TextRef>& list = ui.*line.list;
        // A list with fewer entries than the table expects loses just the rows beyond its end.
        if (line.line < list.size())
            PutNumber(SlotOf(shownPreview_, slot), list[line.line], static_cast<int>(line.form), line.current,
                      line.next, true);
        // Advances for skipped rows too, so a row's slot does not depend on the lists' lengths.
        ++slot;
    }
}

}  // namespace game
