// The /v1 routes of zedroad-server.
//
// ---- HTTP contract (JSON in and out)
//
// Errors: 4xx/5xx with body {"error": "<message>"}.  A body over the size limit gets 413,
// malformed JSON 400, a missing/bad/expired bearer token 401, someone else's resource 403.
// Nothing changes when a request fails.
//
// Session = {"uid": str, "idToken": str, "refreshToken": str, "expiresIn": 3600,
//            "isAnonymous": bool, "displayName": str, "email": str}
// Identity body = {"provider": "playgames", "code": str} | {"provider": "google", "idToken": str}
//
//   GET  /healthz                         -> 200 text "ok"
//   POST /v1/auth/anonymous               -> 200 Session (a new anonymous user; no body needed)
//   POST /v1/auth/signin   Identity body  -> 200 Session; the same identity is always the same
//                                            uid, a new one makes a new non-anonymous user;
//                                            bad, expired or used code / bad token -> 401
//   POST /v1/auth/link     Bearer, Identity body
//                                         -> 200 Session for the same uid, now non-anonymous,
//                                            name and e-mail from the identity; identity already
//                                            linked to another uid -> 409
//   POST /v1/auth/refresh  {"refreshToken": str} -> 200 Session (new idToken, same refresh token);
//                                            unknown -> 401
//   GET  /v1/auth/user     Bearer         -> 200 {"uid", "isAnonymous", "displayName", "email"}
//
//   Development identity provider (404 unless the server runs with --dev-identity):
//   POST /v1/dev/playgames/code  {"playerId": str, "displayName": str} -> 200 {"code": str},
//                                            single use, valid 5 minutes
//   POST /v1/dev/google/token    {"email": str, "name": str} -> 200 {"idToken": str}, valid 1 hour
//
//   GET  /v1/documents/players/{id}  Bearer, id = own uid -> 200 {"fields": {...}, "version": n}
//                                            | 404 {"error": "no document", "code": "no_document"}
//   PUT  /v1/documents/players/{id}  Bearer, id = own uid, body a JSON object (the whole
//                                            document, replacing any earlier one)
//                                            -> 200 {"ok": true, "version": n}; with the header
//                                            "If-Match: <version>" ("0": no document yet) a
//                                            document of another version is kept -> 409
//                                            {"error", "code": "stale_version", "version": current};
//                                            without it any version is replaced (older clients)
//        Only the collection "players" exists (others -> 404); ids are 1 to 128 characters of
//        [A-Za-z0-9_-] (others -> 400); another user's id -> 403.
//   GET  /v1/records/users/{uid}     Bearer, own uid -> 200 the stored JSON | 404
//   PUT  /v1/records/users/{uid}     Bearer, own uid, body any JSON text, stored as it stands,
//                                            replacing the node -> 200 {"ok": true}
#include "server/http/api_routes.h"

#include <charconv>
#include <system_error>

#include "server/http/http_json.h"

namespace server {

namespace {

using Request = HttpRequest;
using Response = HttpResponse;

nlohmann::json SessionJson(const Session& session) {
    return {{"uid", session.user.uid},
            {"idToken", session.idToken},
            {"refreshToken", session.refreshToken},
            {"expiresIn", session.expiresIn},
            {"isAnonymous", session.user.isAnonymous},
            {"displayName", session.user.displayName},
            {"email", session.user.email}};
}

Result<Ok> ReplyWithSession(Response& res, const Result<Session>& session) {
    if (!session) return session.GetError();
    SendJson(res, 200, SessionJson(*session));
    return Ok{};
}

Result<Ok> ReplyOk(Response& res) {
    SendJson(res, 200, {{"ok", true}});
    return Ok{};
}

// ---- bearer tokens and ownership

Result<IdClaims> Authorize(const ApiContext& ctx, const Request& req) {
    std::string token = BearerToken(req);
    if (token.empty()) return MakeError(ErrorKind::Unauthorized, "missing bearer token");
    return ctx.accounts.Authenticate(token, ctx.now());
}

// The caller's uid when it owns the resource named id.
Result<std::string> AuthorizeOwner(const ApiContext& ctx, const Request& req, const std::string& id) {
    if (!DocumentStore::IsValidId(id)) {
        return MakeError(ErrorKind::Invalid, "id must be 1 to 128 characters of A-Z a-z 0-9 _ -");
    }
    auto claims = Authorize(ctx, req);
    if (!claims) return claims.GetError();
    if (claims->uid != id) return MakeError(ErrorKind::Forbidden, "this resource belongs to another user");
    return claims->uid;
}

// What a sign-in or link body holds: a games-platform code or a Google identity token.
struct IdentityProof {
    bool playGames = false;
    std::string secret;
};

Result<IdentityProof> ReadIdentityProof(const Request& req) {
    auto body = ParseJsonObject(req);
    if (!body) return body.GetError();
    auto provider = RequiredString(*body, "provider");
    if (!provider) return provider.GetError();
    if (*provider != "playgames" && *provider != "google")
        return MakeError(ErrorKind::Invalid, "provider must be \"playgames\" or \"google\"");
    bool playGames = *provider == "playgames";
    auto secret = RequiredString(*body, playGames ? "code" : "idToken");
    if (!secret) return secret.GetError();
    return IdentityProof{playGames, *secret};
}

// The identity a sign-in body vouches for.
Result<ExternalIdentity> ResolveIdentity(const ApiContext& ctx, const Request& req) {
    auto proof = ReadIdentityProof(req);
    if (!proof) return proof.GetError();
    if (proof->playGames) return ctx.devIdentity.RedeemPlayGamesCode(proof->secret, ctx.now());
    return ctx.devIdentity.VerifyGoogleToken(proof->secret, ctx.now());
}

// The identity a link body vouches for: a games-platform code is spent in the link's own
// transaction, so a refused link leaves it usable.
Result<IdentitySource> LinkIdentitySource(const ApiContext& ctx, const Request& req) {
    auto proof = ReadIdentityProof(req);
    if (!proof) return proof.GetError();
    std::int64_t now = ctx.now();
    if (proof->playGames) {
        return IdentitySource([&dev = ctx.devIdentity, code = proof->secret, now](SqlTransaction& tx) {
            return dev.RedeemPlayGamesCode(tx, code, now);
        });
    }
    auto identity = ctx.devIdentity.VerifyGoogleToken(proof->secret, now);
    if (!identity) return identity.GetError();
    return IdentitySource(
        [identity = *identity](SqlTransaction&) -> Result<ExternalIdentity> { return identity; });
}

// ---- accounts

Result<Ok> SignUpAnonymous(const ApiContext& ctx, const Request& req, Response& res) {
    return ReplyWithSession(res, ctx.accounts.SignUpAnonymous(ctx.now(), req.remote_addr));
}

Result<Ok> SignIn(const ApiContext& ctx, const Request& req, Response& res) {
    auto identity = ResolveIdentity(ctx, req);
    if (!identity) return identity.GetError();
    return ReplyWithSession(res, ctx.accounts.SignIn(*identity, ctx.now(), req.remote_addr));
}

Result<Ok> Link(const ApiContext& ctx, const Request& req, Response& res) {
    // The bearer is checked first, so a refused link never spends a code.
    auto claims = Authorize(ctx, req);
    if (!claims) return claims.GetError();
    auto identity = LinkIdentitySource(ctx, req);
    if (!identity) return identity.GetError();
    return ReplyWithSession(res, ctx.accounts.Link(claims->uid, *identity, ctx.now()));
}

Result<Ok> Refresh(const ApiContext& ctx, const Request& req, Response& res) {
    auto body = ParseJsonObject(req);
    if (!body) return body.GetError();
    auto token = RequiredString(*body, "refreshToken");
    if (!token) return token.GetError();
    return ReplyWithSession(res, ctx.accounts.Refresh(*token, ctx.now()));
}

Result<Ok> GetUser(const ApiContext& ctx, const Request& req, Response& res) {
    auto claims = Authorize(ctx, req);
    if (!claims) return claims.GetError();
    auto user = ctx.accounts.FindUser(claims->uid);
    if (!user) {
        if (user.GetError().kind == ErrorKind::NotFound)
            return MakeError(ErrorKind::Unauthorized, "unknown user");
        return user.GetError();
    }
    SendJson(res, 200,
             {{"uid", user->uid},
              {"isAnonymous", user->isAnonymous},
              {"displayName", user->displayName},
              {"email", user->email}});
    return Ok{};
}

// ---- development identity provider

Result<Ok> IssuePlayGamesCode(const ApiContext& ctx, const Request& req, Response& res) {
    auto body = ParseJsonObject(req);
    if (!body) return body.GetError();
    auto playerId = RequiredString(*body, "playerId");
    if (!playerId) return playerId.GetError();
    auto displayName = RequiredString(*body, "displayName");
    if (!displayName) return displayName.GetError();
    auto code = ctx.devIdentity.IssuePlayGamesCode(*playerId, *displayName, ctx.now());
    if (!code) return code.GetError();
    SendJson(res, 200, {{"code", *code}});
    return Ok{};
}

Result<Ok> IssueGoogleToken(const ApiContext& ctx, const Request& req, Response& res) {
    auto body = ParseJsonObject(req);
    if (!body) return body.GetError();
    auto email = RequiredString(*body, "email");
    if (!email) return email.GetError();
    auto name = RequiredString(*body, "name");
    if (!name) return name.GetError();
    auto token = ctx.devIdentity.IssueGoogleToken(*email, *name, ctx.now());
    if (!token) return token.GetError();
    SendJson(res, 200, {{"idToken", *token}});
    return Ok{};
}

// ---- player documents and realtime records

// The collection of a document path, when it exists.
Result<std::string> KnownCollection(const Request& req) {
    std::string collection = req.matches[1];
    if (!DocumentStore::IsKnownCollection(collection)) return MakeError(ErrorKind::NotFound, "not found");
    return collection;
}

Result<Ok> GetDocument(const ApiContext& ctx, const Request& req, Response& res) {
    auto collection = KnownCollection(req);
    if (!collection) return collection.GetError();
    auto uid = AuthorizeOwner(ctx, req, req.matches[2]);
    if (!uid) return uid.GetError();
    auto document = ctx.documents.GetVersionedDocument(*collection, *uid);
    if (!document) return document.GetError();
    if (!*document) {
        // Told apart from any other 404 (an unknown path, a proxy): only this one means "new player".
        SendJson(res, 404, {{"error", "no document"}, {"code", "no_document"}});
        return Ok{};
    }
    // The stored text is a JSON object already: it is wrapped, not decoded and encoded again.
    SendRawJson(
        res, 200,
        "{\"fields\":" + (*document)->body + ",\"version\":" + std::to_string((*document)->version) + "}");
    return Ok{};
}

// The version named by "If-Match" (quotes allowed), none without the header; an error when it is
// not a whole number of at least 0.
Result<ExpectedVersion> ExpectedVersionOf(const Request& req) {
    if (!req.has_header("If-Match")) return ExpectedVersion{};
    std::string text = req.get_header_value("If-Match");
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    std::int64_t version = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), version);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || version < 0)
        return MakeError(ErrorKind::Invalid, "If-Match must be a document version");
    return ExpectedVersion{version};
}

Result<Ok> PutDocument(const ApiContext& ctx, const Request& req, Response& res) {
    auto collection = KnownCollection(req);
    if (!collection) return collection.GetError();
    auto uid = AuthorizeOwner(ctx, req, req.matches[2]);
    if (!uid) return uid.GetError();
    if (auto object = ParseJsonObject(req); !object) return object.GetError();
    auto expected = ExpectedVersionOf(req);
    if (!expected) return expected.GetError();
    auto stored = ctx.documents.PutDocument(*collection, *uid, req.body, ctx.now(), *expected);
    if (!stored) {
        if (stored.GetError().kind != ErrorKind::Conflict) return stored.GetError();
        auto current = ctx.documents.GetVersionedDocument(*collection, *uid);
        const std::int64_t version = current && *current ? (*current)->version : 0;
        SendJson(res, 409,
                 {{"error", stored.GetError().message}, {"code", "stale_version"}, {"version", version}});
        return Ok{};
    }
    SendJson(res, 200, {{"ok", true}, {"version", *stored}});
    return Ok{};
}

Result<Ok> GetRecord(const ApiContext& ctx, const Request& req, Response& res) {
    auto uid = AuthorizeOwner(ctx, req, req.matches[1]);
    if (!uid) return uid.GetError();
    auto body = ctx.documents.GetRecord("users/" + *uid);
    if (!body) return body.GetError();
    if (!*body) return MakeError(ErrorKind::NotFound, "not found");
    SendRawJson(res, 200, **body);
    return Ok{};
}

Result<Ok> PutRecord(const ApiContext& ctx, const Request& req, Response& res) {
    auto uid = AuthorizeOwner(ctx, req, req.matches[1]);
    if (!uid) return uid.GetError();
    if (nlohmann::json::parse(req.body, nullptr, false).is_discarded()) {
        return MakeError(ErrorKind::Invalid, "request body is not valid JSON");
    }
    if (auto stored = ctx.documents.PutRecord("users/" + *uid, req.body, ctx.now()); !stored) {
        return stored.GetError();
    }
    return ReplyOk(res);
}

// ---- the table

using ApiHandler = Result<Ok> (*)(const ApiContext&, const Request&, Response&);

struct ApiRoute {
    HttpMethod method;
    const char* pattern;
    ApiHandler handler;
    bool devIdentity;  // part of the development identity provider
};

constexpr const char* kDocumentPath = R"(/v1/documents/([^/]+)/([^/]+))";
constexpr const char* kRecordPath = R"(/v1/records/users/([^/]+))";

constexpr ApiRoute kApiRoutes[] = {
    {HttpMethod::Post, "/v1/auth/anonymous", SignUpAnonymous, false},
    {HttpMethod::Post, "/v1/auth/signin", SignIn, false},
    {HttpMethod::Post, "/v1/auth/link", Link, false},
    {HttpMethod::Post, "/v1/auth/refresh", Refresh, false},
    {HttpMethod::Get, "/v1/auth/user", GetUser, false},
    {HttpMethod::Post, "/v1/dev/playgames/code", IssuePlayGamesCode, true},
    {HttpMethod::Post, "/v1/dev/google/token", IssueGoogleToken, true},
    {HttpMethod::Get, kDocumentPath, GetDocument, false},
    {HttpMethod::Put, kDocumentPath, PutDocument, false},
    {HttpMethod::Get, kRecordPath, GetRecord, false},
    {HttpMethod::Put, kRecordPath, PutRecord, false},
};

}  // namespace

std::vector<Route> ApiRoutes(const ApiContext& context) {
    std::vector<Route> routes;
    routes.push_back({HttpMethod::Get, "/healthz",
                      [](const Request&, Response& res) { res.set_content("ok", "text/plain"); }, true});
    const ApiContext* ctx = &context;
    for (const ApiRoute& route : kApiRoutes) {
        if (route.devIdentity && !context.devIdentityEnabled) continue;
        ApiHandler handler = route.handler;
        // Errors become their status and {"error": message}.
        routes.push_back({route.method, route.pattern, [ctx, handler](const Request& req, Response& res) {
                              Result<Ok> outcome = handler(*ctx, req, res);
                              if (!outcome) SendError(res, outcome.GetError(), ctx->log);
                          }});
    }
    return routes;
}

}  // namespace server
