// FirebaseLogin: see the header.
#include "game/account/firebase_login.h"

#include <utility>

#include "engine/log.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "game/account/save_system.h"
#include "platform/services.h"

namespace game {

namespace {

// Logs a cancelled or failed sign-in step as "<step> was canceled." or "<step> encountered an
// error: <full text>" (the prefix alone when no failure object came with it); true when it failed.
bool ReportFailure(std::string_view step, const platform::AuthResult& result) {
    // Cancellation is tested first, so a cancelled result that also carries an error is logged
    // only as cancelled. A result with neither gives false, and the caller goes on as after a
    // success.
    if (result.cancelled) {
        engine::Log::Error(std::string(step) + " was canceled.");
        return true;
    }
    if (result.error) {
        engine::Log::Error(std::string(step) + " encountered an error: " + result.error->FullText());
        return true;
    }
    return false;
}

// "<prefix><display name> (<identifier>)"
std::string UserText(std::string_view prefix, const platform::User& user) {
    return std::string(prefix) + user.displayName + " (" + user.uid + ")";
}

// Does nothing in a scene without a SaveSystem. LoadGame itself refuses to read unless isLoggedIn
// is set, and it reads under user_id_cek, so both have to be in place before this call.
void RequestLoad() {
    if (SaveSystem::instance != nullptr) SaveSystem::instance->LoadGame();
}

}  // namespace

// Members left out, such as auth, app, user and the timers, start at their defaults. A copied
// subscription_ would make InitializeFirebase skip subscribing the copy, and would let two
// components cancel the same subscription.
FirebaseLogin::FirebaseLogin(const FirebaseLogin& other)
    : engine::ComponentOf<FirebaseLogin>(other),
      user_id_cek(other.user_id_cek),
      girisyeri(other.girisyeri),
      connect_text(other.connect_text),
      Connect_button(other.Connect_button),
      statusText(other.statusText),
      onaylandi(other.onaylandi),
      isLoggedIn(other.isLoggedIn) {}

// ---- lifecycle

void FirebaseLogin::Awake() {
    // The first sign-in component stays for the whole run; a later one removes itself.
    if (instance != nullptr && instance != this) {
        // The whole game object goes, not just this component. instance keeps pointing at the
        // first one.
        scene().Destroy(gameObject());
        return;
    }
    instance = this;
}

void FirebaseLogin::Start() {
    // The gate is closed here and opened by SaveSystem::ButunUILeriGuncelle, once a record has
    // been put in place.
    onaylandi = false;
    SetPanelShown(true);
    CheckDependencies();
}

void FirebaseLogin::OnDestroy() {
    // Ends the notifications before the component goes; there is something to cancel only if
    // InitializeFirebase got as far as subscribing.
    if (auth != nullptr && subscription_) auth->UnsubscribeStateChanged(*subscription_);
    subscription_.reset();
    // A duplicate removed in Awake also passes through here and must not clear the pointer to the
    // component that stays.
    if (instance == this) instance = nullptr;
}

const platform::Services* FirebaseLogin::Services() const {
    return scene().GetService<platform::Services>();
}

void FirebaseLogin::SetPanelShown(bool shown) {
    if (engine::GameObject* panel = girisyeri.Get()) panel->SetActive(shown);
}

// ---- start-up

void FirebaseLogin::CheckDependencies() {
    const platform::Services* services = Services();
    // Start, the retry timer and a bound operation can all ask for a check; checking_ keeps a
    // second one from starting while the first is unanswered.
    if (services == nullptr || services->cloudCheck == nullptr || checking_) return;
    checking_ = true;
    engine::Ref<FirebaseLogin> self(this);
    services->cloudCheck->CheckAndFixDependencies([self, services](platform::DependencyStatus status) {
        FirebaseLogin* login = self.Get();
        if (login == nullptr) return;
        // Cleared whatever the answer, since a set flag would block each later retry.
        login->checking_ = false;
        if (status == platform::DependencyStatus::Available) {
            // The old message is cleared before InitializeFirebase, which may put a local file
            // problem in its place; the other way round that text would be wiped.
            login->SetStatus("");
            // Set first because InitializeFirebase reads app.
            login->app = services;
            login->InitializeFirebase();
        } else {
            engine::Log::Error("Could not resolve all Firebase dependencies: " +
                               std::string(platform::DependencyStatusName(status)));
            // The player is told, and the check is made again until the server answers.
            login->SetStatus(kServerUnreachableText);
            // Update counts this down and calls CheckDependencies again, so failed checks repeat
            // about three seconds after each answer.
            login->dependencyRetryTimer_ = kServerRetrySeconds;
        }
    });
}

void FirebaseLogin::Update() {
    // Unscaled time keeps both waits in real seconds when the game's time is slowed or stopped.
    const float dt = scene().time().unscaledDeltaTime();
    if (dependencyRetryTimer_ > 0.0f) {
        dependencyRetryTimer_ -= dt;
        // The timer is then no longer positive, so one expiry starts one check; only another
        // failure sets it again. With frames of 0.5 s, the wait of 3.0 ends on the sixth frame.
        if (dependencyRetryTimer_ <= 0.0f) CheckDependencies();
    }
    if (signingOut_) {
        signOutTimer_ -= dt;
        // The time limit for the save. If the save's callback came first, signingOut_ is already
        // false and this branch is not reached.
        if (signOutTimer_ <= 0.0f) FinishSignOut();
    }
}

void FirebaseLogin::SetStatus(std::string_view text) {
    if (engine::Text* status = statusText.Get()) status->text = std::string(text);
}

void FirebaseLogin::ShowLocalFileProblem() {
    if (auth == nullptr) return;
    const std::string problem = auth->LocalFileProblem();
    // With no problem to report, the status text is left as it is.
    if (!problem.empty()) SetStatus(problem);
}

void FirebaseLogin::InitializeFirebase() {
    // This method can be called by name without a passed check; app is null then, and the scene's
    // services are used instead.
    const platform::Services* services = app != nullptr ? app : Services();
    if (services == nullptr || services->auth == nullptr) return;
    auth = services->auth;
    // Repeated calls keep the one subscription, so a state change is not handled twice.
    if (!subscription_) {
        engine::Ref<FirebaseLogin> self(this);
        subscription_ = auth->SubscribeStateChanged([self] {
            if (FirebaseLogin* login = self.Get()) login->AuthStateChanged();
        });
    }
    ShowLocalFileProblem();
    // Called directly so that a user the service already holds is taken up without waiting for a
    // notification.
    AuthStateChanged();
}

// ---- state changes

void FirebaseLogin::AuthStateChanged() {
    engine::Log::Info("Auth State Changed Called");
    if (auth == nullptr) return;
    const std::optional<platform::User> current = auth->CurrentUser();
    // A notification that brings the same user skips this block, but the caption, the button and
    // the login check below still run.
    if (current != user) {
        const bool signedIn = current && current->isValid;
        // Logged before user is overwritten, as the old identifier is gone after that.
        if (!signedIn && user) engine::Log::Info("Signed out " + user->uid);
        user = current;
        if (signedIn) {
            engine::Log::Info("Signed in " + user->uid);
            user_id_cek = user->uid;
            if (user_id_cek.empty()) {
                engine::Log::Error("Geçersiz kullanıcı ID'si.");
                // Leaves before CheckIfLoggedIn, so this call starts no load under an empty
                // document name.
                return;
            }
            SetPanelShown(false);
        }
    }
    const bool anonymous = user && user->isAnonymous;
    if (engine::Text* caption = connect_text.Get()) caption->text = anonymous ? "Connect" : "Connected";
    if (engine::Button* button = Connect_button.Get()) button->interactable = !anonymous;
    SetPanelShown(anonymous);
    // This has the last word on the panel: it hides it for any current user, anonymous or not, and
    // shows it when there is none.
    CheckIfLoggedIn();
}

void FirebaseLogin::CheckIfLoggedIn() {
    if (auth != nullptr && auth->CurrentUser()) {
        // Must be set before RequestLoad: SaveSystem tests this flag and would refuse the load
        // with a logged error.
        isLoggedIn = true;
        SetPanelShown(false);
        RequestLoad();
    } else {
        // While this is false, SaveSystem also turns down loads and saves.
        isLoggedIn = false;
        SetPanelShown(true);
    }
}

// ---- anonymous sign-in

void FirebaseLogin::SignInAnonymouslyAsync() {
    // auth stays null until InitializeFirebase has run, so an earlier press of the button has no
    // effect.
    if (auth == nullptr) return;
    engine::Ref<FirebaseLogin> self(this);
    auth->SignInAnonymously([self](platform::AuthResult result) {
        FirebaseLogin* login = self.Get();
        if (login == nullptr) return;
        if (ReportFailure("SignInAnonymouslyAsync", result)) return;
        engine::Log::Info(UserText("User signed in successfully: ", result.user));
        // The identifier goes in before the load, which uses it as the name of the document to
        // read.
        login->user_id_cek = result.user.uid;
        RequestLoad();
        login->SetPanelShown(false);
    });
}

// ---- games-platform sign-in

void FirebaseLogin::SignInWithPlayGames() {
    const platform::Services* services = Services();
    if (services == nullptr || services->gamesPlatform == nullptr) return;
    engine::Ref<FirebaseLogin> self(this);
    services->gamesPlatform->Authenticate([self](platform::SignInStatus status) {
        if (FirebaseLogin* login = self.Get()) login->ProcessAuthentication(status);
    });
}

void FirebaseLogin::ProcessAuthentication(platform::SignInStatus status) {
    // Games-platform sign-in runs in three steps: authenticate, fetch a server code, then trade
    // the code for a credential in SignInWithFirebasePlayGames.
    if (status == platform::SignInStatus::Success)
        RequestServerCode(&FirebaseLogin::SignInWithFirebasePlayGames);
    else
        engine::Log::Error("Play Games Authentication failed.");
}

void FirebaseLogin::SignInWithFirebasePlayGames(std::string authCode) {
    if (auth == nullptr) return;
    engine::Ref<FirebaseLogin> self(this);
    auth->SignInWithCredential(platform::PlayGamesCredential(std::move(authCode)),
                               [self](platform::AuthResult result) {
                                   FirebaseLogin* login = self.Get();
                                   if (login == nullptr) return;
                                   if (ReportFailure("SignInWithCredentialAsync", result)) return;
                                   // The load follows from the state-change notification.
                                   login->user = result.user;
                                   engine::Log::Info(UserText("User signed in successfully: ", result.user));
                                   login->user_id_cek = result.user.uid;
                               });
}

// ---- link to the games platform

void FirebaseLogin::LinkAccountWithPlayGames() {
    const platform::Services* services = Services();
    if (services == nullptr || services->gamesPlatform == nullptr) return;
    engine::Ref<FirebaseLogin> self(this);
    services->gamesPlatform->ManuallyAuthenticate([self](platform::SignInStatus status) {
        if (FirebaseLogin* login = self.Get()) login->ProcessAuthentication2(status);
    });
}

void FirebaseLogin::ProcessAuthentication2(platform::SignInStatus status) {
    // Same route as ProcessAuthentication, but the code ends in LinkAccountToGooglePlay, which
    // adds the credential to the current user instead of signing in with it.
    if (status == platform::SignInStatus::Success)
        RequestServerCode(&FirebaseLogin::LinkAccountToGooglePlay);
    else
        engine::Log::Error("Play Games Authentication failed.");
}

// Shared by sign-in and linking; the member pointer decides which of them receives the code.
void FirebaseLogin::RequestServerCode(void (FirebaseLogin::*next)(std::string)) {
    const platform::Services* services = Services();
    if (services == nullptr || services->gamesPlatform == nullptr) return;
    engine::Ref<FirebaseLogin> self(this);
    // No forced token refresh.
    services->gamesPlatform->RequestServerSideAccess(false, [self, next](std::string code) {
        // next runs on the component found when the code arrives, and not at all if it has gone.
        if (FirebaseLogin* login = self.Get()) (login->*next)(std::move(code));
    });
}

void FirebaseLogin::LinkAccountToGooglePlay(std::string authCode) {
    // Linking needs a user to attach to, and that user may have signed out while the code was on
    // its way.
    if (auth == nullptr || !auth->CurrentUser()) return;
    // Linking keeps the user's identifier, so user_id_cek and the cloud document stay.
    auth->LinkWithCredential(
        platform::PlayGamesCredential(std::move(authCode)), [](platform::AuthResult result) {
            // Only logs the outcome; no member of the component is touched, so nothing is
            // captured.
            if (ReportFailure("LinkWithCredentialAsync", result)) return;
            engine::Log::Info(UserText(
                "Credentials successfully linked to Firebase user to Google Play account: ", result.user));
        });
}

// ---- sign-out

void FirebaseLogin::SignOut() {
    // A second press during the wait must not restart the timer or queue another save.
    if (auth == nullptr || signingOut_) return;
    // The record is saved while the user is still signed in; then the sign-in ends and the game
    // quits. A save that takes too long does not hold the sign-out: its local copy is written.
    signingOut_ = true;
    // Flag and timer are set before SaveThen, which may call back at once when no write is under
    // way; FinishSignOut would ignore that call if signingOut_ were still false.
    signOutTimer_ = kSignOutSaveWaitSeconds;
    // Without a save system or a login there is nothing to store, so the wait is skipped.
    if (SaveSystem::instance == nullptr || !isLoggedIn) {
        FinishSignOut();
        return;
    }
    engine::Ref<FirebaseLogin> self(this);
    // The callback also runs after a failed write, so an error from the server does not use up the
    // whole wait.
    SaveSystem::instance->SaveThen([self] {
        if (FirebaseLogin* login = self.Get()) login->FinishSignOut();
    });
}

void FirebaseLogin::FinishSignOut() {
    // Both the finished save and the timer lead here. Whichever comes first clears the flag, and
    // the later one returns without signing out or quitting again.
    if (!signingOut_ || auth == nullptr) return;
    signingOut_ = false;
    auth->SignOut();
    isLoggedIn = false;  // the quit save that follows has nothing to store under a signed-out user
    scene().Quit();
}

void FirebaseLogin::RegisterOperations(engine::OperationBinder<FirebaseLogin>& ops) {
    // Operations can be called by name at moments the panel would not allow, which is why these
    // methods test auth or the services themselves.
    ops.Add("SignInAnonymouslyAsync", &FirebaseLogin::SignInAnonymouslyAsync);
    ops.Add("SignInWithPlayGames", &FirebaseLogin::SignInWithPlayGames);
    ops.Add("LinkAccountWithPlayGames", &FirebaseLogin::LinkAccountWithPlayGames);
    ops.Add("SignOut", &FirebaseLogin::SignOut);
    ops.Add("CheckDependencies", &FirebaseLogin::CheckDependencies);
    ops.Add("InitializeFirebase", &FirebaseLogin::InitializeFirebase);
    ops.Add("AuthStateChanged", &FirebaseLogin::AuthStateChanged);
    ops.Add("CheckIfLoggedIn", &FirebaseLogin::CheckIfLoggedIn);
    ops.Add("SignInWithFirebasePlayGames", &FirebaseLogin::SignInWithFirebasePlayGames);
    ops.Add("LinkAccountToGooglePlay", &FirebaseLogin::LinkAccountToGooglePlay);
}

}  // namespace game
