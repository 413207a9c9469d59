// Test components shared by the engine tests: a component that writes each callback to a journal.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/scene.h"

namespace enginetest {

// Appends "<label>.<Callback>" to the journal for every callback it receives.
class Recorder : public engine::ComponentOf<Recorder> {
public:
    static constexpr std::string_view kTypeName = "Recorder";
    static void RegisterOperations(engine::OperationBinder<Recorder>& ops) {
        ops.Add("Mark", &Recorder::Mark);
    }

    Recorder() = default;
    Recorder(std::vector<std::string>* journal, std::string label)
        : journal(journal), label(std::move(label)) {}

    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnTap() override { Note("OnTap"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Mark() { Note("Mark"); }

    void Note(const std::string& what) {
        if (journal != nullptr) journal->push_back(label + "." + what);
    }

    std::vector<std::string>* journal = nullptr;
    std::string label;
};

}  // namespace enginetest
