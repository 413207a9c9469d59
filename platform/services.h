// services: every outside service the game uses, real (zedroad-server) or fake (tests), in one bundle.
#pragma once

#include <memory>

#include "engine/main_thread_queue.h"
#include "platform/auth_service.h"
#include "platform/cloud_check.h"
#include "platform/curl_http_client.h"
#include "platform/document_store.h"
#include "platform/fake_auth_service.h"
#include "platform/fake_cloud_check.h"
#include "platform/fake_document_store.h"
#include "platform/fake_games_platform.h"
#include "platform/fake_google_sign_in.h"
#include "platform/fake_http_client.h"
#include "platform/fake_realtime_records.h"
#include "platform/games_platform.h"
#include "platform/google_sign_in.h"
#include "platform/http_client.h"
#include "platform/local_copy.h"
#include "platform/realtime_records.h"

namespace platform {

// What game code holds: plain pointers, owned by one of the bundles below.
struct Services {
    HttpClient* http = nullptr;
    CloudCheck* cloudCheck = nullptr;
    AuthService* auth = nullptr;
    DocumentStore* documents = nullptr;
    RealtimeRecords* records = nullptr;
    GamesPlatform* gamesPlatform = nullptr;
    GoogleSignIn* googleSignIn = nullptr;
    LocalCopy* localCopy = nullptr;  // the record as last saved on this device
};

struct ServicesConfig {
    std::string serverBaseUrl;   // e.g. "http://127.0.0.1:8080"
    std::string stateDirectory;  // holds credentials.json and games_player_id; empty: DefaultStateDirectory()
    std::string credentialsPath;  // overrides stateDirectory + "/credentials.json" when set
    std::string gamesPlayerId;    // empty: one kept in the credentials file's directory
    std::string gamesDisplayName;
    std::string googleEmail;  // empty: the Google sign-in is cancelled
    std::string googleName;
    CurlHttpOptions http;
};

struct ServerServices {
    // Declared first, destroyed last: the clients below hold references to it.
    std::unique_ptr<CurlHttpClient> http;
    std::unique_ptr<CloudCheck> cloudCheck;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<DocumentStore> documents;
    std::unique_ptr<RealtimeRecords> records;
    std::unique_ptr<GamesPlatform> gamesPlatform;
    std::unique_ptr<GoogleSignIn> googleSignIn;
    std::unique_ptr<LocalCopy> localCopy;
    Services view;
};

struct FakeServices {
    std::unique_ptr<FakeHttpClient> http;
    std::unique_ptr<FakeCloudCheck> cloudCheck;
    std::unique_ptr<FakeAuthService> auth;
    std::unique_ptr<FakeDocumentStore> documents;
    std::unique_ptr<FakeRealtimeRecords> records;
    std::unique_ptr<FakeGamesPlatform> gamesPlatform;
    std::unique_ptr<FakeGoogleSignIn> googleSignIn;
    std::unique_ptr<LocalCopy> localCopy;
    Services view;
};

// The queue must outlive the bundle.
ServerServices MakeServerServices(const ServicesConfig& config, engine::MainThreadQueue& queue);
FakeServices MakeFakeServices(engine::MainThreadQueue& queue);

}  // namespace platform
