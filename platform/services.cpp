// services: see the header.
#include "platform/services.h"

#include "platform/private_files.h"
#include "platform/server_auth_service.h"
#include "platform/server_cloud_check.h"
#include "platform/server_document_store.h"
#include "platform/server_games_platform.h"
#include "platform/server_google_sign_in.h"
#include "platform/server_realtime_records.h"

namespace platform {

namespace {

// Builds the real and the fake service bundle, each with a view of plain pointers into it. The
// real one is built in order of need: the HTTP client first, then auth, then the two stores that
// refer to both. ViewOf must run last, since a service not yet created would be recorded as null.
// The view survives returning the bundle, because moving a unique_ptr leaves its object where it
// is.
template <typename Bundle>
Services ViewOf(const Bundle& bundle) {
    return Services{bundle.http.get(),         bundle.cloudCheck.get(), bundle.auth.get(),
                    bundle.documents.get(),    bundle.records.get(),    bundle.gamesPlatform.get(),
                    bundle.googleSignIn.get(), bundle.localCopy.get()};
}

}  // namespace

ServerServices MakeServerServices(const ServicesConfig& config, engine::MainThreadQueue& queue) {
    const std::string& url = config.serverBaseUrl;
    const std::string stateRoot =
        config.stateDirectory.empty() ? DefaultStateDirectory() : config.stateDirectory;
    // An explicit path wins. Otherwise a state root of "/data" gives "/data/credentials.json", and
    // an empty root leaves the path empty.
    const std::string credentialsPath = !config.credentialsPath.empty() ? config.credentialsPath
                                        : stateRoot.empty()             ? std::string()
                                                                        : stateRoot + "/credentials.json";
    // Derived from the credentials path rather than stateRoot, so the player id file follows an
    // overridden credentials file.
    const std::string stateDirectory =
        credentialsPath.empty() ? std::string() : ParentDirectory(credentialsPath);

    ServerServices bundle;
    bundle.http = std::make_unique<CurlHttpClient>(queue, config.http);
    bundle.cloudCheck = std::make_unique<ServerCloudCheck>(*bundle.http, url);
    auto auth =
        std::make_unique<ServerAuthService>(*bundle.http, queue, ServerAuthConfig{url, credentialsPath});
    bundle.documents = std::make_unique<ServerDocumentStore>(*bundle.http, *auth, queue, url);
    bundle.records = std::make_unique<ServerRealtimeRecords>(*bundle.http, *auth, queue, url);
    // The service keeps its address when its pointer moves, so the references just given to the
    // stores stay valid.
    bundle.auth = std::move(auth);
    bundle.gamesPlatform = std::make_unique<ServerGamesPlatform>(
        *bundle.http, queue,
        ServerGamesPlatformConfig{url, ResolveGamesPlayerId(config.gamesPlayerId, stateDirectory),
                                  config.gamesDisplayName});
    bundle.googleSignIn = std::make_unique<ServerGoogleSignIn>(
        *bundle.http, queue, ServerGoogleSignInConfig{url, config.googleEmail, config.googleName});
    bundle.localCopy = std::make_unique<LocalCopy>(LocalCopyPathBeside(credentialsPath));
    bundle.view = ViewOf(bundle);
    return bundle;
}

// Each fake service is built from the queue alone, so only ViewOf depends on the order here.
FakeServices MakeFakeServices(engine::MainThreadQueue& queue) {
    FakeServices bundle;
    bundle.http = std::make_unique<FakeHttpClient>(queue);
    bundle.cloudCheck = std::make_unique<FakeCloudCheck>(queue);
    bundle.auth = std::make_unique<FakeAuthService>(queue);
    bundle.documents = std::make_unique<FakeDocumentStore>(queue);
    bundle.records = std::make_unique<FakeRealtimeRecords>(queue);
    bundle.gamesPlatform = std::make_unique<FakeGamesPlatform>(queue);
    bundle.googleSignIn = std::make_unique<FakeGoogleSignIn>(queue);
    bundle.localCopy = std::make_unique<LocalCopy>(std::string());
    bundle.view = ViewOf(bundle);
    return bundle;
}

}  // namespace platform
