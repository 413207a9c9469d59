// window_frames: the game's window under a crowd. Runs the real client (embedded server,
// private data folders), signs in as a guest, skips the tour, then holds the road at each crowd
// size in turn and prints, per size: frames per second, the frame time split into the game's
// own frame and the drawing, scene and interface draw calls, widgets and the process's
// resident memory, and the CPU time of the whole process per frame (the software rasteriser's
// threads too: less disturbed than the frame rate by other work on the machine). Run it under Xvfb with
// bench/window_bench.sh; it asserts nothing.
//
// Every run plays the same frames: the game steps by a fixed 1/60 s a frame whatever the frame
// took, its randomness is seeded, and each crowd starts from an empty road with the same crowd
// placed the same way. The crowd is the one a player sees once the spawner has run a while
// (the game's own spawner keeps the road to a few hundred, so the benchmark places it): a
// stream from the spawner's row of points down to the car, spread evenly along the way, topped
// up at the spawner's points as zombies die or reach the car. Each crowd is measured in several
// windows; the figures printed are the medians of the windows.
//
//   window_bench [--size WxH] [--crowds 0,1000,5000,12000] [--warm SECONDS] [--measure SECONDS]
//                [--window SECONDS] [--shots PREFIX]
//   (seconds of game time; --shots saves a PNG of the window at the end of each crowd:
//   PREFIX-CROWD.png)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

constexpr float kStepSeconds = 1.0f / 60.0f;  // game time per frame
constexpr std::uint32_t kSeed = 12345u;

struct Settings {
    client::WindowSize size{540, 960};
    std::vector<int> crowds{0, 1000, 5000, 12000};
    float warmSeconds = 2.0f;     // longer than a zombie's appearing
    float measureSeconds = 5.0f;  // in windows of windowSeconds
    float windowSeconds = 1.0f;
    std::string shots;
};

int Frames(float seconds) {
    return std::max(1, static_cast<int>(std::lround(seconds / kStepSeconds)));
}

// The guest's way in: console lines, each followed by frames to wait.
struct SetupStep {
    const char* line;
    int framesAfter;
};
const SetupStep kSetup[] = {
    {"seed 12345", 0},
    {"click Canvas/SignIn/Anonymous", 15},
    {"set record.rehber 5", 0},
    {"call Rehber.Rehber_Kontrol", 12},
    {"type Canvas/StartScreen/NameField Bench", 0},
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

// Places zombies of the first level: each at one of the spawner's points, moved `share` of the
// way towards the point they chase, and jittered by less than a zombie's width so that those
// placed in the same frame do not stand inside each other.
class CrowdPlacer {
public:
    void Reset() { seed_ = kSeed; }

    // The stream a player sees: `count` zombies spread evenly from the spawner's row to the car.
    void Stream(engine::Scene& scene, int count) {
        for (int i = 0; i < count; ++i)
            Place(scene, 0.85f * static_cast<float>(i) / static_cast<float>(count));
    }
    // New zombies at the spawner's row.
    void TopUp(engine::Scene& scene, int count) {
        for (int i = 0; i < count; ++i) Place(scene, 0.0f);
    }

private:
    float Next() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
    }
    void Place(engine::Scene& scene, float share) {
        game::ZombieManager* spawner = game::ZombieManager::instance;
        const engine::GameObject* chased = scene.FindWithTag("zombitakip");
        if (spawner == nullptr || chased == nullptr || spawner->Zombies.size() < 2 ||
            spawner->Zombie_Spawn_Pos.empty())
            return;
        const engine::GameObject* zombie = spawner->Zombies[1].Get();
        const auto lane =
            static_cast<std::size_t>(Next() * static_cast<float>(spawner->Zombie_Spawn_Pos.size()));
        const engine::GameObject* point =
            spawner->Zombie_Spawn_Pos[std::min(lane, spawner->Zombie_Spawn_Pos.size() - 1)].Get();
        if (zombie == nullptr || point == nullptr) return;
        const engine::Vec3 from = point->transform().position();
        engine::Vec3 to = chased->transform().position();
        to.y = from.y;
        const engine::Vec3 jitter{(Next() - 0.5f) * 0.8f, 0.0f, Next() * 0.8f};
        scene.Instantiate(*zombie, from + (to - from) * share + jitter, {1, 0, 0, 0});
    }

    std::uint32_t seed_ = kSeed;
};

// CPU time of the whole process (every thread: the software rasteriser's too), seconds.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One window's sums.
struct Window {
    int frames = 0;
    double total = 0, game = 0, draw = 0;
    double cpuStart = ProcessCpuSeconds(), cpu = 0;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

class Bench {
public:
    explicit Bench(Settings settings) : settings_(std::move(settings)) {}

    bool Frame(game::GameSession& session, const client::FrameReport& frame) {
        if (!console_) console_ = std::make_unique<app::Console>(session);
        if (waitFrames_ > 0) {
            --waitFrames_;
            return true;
        }
        if (setupStep_ < std::size(kSetup)) {
            console_->Execute(kSetup[setupStep_].line);
            waitFrames_ = kSetup[setupStep_].framesAfter;
            if (++setupStep_ == std::size(kSetup)) PrintHeader();
            return true;
        }
        engine::Scene& scene = session.scene();
        const int crowd = settings_.crowds[step_];
        if (frame_ == 0) {
            // The same start for every crowd: an empty road (freed at the end of this frame, before
            // the new crowd is made), the same randomness, the same crowd.
            console_->Execute("call ZombieManager.DeleteAllZombies");
        } else if (frame_ == 1) {
            console_->Execute("seed " + std::to_string(kSeed));
            placer_.Reset();
            placer_.Stream(scene, crowd);
        } else {
            const std::size_t now = CrowdNow(scene);
            if (now < static_cast<std::size_t>(crowd)) placer_.TopUp(scene, crowd - static_cast<int>(now));
        }
        ++frame_;
        if (frame_ <= Frames(settings_.warmSeconds)) {
            windows_.back() = Window{};
            return true;
        }
        Window& window = windows_.back();
        ++window.frames;
        window.total += frame.frameSeconds;
        window.game += frame.gameSeconds;
        window.draw += frame.drawSeconds;
        sceneCalls_ = std::max(sceneCalls_, frame.sceneDrawCalls);
        uiCalls_ = std::max(uiCalls_, frame.interfaceDrawCalls);
        widgets_ = std::max(widgets_, frame.widgets);
        alive_ += static_cast<double>(CrowdNow(scene));
        ++measured_;
        if (window.frames < Frames(settings_.windowSeconds)) return true;
        window.cpu = ProcessCpuSeconds() - window.cpuStart;
        if (static_cast<int>(windows_.size()) * Frames(settings_.windowSeconds) <
            Frames(settings_.measureSeconds)) {
            windows_.emplace_back();
            return true;
        }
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
        std::printf("%8s %8s %8s %10s %9s %9s %8s %11s %8s %8s %7s\n", "crowd", "alive", "fps", "frame ms",
                    "game ms", "draw ms", "cpu ms", "scene calls", "ui calls", "widgets", "RSS MB");
        std::fflush(stdout);
    }
    void Print(int crowd) const {
        std::vector<double> fps, total, game, draw, cpu;
        for (const Window& w : windows_) {
            const double n = w.frames > 0 ? w.frames : 1;
            fps.push_back(w.total > 0 ? w.frames / w.total : 0.0);
            total.push_back(1000.0 * w.total / n);
            game.push_back(1000.0 * w.game / n);
            draw.push_back(1000.0 * w.draw / n);
            cpu.push_back(1000.0 * w.cpu / n);
        }
        std::printf("%8d %8.0f %8.1f %10.2f %9.2f %9.2f %8.1f %11d %8d %8zu %7.0f\n", crowd,
                    alive_ / std::max(measured_, 1), Median(fps), Median(total), Median(game), Median(draw),
                    Median(cpu), sceneCalls_, uiCalls_, widgets_,
                    static_cast<double>(ResidentKilobytes()) / 1024.0);
        std::fflush(stdout);
    }

    Settings settings_;
    std::unique_ptr<app::Console> console_;
    std::size_t step_ = 0;
    std::size_t setupStep_ = 0;
    int waitFrames_ = 0;
    int frame_ = 0;  // of this crowd
    CrowdPlacer placer_;
    std::vector<Window> windows_ = std::vector<Window>(1);
    double alive_ = 0;
    int measured_ = 0, sceneCalls_ = 0, uiCalls_ = 0;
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
        } else if (key == "--window") {
            settings.windowSeconds = std::strtof(value.c_str(), nullptr);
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
    options.fixedFrameSeconds = kStepSeconds;
    Bench bench(settings);
    const int code =
        client::RunApp(options, [&](game::GameSession& session, const client::FrameReport& frame) {
            return bench.Frame(session, frame);
        });
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return code;
}
