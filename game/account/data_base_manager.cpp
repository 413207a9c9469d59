// DataBaseManager: see the header.
#include "game/account/data_base_manager.h"

#include <cstdio>
#include <utility>

#include "engine/log.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "game/config/config.h"
#include "platform/services.h"

namespace game {

namespace {

// A user identifier names one node under "users": no path separator or reserved character.
bool IsRecordKey(std::string_view uid) {
    // An empty identifier would give the path "users/", which names no single user's node.
    if (uid.empty()) return false;
    for (const char c : uid) {
        // Plain char may be signed, so a UTF-8 byte such as 0xC3 could compare as negative and be
        // refused as a control character; the cast keeps it at 195, which passes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
        // A slash would split the path: "a/b" would write to users/a/b, a node below another
        // user's.
        if (c == '/' || c == '.' || c == '#' || c == '$' || c == '[' || c == ']') return false;
    }
    return true;
}

}  // namespace

// ---- JSON text

std::string EscapeJsonString(std::string_view text) {
    std::string out;
    // The two extra bytes only spare a reallocation when a single short escape is added; longer
    // results still grow as needed.
    out.reserve(text.size() + 2);
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x",
                                  static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += escaped;
                } else {
                    // Bytes from 0x80 up are copied unchanged, so UTF-8 text stays as it came.
                    out += c;
                }
        }
    }
    return out;
}

std::string UserRecordJson(std::string_view email) {
    // The email must be escaped, or a quote in it would end the JSON string early: a"b is written
    // as "a\"b".
    return "{ \"email\": \"" + EscapeJsonString(email) + "\", \"score\": 0 }";
}

// ---- start-up

void DataBaseManager::Start() {
    if (const Config* config = scene().GetService<Config>()) webClientId = config->webClientId;
    const platform::Services* services = scene().GetService<platform::Services>();
    // Without a check service both auth and dbReference stay null, so a sign-in stops after its
    // Google step and SaveUserData returns at once.
    if (services == nullptr || services->cloudCheck == nullptr) return;
    engine::Ref<DataBaseManager> self(this);
    // The answer may come after this component has gone, so the callback reaches it through the
    // Ref and gives up on null. The services pointer is captured plainly and must still be valid
    // then.
    services->cloudCheck->CheckAndFixDependencies([self, services](platform::DependencyStatus status) {
        DataBaseManager* manager = self.Get();
        if (manager == nullptr) return;
        if (status == platform::DependencyStatus::Available) {
            manager->auth = services->auth;
            manager->dbReference = services->records;
            engine::Log::Info("Firebase bağlantısı başarılı!");
        } else {
            // Both pointers stay null after a failed check, and it is not repeated here.
            engine::Log::Error("Firebase başlatılamadı: " +
                               std::string(platform::DependencyStatusName(status)));
        }
    });
}

// ---- Google sign-in

void DataBaseManager::SignInWithGoogle() {
    const platform::Services* services = scene().GetService<platform::Services>();
    if (services == nullptr || services->googleSignIn == nullptr) return;
    platform::GoogleSignInConfig config;
    config.webClientId = webClientId;
    // The identity token is what the second step exchanges for a credential.
    config.requestIdToken = true;
    engine::Ref<DataBaseManager> self(this);
    services->googleSignIn->SignIn(std::move(config), [self](platform::GoogleSignInResult account) {
        DataBaseManager* manager = self.Get();
        if (manager == nullptr) return;
        if (!account.Succeeded()) {
            engine::Log::Error("Google girişi başarısız!");
            return;
        }
        // Before the dependency check has passed the flow ends here.
        if (manager->auth == nullptr) return;
        // Second asynchronous step: the token is moved into the credential, and the component is
        // looked up again because it may have gone between the two answers.
        manager->auth->SignInWithCredential(
            platform::GoogleCredential(std::move(account.idToken)), [self](platform::AuthResult result) {
                DataBaseManager* signedIn = self.Get();
                if (signedIn == nullptr) return;
                if (!result.Succeeded()) {
                    engine::Log::Error("Firebase Auth başarısız!");
                    return;
                }
                signedIn->user = result.user;
                engine::Log::Info("Google ile giriş başarılı: " + result.user.email);
                signedIn->SaveUserData(result.user.uid, result.user.email);
            });
    });
}

// ---- the user record

void DataBaseManager::SaveUserData(std::string uid, std::string email) {
    if (dbReference == nullptr) return;
    // SaveUserData is also registered as an operation, so the identifier need not come from a
    // sign-in and is checked before it becomes part of a path.
    if (!IsRecordKey(uid)) {
        engine::Log::Error("Veri kaydedilirken hata oluştu: invalid user identifier");
        return;
    }
    dbReference->WriteRaw(
        std::string(kUsersPath) + "/" + uid, UserRecordJson(email), [](platform::WriteResult result) {
            // The callback captures nothing, so the outcome is logged even if the component has
            // gone by then.
            if (result.ok) {
                engine::Log::Info("Google hesabı bağlandı ve veri kaydedildi!");
            } else {
                engine::Log::Error("Veri kaydedilirken hata oluştu: " +
                                   (result.error ? result.error->FullText() : std::string()));
            }
        });
}

// The names are separate text: renaming a method leaves the name it is registered under unchanged.
void DataBaseManager::RegisterOperations(engine::OperationBinder<DataBaseManager>& ops) {
    ops.Add("SignInWithGoogle", &DataBaseManager::SignInWithGoogle);
    ops.Add("SaveUserData", &DataBaseManager::SaveUserData);
}

}  // namespace game
