// FirebaseLogin: signs the player in (remembered, anonymous or through the games platform),
// owns the sign-in state and the start gate `onaylandi` that the idle run waits for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/widgets.h"
#include "platform/auth_service.h"
#include "platform/cloud_check.h"
#include "platform/games_platform.h"

namespace platform {
struct Services;
}

namespace game {

class FirebaseLogin : public engine::ComponentOf<FirebaseLogin> {
public:
    static constexpr std::string_view kTypeName = "FirebaseLogin";
    static inline FirebaseLogin* instance = nullptr;
    // While the server cannot be reached the check is made again this often (real seconds).
    static constexpr float kServerRetrySeconds = 3.0f;
    // Sign-out waits at most this long for its save before it goes on.
    static constexpr float kSignOutSaveWaitSeconds = 5.0f;
    static constexpr std::string_view kServerUnreachableText =
        "The server cannot be reached. Trying again every few seconds...";

    platform::AuthService* auth = nullptr;      // set once the dependency check has passed
    std::optional<platform::User> user;         // the user last seen as current
    const platform::Services* app = nullptr;    // the platform's services, kept once the check passed
    std::string user_id_cek;                    // identifier of the signed-in user
    engine::Ref<engine::GameObject> girisyeri;  // the sign-in panel
    engine::Ref<engine::Text> connect_text;
    engine::Ref<engine::Button> Connect_button;
    engine::Ref<engine::Text> statusText;  // what the sign-in panel tells the player (server, files)
    bool onaylandi = false;                // the start gate
    bool isLoggedIn = false;

    FirebaseLogin() = default;
    FirebaseLogin(const FirebaseLogin& other);  // a copy holds no subscription

    // Bound to the sign-in panel's buttons.
    void SignInAnonymouslyAsync();
    void SignInWithPlayGames();
    void LinkAccountWithPlayGames();
    void SignOut();

    // The steps of the sign-in, in the order they run.
    void CheckDependencies();
    void InitializeFirebase();
    void AuthStateChanged();
    void CheckIfLoggedIn();
    void ProcessAuthentication(platform::SignInStatus status);
    void SignInWithFirebasePlayGames(std::string authCode);
    void ProcessAuthentication2(platform::SignInStatus status);
    void LinkAccountToGooglePlay(std::string authCode);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void RegisterOperations(engine::OperationBinder<FirebaseLogin>& ops);

private:
    const platform::Services* Services() const;
    void SetPanelShown(bool shown);
    // Asks the games platform for a server code and hands it to `next`.
    void RequestServerCode(void (FirebaseLogin::*next)(std::string));

    void SetStatus(std::string_view text);
    // Shows the account service's problem with its local files, if any.
    void ShowLocalFileProblem();
    void FinishSignOut();

    std::optional<platform::SubscriptionId> subscription_;
    float dependencyRetryTimer_ = 0.0f;  // > 0 while a failed check waits to be made again
    bool checking_ = false;
    bool signingOut_ = false;
    float signOutTimer_ = 0.0f;
};

}  // namespace game
