// FirebaseLogin: signs the player in (remembered, anonymous or through the games platform),
// owns the sign-in state and the start gate `onaylandi` that the idle run waits for.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/widgets.h"

namespace game {

class FirebaseLogin : public engine::ComponentOf<FirebaseLogin> {
public:
    static constexpr std::string_view kTypeName = "FirebaseLogin";
    static inline FirebaseLogin* instance = nullptr;

    std::string user_id_cek;                  // identifier of the signed-in user
    engine::Ref<engine::GameObject> girisyeri;  // the sign-in panel
    engine::Ref<engine::Text> connect_text;
    engine::Ref<engine::Button> Connect_button;
    bool onaylandi = false;   // the start gate
    bool isLoggedIn = false;

    // Bound to the sign-in panel's buttons.
    void SignInAnonymouslyAsync();
    void SignInWithPlayGames();
    void LinkAccountWithPlayGames();
    void SignOut();

    static void RegisterOperations(engine::OperationBinder<FirebaseLogin>& ops);
};

}  // namespace game
