// A headless scene for the online components: fake platform services answering from a table of
// replies per action, a signed-in user, the server endpoint setting, a player record and a log
// capture; plus the decoding of the forms the components sent.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "game/config/config.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "platform/services.h"

namespace game::testing {

inline constexpr const char* kEndpoint = "http://127.0.0.1:9/zedroad/mortavel.php";

// "a=b&c=d" back into its fields, in order.
inline platform::FormFields DecodeForm(const std::string& body) {
    auto decode = [](const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size()) {
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += text[i] == '+' ? ' ' : text[i];
            }
        }
        return out;
    };
    platform::FormFields fields;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        fields.emplace_back(decode(pair.substr(0, eq)),
                            eq == std::string::npos ? "" : decode(pair.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}

inline std::string FieldOf(const platform::FormFields& fields, const std::string& name) {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return "<missing>";
}

class OnlineWorld {
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool refused = false;  // no response at all
    };

    OnlineWorld() {
        config.serverEndpoint = kEndpoint;
        scene->SetService<platform::Services>(&fakes.view);
        scene->SetService<Config>(&config);
        fakes.auth->RememberUser(platform::User{"player-uid", "", "", false, true});
        fakes.http->SetHandler([this](const platform::HttpRequest& request) {
            const platform::FormFields form = DecodeForm(request.body);
            std::string action = form.empty() ? "" : form.front().second;
            Answer answer;
            if (auto found = answers.find(action); found != answers.end()) {
                if (!found->second.empty()) {
                    answer = found->second.front();
                    if (found->second.size() > 1) found->second.erase(found->second.begin());
                }
            }
            platform::HttpResponse response;
            if (answer.refused) {
                response.error = platform::Error{"TransportError", "Cannot connect to destination host", {}};
            } else {
                response.status = answer.status;
                response.body = answer.body;
            }
            return response;
        });
        auto& managers = scene->CreateGameObject("Data");
        data = &managers.AddComponent<DataManager>();
        data->playerData = std::make_unique<SaveData>(NewPlayerSaveData());
    }
    ~OnlineWorld() { scene.reset(); }
    OnlineWorld(const OnlineWorld&) = delete;
    OnlineWorld& operator=(const OnlineWorld&) = delete;

    // The replies for an action, used in turn; the last one stays for later requests.
    void Reply(const std::string& action, std::vector<Answer> replies) {
        answers[action] = std::move(replies);
    }
    void Reply(const std::string& action, std::string body) { Reply(action, {{200, std::move(body)}}); }

    SaveData& record() { return *data->playerData; }

    // Starts play and forgets what the start-up logged (no cloud save component here).
    void Begin() {
        scene->BeginPlay();
        scene->Frame(0.0f);
        log.Clear();
    }

    // Frames of `step` real seconds until `seconds` have passed.
    void Run(float seconds, float step = 0.1f) {
        for (float done = 0.0f; done < seconds - 1e-4f; done += step) scene->Frame(step);
    }
    // Enough frames for every reply in flight to arrive and be read.
    void Settle() {
        for (int i = 0; i < 6; ++i) scene->Frame(0.0f);
    }

    const std::vector<platform::HttpRequest>& requests() const { return fakes.http->Requests(); }
    std::vector<platform::FormFields> Forms(const std::string& action) const {
        std::vector<platform::FormFields> forms;
        for (const auto& request : requests()) {
            platform::FormFields form = DecodeForm(request.body);
            if (!form.empty() && form.front().second == action) forms.push_back(std::move(form));
        }
        return forms;
    }

    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    platform::FakeServices fakes = platform::MakeFakeServices(scene->completions());
    Config config;
    DataManager* data = nullptr;
    std::map<std::string, std::vector<Answer>> answers;
    engine::CaptureSink log;
};

}  // namespace game::testing
