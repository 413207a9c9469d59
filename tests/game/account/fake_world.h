// A headless scene with the in-memory platform services and a log capture, for the tests of
// the player-data and account components.
#pragma once

#include <memory>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "platform/services.h"

namespace game::testing {

class FakeWorld {
public:
    FakeWorld() { scene->SetService<platform::Services>(&fakes.view); }
    // The scene goes first: its components still talk to the services while they are torn down.
    ~FakeWorld() { scene.reset(); }
    FakeWorld(const FakeWorld&) = delete;
    FakeWorld& operator=(const FakeWorld&) = delete;

    engine::GameObject& Object(const char* name) { return scene->CreateGameObject(name); }

    // Frames of `step` real seconds until `seconds` have passed.
    void Run(float seconds, float step = 0.25f) {
        for (float done = 0.0f; done < seconds; done += step) scene->Frame(step);
    }

    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    platform::FakeServices fakes = platform::MakeFakeServices(scene->completions());
    engine::CaptureSink log;
};

}  // namespace game::testing
