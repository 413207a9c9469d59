// DataBaseManager: connects a Google account. Signs in with Google, exchanges the identity
// token for an account-service credential, and records the account under users/<uid> in the
// realtime database as { "email": ..., "score": 0 }.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"
#include "platform/auth_service.h"

namespace platform {
class RealtimeRecords;
}

namespace game {

class DataBaseManager : public engine::ComponentOf<DataBaseManager> {
public:
    static constexpr std::string_view kTypeName = "DataBaseManager";
    static constexpr std::string_view kUsersPath = "users";

    platform::AuthService* auth = nullptr;             // set once the dependency check has passed
    std::optional<platform::User> user;                // the user of the last credential sign-in
    platform::RealtimeRecords* dbReference = nullptr;  // set once the dependency check has passed
    std::string webClientId;                           // from the game settings when they are given

    // Bound to a control of the settings panel.
    void SignInWithGoogle();
    // Writes the user's record at users/<uid>, replacing the whole node.
    void SaveUserData(std::string uid, std::string email);

    void Start() override;

    static void RegisterOperations(engine::OperationBinder<DataBaseManager>& ops);
};

// The record's raw JSON text: { "email": "<email as a JSON string>", "score": 0 }
std::string UserRecordJson(std::string_view email);

// `text` as the body of a JSON string: quotes, backslashes and control characters escaped.
std::string EscapeJsonString(std::string_view text);

}  // namespace game
