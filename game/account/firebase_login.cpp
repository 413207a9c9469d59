// FirebaseLogin: see the header.
#include "game/account/firebase_login.h"

namespace game {

void FirebaseLogin::SignInAnonymouslyAsync() {}
void FirebaseLogin::SignInWithPlayGames() {}
void FirebaseLogin::LinkAccountWithPlayGames() {}
void FirebaseLogin::SignOut() {}
void FirebaseLogin::RegisterOperations(engine::OperationBinder<FirebaseLogin>& ops) {
    ops.Add("SignInAnonymouslyAsync", &FirebaseLogin::SignInAnonymouslyAsync);
    ops.Add("SignInWithPlayGames", &FirebaseLogin::SignInWithPlayGames);
    ops.Add("LinkAccountWithPlayGames", &FirebaseLogin::LinkAccountWithPlayGames);
    ops.Add("SignOut", &FirebaseLogin::SignOut);
}

}  // namespace game
