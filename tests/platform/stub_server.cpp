// stub_server: see the header.
#include "stub_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace platform_test {

namespace {

// Plays the server in memory: sign-in routes create accounts and hand out numbered tokens, and the
// document and record routes turn a bearer token back into a uid before touching data. Handlers
// run on the server's threads while tests set up and inspect the same maps from their own, so each
// side locks the one mutex. The free functions below drive a client until a condition holds, start
// servers in the background, and supply unused ports and temporary directories.
void Reply(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void Fail(httplib::Response& response, int status, const std::string& message) {
    Reply(response, status, {{"error", message}});
}

// Parses with exceptions off; invalid JSON or anything but an object becomes an empty object, so
// handlers see missing fields instead of a throw.
nlohmann::json ParseBody(const httplib::Request& request) {
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    return body.is_object() ? body : nlohmann::json::object();
}

// A missing key and a value of another type both give an empty string, which matches no issued
// token or code.
std::string Text(const nlohmann::json& body, const char* key) {
    return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
}

}  // namespace

StubServer::StubServer() {
    // Routes must be complete before the server starts, as its threads read them without the
    // mutex.
    Routes();
    port_ = ListenInBackground(server_, thread_);
}

StubServer::~StubServer() {
    // Stopping makes the listening call return so that join can finish. Both must happen before
    // the members go, because handlers use the maps and the mutex.
    server_.stop();
    thread_.join();
}

// Applies to sessions issued from now on; earlier replies already carried their lifetime.
void StubServer::SetExpiresIn(int seconds) {
    std::lock_guard lock(mutex_);
    expiresIn_ = seconds;
}

// ID tokens stay valid, so a client notices only at its next refresh, which gets a 401.
void StubServer::ForgetRefreshTokens() {
    std::lock_guard lock(mutex_);
    refreshTokens_.clear();
}

// Stores directly, without the ownership check the PUT route makes.
void StubServer::PutDocument(const std::string& collection, const std::string& uid, nlohmann::json fields) {
    std::lock_guard lock(mutex_);
    documents_[collection + "/" + uid] = std::move(fields);
}

int StubServer::RefreshCount() const {
    std::lock_guard lock(mutex_);
    return refreshCount_;
}

// Counts by path whatever the HTTP method, and includes paths no route serves.
int StubServer::RequestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = requestCounts_.find(path);
    return found == requestCounts_.end() ? 0 : found->second;
}

// Returns a copy, so the result stays usable after the lock is released.
std::optional<nlohmann::json> StubServer::Document(const std::string& collection,
                                                   const std::string& uid) const {
    std::lock_guard lock(mutex_);
    const auto found = documents_.find(collection + "/" + uid);
    if (found == documents_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> StubServer::Record(const std::string& uid) const {
    std::lock_guard lock(mutex_);
    const auto found = records_.find(uid);
    if (found == records_.end()) return std::nullopt;
    return found->second;
}

std::string StubServer::LastContentType() const {
    std::lock_guard lock(mutex_);
    return lastContentType_;
}

// Called with the mutex held.
nlohmann::json StubServer::NewSession(const std::string& uid) {
    // One counter numbers uids, sessions, codes and tokens. On a new stub the first anonymous
    // sign-in takes uid-1, and its session then gets id-2 and refresh-2. Earlier tokens of the
    // same uid keep working.
    const std::string id = std::to_string(nextId_++);
    idTokens_["id-" + id] = uid;
    refreshTokens_["refresh-" + id] = uid;
    // Indexing would create a default, anonymous account for an unknown uid, so callers store the
    // account first.
    const Account& account = accounts_[uid];
    return {{"uid", uid},
            {"idToken", "id-" + id},
            {"refreshToken", "refresh-" + id},
            {"expiresIn", expiresIn_},
            {"isAnonymous", account.isAnonymous},
            {"displayName", account.displayName},
            {"email", account.email}};
}

// Called with the mutex held. Tokens issued with a zero lifetime are still honoured here: the
// client decides when to refresh.
std::optional<std::string> StubServer::BearerUid(const httplib::Request& request) const {
    const std::string header = request.get_header_value("Authorization");
    // Searching backwards from position 0 tests for the prefix only. Skipping its 7 characters
    // turns "Bearer id-2" into "id-2".
    if (header.rfind("Bearer ", 0) != 0) return std::nullopt;
    const auto found = idTokens_.find(header.substr(7));
    if (found == idTokens_.end()) return std::nullopt;
    return found->second;
}

// Called with the mutex held.
std::optional<std::string> StubServer::Identity(const nlohmann::json& body, std::string& displayName,
                                                std::string& email) const {
    // Looks up who a code or token was issued for and fills in the name and e-mail. Neither is
    // used up, so the same one can be presented again.
    const std::string provider = Text(body, "provider");
    if (provider == "playgames") {
        const auto found = codes_.find(Text(body, "code"));
        if (found == codes_.end()) return std::nullopt;
        displayName = found->second.second;
        // The provider prefix keeps a player id and an e-mail with the same text apart. The e-mail
        // is left untouched on this path, which linking depends on.
        return "playgames:" + found->second.first;
    }
    if (provider == "google") {
        const auto found = googleTokens_.find(Text(body, "idToken"));
        if (found == googleTokens_.end()) return std::nullopt;
        email = found->second.first;
        displayName = found->second.second;
        return "google:" + email;
    }
    return std::nullopt;
}

void StubServer::Routes() {
    // Runs ahead of routing for each request. The lock ends with this function, before the handler
    // takes the same non-recursive mutex; Unhandled lets routing continue.
    server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(mutex_);
        ++requestCounts_[request.path];
        lastContentType_ = request.get_header_value("Content-Type");
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server_.Get("/healthz", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });

    server_.Post("/v1/auth/anonymous", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        const std::string uid = "uid-" + std::to_string(nextId_++);
        accounts_[uid] = Account{true, "", ""};
        Reply(response, 200, NewSession(uid));
    });

    server_.Post("/v1/auth/signin", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        std::string displayName, email;
        const auto identity = Identity(ParseBody(request), displayName, email);
        if (!identity) return Fail(response, 401, "invalid code or token");
        // Indexing inserts an empty uid for an identity seen for the first time, and empty then
        // means "create the account". Later sign-ins reuse the uid and keep the stored name.
        auto& uid = identities_[*identity];
        if (uid.empty()) {
            uid = "uid-" + std::to_string(nextId_++);
            accounts_[uid] = Account{false, displayName, email};
        }
        Reply(response, 200, NewSession(uid));
    });

    server_.Post("/v1/auth/link", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        const auto uid = BearerUid(request);
        if (!uid) return Fail(response, 401, "not signed in");
        std::string displayName, email;
        const auto identity = Identity(ParseBody(request), displayName, email);
        if (!identity) return Fail(response, 401, "invalid code or token");
        const auto bound = identities_.find(*identity);
        // Linking an identity again to the account that already has it passes; only one bound to a
        // different uid is a conflict.
        if (bound != identities_.end() && bound->second != *uid)
            return Fail(response, 409, "already linked elsewhere");
        identities_[*identity] = *uid;
        Account& account = accounts_[*uid];
        account.isAnonymous = false;
        account.displayName = displayName;
        // A games identity has no e-mail, so an address from an earlier link is kept.
        if (!email.empty()) account.email = email;
        Reply(response, 200, NewSession(*uid));
    });

    server_.Post("/v1/auth/refresh", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        // Counted before the token is checked, so refused refreshes are included.
        ++refreshCount_;
        const auto found = refreshTokens_.find(Text(ParseBody(request), "refreshToken"));
        if (found == refreshTokens_.end()) return Fail(response, 401, "unknown refresh token");
        // NewSession adds to the map this uid is referenced from; that is fine because inserting
        // into a std::map leaves existing elements in place.
        Reply(response, 200, NewSession(found->second));
    });

    server_.Post("/v1/dev/playgames/code",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     std::lock_guard lock(mutex_);
                     const nlohmann::json body = ParseBody(request);
                     const std::string code = "code-" + std::to_string(nextId_++);
                     // Remembers the player behind the code, for the later sign-in or link request
                     // to look up.
                     codes_[code] = {Text(body, "playerId"), Text(body, "displayName")};
                     Reply(response, 200, {{"code", code}});
                 });

    server_.Post("/v1/dev/google/token",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     std::lock_guard lock(mutex_);
                     const nlohmann::json body = ParseBody(request);
                     const std::string token = "google-" + std::to_string(nextId_++);
                     googleTokens_[token] = {Text(body, "email"), Text(body, "name")};
                     Reply(response, 200, {{"idToken", token}});
                 });

    server_.Get(R"(/v1/documents/([^/]+)/([^/]+))",
                [this](const httplib::Request& request, httplib::Response& response) {
                    std::lock_guard lock(mutex_);
                    const auto uid = BearerUid(request);
                    if (!uid) return Fail(response, 401, "not signed in");
                    // Group 1 is the collection and group 2 the document id. Ownership comes
                    // before the lookup, so a foreign id gives 403 whether or not a document
                    // exists.
                    if (*uid != request.matches[2].str()) return Fail(response, 403, "not your document");
                    const auto found = documents_.find(request.matches[1].str() + "/" + *uid);
                    // The extra code lets a client tell a missing document from a 404 for an
                    // unknown path.
                    if (found == documents_.end())
                        return Reply(response, 404, {{"error", "no document"}, {"code", "no_document"}});
                    Reply(response, 200, {{"fields", found->second}});
                });

    server_.Put(R"(/v1/documents/([^/]+)/([^/]+))",
                [this](const httplib::Request& request, httplib::Response& response) {
                    std::lock_guard lock(mutex_);
                    const auto uid = BearerUid(request);
                    if (!uid) return Fail(response, 401, "not signed in");
                    if (*uid != request.matches[2].str()) return Fail(response, 403, "not your document");
                    // ParseBody would not do here: it turns a bad body into an empty object, which
                    // would then overwrite the document.
                    const nlohmann::json fields = nlohmann::json::parse(request.body, nullptr, false);
                    if (!fields.is_object()) return Fail(response, 400, "a document is a JSON object");
                    // Replaces the whole document; fields left out of the request are gone.
                    documents_[request.matches[1].str() + "/" + *uid] = fields;
                    Reply(response, 200, {{"ok", true}});
                });

    server_.Put(R"(/v1/records/users/([^/]+))",
                [this](const httplib::Request& request, httplib::Response& response) {
                    std::lock_guard lock(mutex_);
                    const auto uid = BearerUid(request);
                    if (!uid) return Fail(response, 401, "not signed in");
                    if (*uid != request.matches[1].str()) return Fail(response, 403, "not your record");
                    // Parsed only to check the syntax. The body itself is stored, so tests can
                    // compare it character for character.
                    if (nlohmann::json::parse(request.body, nullptr, false).is_discarded())
                        return Fail(response, 400, "not JSON");
                    records_[*uid] = request.body;
                    Reply(response, 200, {{"ok", true}});
                });
}

bool PumpUntil(engine::MainThreadQueue& queue, platform::HttpClient& http, const std::function<bool()>& done,
               std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so one that already holds succeeds without a
    // single poll.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Polling first lets callbacks it puts on the queue run in the same round.
        http.Poll();
        queue.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int ListenInBackground(httplib::Server& server, std::thread& thread) {
    // One request per connection, so stop() need not wait for idle keep-alive connections.
    server.set_keep_alive_max_count(1);
    // Binding on the calling thread makes the port known before the background thread starts
    // listening.
    const int port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([&server] { server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The wait is bounded: after 10 seconds the port is returned either way.
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the system to pick a free one, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The socket was bound but never listened and is closed by now, so connections are refused.
    // Nothing reserves the port afterwards.
    return ntohs(address.sin_port);
}

TempDir::TempDir() {
    // mkdtemp overwrites the six X characters in place, hence a string of its own with writable
    // data. If it fails, the path stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "zedroad-platform-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failures without throwing, which a destructor must not do;
    // an empty path means there is nothing to remove.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace platform_test
