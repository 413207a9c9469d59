// Rehber: the guided tour for a new player. Types each step's text letter by letter into the
// tutorial panel, waits for "next", reveals the main interface step by step with one upgrade
// highlight at a time, drops a meteor in slow motion at step 8, and at the end sets the
// record's `rehber` to 5 and shows everything. RehberMeteor is that meteor's own pickup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/widgets.h"
#include "game/instance_component.h"

namespace game {

class Rehber : public InstanceComponent<Rehber> {
public:
    static constexpr std::string_view kTypeName = "Rehber";
    static constexpr std::string_view kTypingLog = "ShowTextLetterByLetter çağrıldı!";
    static constexpr std::string_view kFinishedLog = "Bitti";
    static constexpr float kFinishedValue = 5.0f;      // the record's `rehber` once the tour is done
    static constexpr float kCheckDelaySeconds = 0.2f;  // Kontrol waits this long before it looks
    static constexpr int kMeteorStep = 8;
    static constexpr float kMeteorLeadSeconds = 2.0f;  // before the slow motion starts
    static constexpr float kSlowMotionScale = 0.2f;
    static constexpr float kSlowMotionSeconds = 5.0f;  // game time: 25 s of real time

    engine::Ref<engine::Text> rehber_text;                       // where the step's text is typed
    std::vector<std::string> fullText;                           // one text per step
    float delay = 0.002f;                                        // seconds per typed letter
    std::vector<engine::Ref<engine::GameObject>> rehberobjeler;  // entry 0: the tutorial panel
    int rehbermax = 0;                                           // number of steps
    int rehbercurrent = 0;                                       // current step, from 0
    engine::Ref<engine::GameObject> nextbutton;                  // hidden while typing
    std::vector<engine::Ref<engine::GameObject>> rehber_oncesi;  // interface parts hidden during the tour
    engine::Ref<engine::GameObject> meteor;                      // template dropped at the meteor step
    engine::Ref<engine::GameObject> meteor_Pos;                  // where the meteor is placed
    engine::Ref<engine::GameObject> name_girme;                  // name entry, shown at step 1 only
    std::vector<engine::Ref<engine::GameObject>> karakterozellikbutton;  // upgrade highlights 0 to 6

    // Shows or hides the tour by the record, 0.2 s after it starts.
    engine::Routine Kontrol();
    void Rehber_Kontrol() { StartRoutine(Kontrol()); }
    // "next": the next step, or the finish after the last one.
    void RehberArttirma();
    void RehberBitirme();
    engine::Routine ShowTextLetterByLetter();
    // Per-step reveals, run when a step's text is typed.
    void Rehber_Guncelle();
    engine::Routine MeteorDusme();

    bool typing() const { return isTyping; }

    void Start() override;

    void Update() override;
    static void RegisterOperations(engine::OperationBinder<Rehber>& ops);

    // At the name step, while the record holds no registered name, "next" is held back.
    bool NextWaitsForName() const;

private:
    bool isTyping = false;
    int typedStep_ = -1;                          // the step whose text was typed last
    engine::Ref<engine::GameObject> meteorCopy_;  // the meteor dropped at the meteor step
};

// The tour meteor's fall: slow and steady from its drop point down to the road, keeping pace
// with the car so it stays in view the whole time. Its tap and its lifetime are those of the
// tutorial pickup (OzellikClick with `rehber_1`) it carries.
class RehberMeteor : public engine::ComponentOf<RehberMeteor> {
public:
    static constexpr std::string_view kTypeName = "RehberMeteor";
    float groundHeight = 0.0f;             // world height of the road surface it lands on
    float fallSpeed = 0.6f;                // units per game second
    engine::Ref<engine::GameObject> pace;  // the object it keeps pace with along the road (the car)

    void Start() override;
    void Update() override;

private:
    float lastPaceZ_ = 0.0f;
};

}  // namespace game
