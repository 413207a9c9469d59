// game_session: see the header.
#include "game/scene/game_session.h"

#include <thread>

#include "game/data/culture.h"
#include "game/scene/scene_builder.h"

namespace game {

// Builds one running game and steps it: the culture is set first, then the scene is made, then the
// outside services, which are handed the scene's completion queue, and last the content and
// BeginPlay. An empty server origin selects in-memory fakes; services_ is the view used in either
// case. Frame polls transfers before it runs the scene's frame, while Quit alternates waiting with
// draining the queue until nothing is left or time runs out. A failed step sets error and returns
// null before play begins.
std::unique_ptr<GameSession> GameSession::Create(SessionOptions options, std::string& error) {
    if (!options.config.culture.empty() && !Culture::SetCurrent(options.config.culture)) {
        error = "unsupported culture '" + options.config.culture + "'";
        return nullptr;
    }
    std::unique_ptr<GameSession> session(new GameSession());
    session->config_ = std::move(options.config);
    session->scene_ = std::make_unique<engine::Scene>();
    engine::MainThreadQueue& queue = session->scene_->completions();
    if (options.serverOrigin.empty()) {
        session->fakes_ = std::make_unique<platform::FakeServices>(platform::MakeFakeServices(queue));
        session->services_ = session->fakes_->view;
    } else {
        platform::ServicesConfig services;
        services.serverBaseUrl = options.serverOrigin;
        services.stateDirectory = session->config_.stateDir;
        services.credentialsPath = session->config_.stateDir + "/credentials.json";
        services.gamesPlayerId = session->config_.gamesPlayerId;
        services.googleEmail = session->config_.googleEmail;
        session->server_ =
            std::make_unique<platform::ServerServices>(platform::MakeServerServices(services, queue));
        session->services_ = session->server_->view;
    }
    engine::Scene& scene = *session->scene_;
    // These point at members of the session itself, which stays at one heap address for its whole
    // life.
    scene.SetService<platform::Services>(&session->services_);
    scene.SetService<Config>(&session->config_);
    if (BuildResult built = BuildScene(scene, session->config_); !built.ok) {
        error = "content: " + built.error;
        return nullptr;
    }
    scene.BeginPlay();
    return session;
}

GameSession::~GameSession() {
    // Components go first: their completions may still name the services.
    scene_.reset();
}

void GameSession::Frame(float realDeltaSeconds) {
    services_.http->Poll();
    scene_->Frame(realDeltaSeconds);
}

bool GameSession::OutsideBusy() const {
    // A transfer that has finished may still have its completion queued, so both have to be empty.
    return (server_ && server_->http->InFlight() > 0) || !scene_->completions().Empty();
}

bool GameSession::WaitForOutside(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    services_.http->Poll();
    // With fakes server_ is null, so the wait ends with true after the single Poll above.
    while (server_ && server_->http->InFlight() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        services_.http->Poll();
    }
    return true;
}

void GameSession::Quit(std::chrono::milliseconds flushTimeout) {
    scene_->Quit();
    const auto deadline = std::chrono::steady_clock::now() + flushTimeout;
    // Completions may start follow-up operations (a queued write after the one in flight).
    while (OutsideBusy() && std::chrono::steady_clock::now() < deadline) {
        // Only the time left is passed on, so a later round does not start the full timeout again.
        WaitForOutside(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
        scene_->completions().Drain();
    }
}

}  // namespace game
