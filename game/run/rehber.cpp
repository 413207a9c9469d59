// Rehber: see the header.
#include "game/run/rehber.h"

#include <algorithm>
#include <cstddef>

#include "engine/log.h"
#include "engine/scene.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "game/run/zombie_manager.h"
#include "game/ui/player_name.h"

namespace game {
namespace {

using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// Entries past the end of the list are skipped: the scene may supply fewer.
void SetShown(const ObjectList& list, std::size_t index, bool shown) {
    if (index < list.size()) SetShown(list[index], shown);
}

void SetAllShown(const ObjectList& list, bool shown) {
    for (const auto& object : list) SetShown(object, shown);
}

std::string_view TrimWhiteSpace(std::string_view text) {
    constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// Bytes of the UTF-8 character starting at text[at], so a letter such as "ç" is typed whole.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    while (length > 1 && at + length > text.size()) --length;
    return length;
}

// Steps 2 to 7: the interface part revealed and the highlight shown only during the step.
struct StepReveal {
    int step;
    std::size_t part;
    std::size_t highlight;
};
constexpr StepReveal kStepReveals[] = {{2, 4, 1}, {3, 5, 2}, {4, 6, 3}, {5, 7, 4}, {6, 8, 5}, {7, 9, 6}};
constexpr int kNameStep = 1;
constexpr int kFirstUpgradeStep = 2;
constexpr std::size_t kUpgradePanelPart = 0;       // revealed with the first upgrade step
constexpr std::size_t kUpgradePanelHighlight = 0;  // shown from the first upgrade step on

}  // namespace

// ---- lifecycle

void Rehber::Start() {
    SetAllShown(rehber_oncesi, false);
    // Nothing of the tour shows before Kontrol has seen the record: a returning player whose
    // tour is done never sees the panel, not even for a frame.
    if (!rehberobjeler.empty()) SetShown(rehberobjeler[0], false);
    SetShown(nextbutton, false);
}

void Rehber::Update() {
    // The name step's "next" shows once its text is typed and the name is registered.
    if (isTyping || typedStep_ != kNameStep || rehbercurrent != kNameStep || NextWaitsForName()) return;
    if (engine::GameObject* next = nextbutton.Get(); next != nullptr && !next->activeSelf())
        next->SetActive(true);
}

bool Rehber::NextWaitsForName() const {
    if (rehbercurrent != kNameStep) return false;
    const SaveData* record = LiveRecord();
    return record == nullptr || !HasRegisteredName(*record);
}

// ---- tour

engine::Routine Rehber::Kontrol() {
    co_await engine::WaitSeconds{kCheckDelaySeconds};
    const SaveData* record = LiveRecord();
    if (record == nullptr) co_return;
    if (record->rehber <= 0.0f) {
        if (!isTyping) StartRoutine(ShowTextLetterByLetter());
        if (!rehberobjeler.empty()) SetShown(rehberobjeler[0], true);
        SetAllShown(rehber_oncesi, false);
        SetAllShown(karakterozellikbutton, false);
    } else if (record->rehber >= kFinishedValue) {
        if (!rehberobjeler.empty()) SetShown(rehberobjeler[0], false);
        SetAllShown(karakterozellikbutton, false);
        SetAllShown(rehber_oncesi, true);
        // The tour is behind the player: the name entry shows only while no name is registered.
        SetShown(name_girme, !HasRegisteredName(*record));
    }
}

engine::Routine Rehber::ShowTextLetterByLetter() {
    if (isTyping) co_return;
    isTyping = true;
    engine::Log::Info(kTypingLog);
    if (engine::Text* text = rehber_text.Get()) text->text.clear();
    SetShown(nextbutton, false);

    const bool inRange = rehbercurrent >= 0 && static_cast<std::size_t>(rehbercurrent) < fullText.size();
    // A copy: the scene may change the step texts while this one is being typed.
    const std::string step(inRange ? TrimWhiteSpace(fullText[rehbercurrent]) : std::string_view{});
    for (std::size_t at = 0; at < step.size();) {
        const std::size_t length = CharacterLength(step, at);
        if (engine::Text* text = rehber_text.Get()) text->text.append(step, at, length);
        at += length;
        co_await engine::WaitSeconds{delay};
    }

    // At the name step "next" waits until a name is registered (see Update).
    SetShown(nextbutton, !NextWaitsForName());
    typedStep_ = rehbercurrent;
    isTyping = false;
    Rehber_Guncelle();
}

void Rehber::RehberArttirma() {
    // A nameless player could not act online at all: the name step is not skipped.
    if (NextWaitsForName()) return;
    if (rehbercurrent >= rehbermax - 1) {
        RehberBitirme();
        return;
    }
    rehbercurrent += 1;
    StartRoutine(ShowTextLetterByLetter());
}

void Rehber::RehberBitirme() {
    if (SaveData* record = LiveRecord()) record->rehber = kFinishedValue;
    StartRoutine(Kontrol());
    engine::Log::Info(kFinishedLog);
}

void Rehber::Rehber_Guncelle() {
    // A player who has a name already is not asked for it again.
    SetShown(name_girme, rehbercurrent == kNameStep && NextWaitsForName());
    if (rehbercurrent == kFirstUpgradeStep) {
        SetShown(rehber_oncesi, kUpgradePanelPart, true);
        SetShown(karakterozellikbutton, kUpgradePanelHighlight, true);
    }
    for (const StepReveal& reveal : kStepReveals) {
        if (rehbercurrent == reveal.step) SetShown(rehber_oncesi, reveal.part, true);
        SetShown(karakterozellikbutton, reveal.highlight, rehbercurrent == reveal.step);
    }
    if (rehbercurrent == kMeteorStep) {
        if (const engine::GameObject* original = meteor.Get()) {
            const engine::GameObject* place = meteor_Pos.Get();
            const engine::Vec3 position =
                place != nullptr ? place->transform().position() : engine::Vec3(0.0f);
            const engine::Quat rotation =
                place != nullptr ? place->transform().rotation() : engine::Quat(1, 0, 0, 0);
            engine::GameObject& copy = scene().Instantiate(*original, position, rotation);
            copy.SetActive(true);
            meteorCopy_ = &copy;
        }
        StartRoutine(MeteorDusme());
    }
}

engine::Routine Rehber::MeteorDusme() {
    co_await engine::WaitSeconds{kMeteorLeadSeconds};
    // A meteor tapped before the slow motion began has paid its bonus: no slow motion then.
    if (meteor && !meteorCopy_) co_return;
    scene().time().SetTimeScale(kSlowMotionScale);
    co_await engine::WaitSeconds{kSlowMotionSeconds};
    scene().time().SetTimeScale(1.0f);
}

void Rehber::RegisterOperations(engine::OperationBinder<Rehber>& ops) {
    ops.Add("Rehber_Kontrol", &Rehber::Rehber_Kontrol);
    ops.Add("RehberArttirma", &Rehber::RehberArttirma);
    ops.Add("RehberBitirme", &Rehber::RehberBitirme);
    ops.Add("Rehber_Guncelle", &Rehber::Rehber_Guncelle);
}

// ---- the tour meteor's fall

void RehberMeteor::Start() {
    if (const engine::GameObject* followed = pace.Get()) lastPaceZ_ = followed->transform().position().z;
}

void RehberMeteor::Update() {
    engine::Transform& self = transform();
    engine::Vec3 position = self.position();
    // Keeps its place ahead of the driving car, so it stays in view while it falls.
    if (const engine::GameObject* followed = pace.Get()) {
        const float z = followed->transform().position().z;
        position.z += z - lastPaceZ_;
        lastPaceZ_ = z;
    }
    position.y = std::max(groundHeight, position.y - fallSpeed * scene().time().deltaTime());
    self.SetPosition(position);
}

}  // namespace game
