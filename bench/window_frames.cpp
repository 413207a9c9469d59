// window_frames: the game's window under a crowd. Runs the real client (embedded server,
// private data folders), signs in as a guest, skips the tour, then holds the road at each crowd
// size in turn (spawning zombies as fast as they die or walk off) and prints, per size: frames
// per second, the frame time split into the game's own frame and the drawing, scene and
// interface draw calls, widgets and the process's resident memory. The crowd is placed by the
// benchmark itself where the spawner would put it (the game keeps its road to a few hundred). Run it under
// Xvfb with bench/window_bench.sh; it asserts nothing.
//
//   window_bench [--size WxH] [--crowds 0,1000,5000,12000] [--warm SECONDS] [--measure SECONDS]
//                [--shots PREFIX]   (a PNG of the window at the end of each crowd: PREFIX-CROWD.png)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/console.h"
#include "client/app.h"
#include "client/options.h"
#include "client/screenshot.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "game/run/zombie_manager.h"
#include "game/scene/game_session.h"

namespace {

struct Settings {
    client::WindowSize size{540, 960};
    std::vector<int> crowds{0, 1000, 5000, 12000};
    float warmSeconds = 4.0f;
    float measureSeconds = 6.0f;
    std::string shots;
};

// The guest's way in: console lines, each followed by frames to wait.
struct SetupStep {
    const char* line;
    int framesAfter;
};
const SetupStep kSetup[] = {
    {"click Canvas/SignIn/Anonymous", 15},     {"set record.rehber 5", 0},
    {"call Rehber.Rehber_Kontrol", 12},        {"type Canvas/StartScreen/NameField Bench", 0},
    {"click Canvas/StartScreen/Register", 90},  // and the start screen's fade
};

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

std::size_t CrowdNow(const engine::Scene& scene) {
    return scene.FindGameObjectsWithTag("Enemy").size() +
           scene.FindGameObjectsWithTag("will_be_Enemy").size();
}

// Zombies of the first level where the spawner puts them (a random point of its row ahead of
// the car). Placed directly: the game's own spawner keeps the road to a few hundred.
void Spawn(engine::Scene& scene, int count) {
    game::ZombieManager* spawner = game::ZombieManager::instance;
    if (spawner == nullptr || spawner->Zombies.size() < 2 || spawner->Zombie_Spawn_Pos.empty()) return;
    const engine::GameObject* zombie = spawner->Zombies[1].Get();
    static std::uint32_t seed = 12345u;
    auto pick = [&]() -> const engine::GameObject* {
        seed = seed * 1664525u + 1013904223u;
        return spawner->Zombie_Spawn_Pos[(seed >> 8) % spawner->Zombie_Spawn_Pos.size()].Get();
    };
    for (int i = 0; i < count && zombie != nullptr; ++i) {
        const engine::GameObject* point = pick();
        if (point == nullptr) continue;
        seed = seed * 1664525u + 1013904223u;
        const float along = static_cast<float>((seed >> 8) % 1000u) * 0.02f;  // a 20-unit deep band
        scene.Instantiate(*zombie, point->transform().position() - engine::Vec3{0.0f, 0.0f, along},
                          {1, 0, 0, 0});
    }
}

class Bench {
public:
    explicit Bench(Settings settings) : settings_(std::move(settings)) {}

    bool Frame(game::GameSession& session, const client::FrameReport& frame) {
        if (!console_) console_ = std::make_unique<app::Console>(session);
        if (setupStep_ < std::size(kSetup)) {
            if (waitFrames_ > 0) {
                --waitFrames_;
                return true;
            }
            console_->Execute(kSetup[setupStep_].line);
            waitFrames_ = kSetup[setupStep_].framesAfter;
            if (++setupStep_ == std::size(kSetup)) PrintHeader();
            return true;
        }
        if (waitFrames_ > 0) {
            --waitFrames_;
            return true;
        }
        const int crowd = settings_.crowds[step_];
        // Keep the road at the crowd's size.
        const std::size_t now = CrowdNow(session.scene());
        if (now < static_cast<std::size_t>(crowd)) Spawn(session.scene(), crowd - static_cast<int>(now));
        elapsed_ += frame.frameSeconds;
        if (elapsed_ < settings_.warmSeconds) return true;
        ++frames_;
        total_ += frame.frameSeconds;
        game_ += frame.gameSeconds;
        draw_ += frame.drawSeconds;
        sceneCalls_ = std::max(sceneCalls_, frame.sceneDrawCalls);
        uiCalls_ = std::max(uiCalls_, frame.interfaceDrawCalls);
        widgets_ = std::max(widgets_, frame.widgets);
        alive_ += CrowdNow(session.scene());
        if (elapsed_ < settings_.warmSeconds + settings_.measureSeconds) return true;
        Print(crowd);
        if (!settings_.shots.empty()) {
            // The last frame is still in the back buffer under the software rasteriser.
            std::string error;
            const std::string path = settings_.shots + "-" + std::to_string(crowd) + ".png";
            if (!client::SaveScreenshot(path, settings_.size.width, settings_.size.height, error))
                std::fprintf(stderr, "window_bench: %s\n", error.c_str());
        }
        *this = Bench(std::move(settings_), step_ + 1, std::move(console_));
        return step_ < settings_.crowds.size();
    }

private:
    // The next crowd, the way in already done.
    Bench(Settings settings, std::size_t step, std::unique_ptr<app::Console> console)
        : settings_(std::move(settings)),
          console_(std::move(console)),
          step_(step),
          setupStep_(std::size(kSetup)) {}

    void PrintHeader() const {
        std::printf("%8s %8s %8s %10s %9s %9s %11s %8s %8s %7s\n", "crowd", "alive", "fps", "frame ms",
                    "game ms", "draw ms", "scene calls", "ui calls", "widgets", "RSS MB");
        std::fflush(stdout);
    }
    void Print(int crowd) const {
        const double n = frames_ > 0 ? frames_ : 1;
        std::printf("%8d %8.0f %8.1f %10.2f %9.2f %9.2f %11d %8d %8zu %7.0f\n", crowd, alive_ / n,
                    frames_ / total_, 1000.0 * total_ / n, 1000.0 * game_ / n, 1000.0 * draw_ / n,
                    sceneCalls_, uiCalls_, widgets_, static_cast<double>(ResidentKilobytes()) / 1024.0);
        std::fflush(stdout);
    }

    Settings settings_;
    std::unique_ptr<app::Console> console_;
    std::size_t step_ = 0;
    std::size_t setupStep_ = 0;
    int waitFrames_ = 0;
    double elapsed_ = 0, total_ = 0, game_ = 0, draw_ = 0, alive_ = 0;
    int frames_ = 0, sceneCalls_ = 0, uiCalls_ = 0;
    std::size_t widgets_ = 0;
};

std::vector<int> ParseCrowds(const std::string& text) {
    std::vector<int> crowds;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) crowds.push_back(std::atoi(item.c_str()));
    return crowds;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--size") {
            if (const auto size = client::ParseSize(value)) settings.size = *size;
        } else if (key == "--crowds") {
            settings.crowds = ParseCrowds(value);
        } else if (key == "--warm") {
            settings.warmSeconds = std::strtof(value.c_str(), nullptr);
        } else if (key == "--shots") {
            settings.shots = value;
        } else if (key == "--measure") {
            settings.measureSeconds = std::strtof(value.c_str(), nullptr);
        } else {
            std::fprintf(stderr, "window_bench: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    if (settings.crowds.empty()) return 2;
    // Private data folders: the embedded server's database and the remembered sign-in.
    char folder[] = "/tmp/zedroad-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    setenv("XDG_DATA_HOME", (std::string(folder) + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (std::string(folder) + "/state").c_str(), 1);

    client::ClientOptions options;
    options.size = settings.size;
    options.vsync = false;
    Bench bench(settings);
    const int code =
        client::RunApp(options, [&](game::GameSession& session, const client::FrameReport& frame) {
            return bench.Frame(session, frame);
        });
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return code;
}
