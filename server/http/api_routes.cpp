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
//   Development identity provider (404 when the server runs with --no-dev-identity):
//   POST /v1/dev/playgames/code  {"playerId": str, "displayName": str} -> 200 {"code": str},
//                                            single use, valid 5 minutes
//   POST /v1/dev/google/token    {"email": str, "name": str} -> 200 {"idToken": str}, valid 1 hour
//
//   GET  /v1/documents/players/{id}  Bearer, id = own uid -> 200 {"fields": {...}} | 404
//   PUT  /v1/documents/players/{id}  Bearer, id = own uid, body a JSON object (the whole
//                                            document, replacing any earlier one) -> 200 {"ok": true}
//        Only the collection "players" exists (others -> 404); ids are 1 to 128 characters of
//        [A-Za-z0-9_-] (others -> 400); another user's id -> 403.
//   GET  /v1/records/users/{uid}     Bearer, own uid -> 200 the stored JSON | 404
//   PUT  /v1/records/users/{uid}     Bearer, own uid, body any JSON text, stored as it stands,
//                                            replacing the node -> 200 {"ok": true}
#include "server/http/api_routes.h"

#include <httplib.h>

#include "server/http/http_json.h"

namespace server {

namespace {

nlohmann::json SessionJson(const Session& session) {
    return {{"uid", session.user.uid},
            {"idToken", session.idToken},
            {"refreshToken", session.refreshToken},
            {"expiresIn", session.expiresIn},
            {"isAnonymous", session.user.isAnonymous},
            {"displayName", session.user.displayName},
            {"email", session.user.email}};
}

// Wraps a handler that yields a value or an error: errors become their status and message.
template <class Work>
RouteHandler Handle(const ApiContext& context, Work work) {
    return [&context, work](const httplib::Request& req, httplib::Response& res) {
        Result<Ok> outcome = work(req, res);
        if (!outcome) SendError(res, outcome.GetError(), context.log);
    };
}

// ---- bearer tokens and ownership

Result<IdClaims> Authorize(const ApiContext& context, const httplib::Request& req) {
    std::string token = BearerToken(req);
    if (token.empty()) return MakeError(ErrorKind::Unauthorized, "missing bearer token");
    return context.accounts.Authenticate(token, context.now());
}

// The caller's uid when it owns the resource named id.
Result<std::string> AuthorizeOwner(const ApiContext& context, const httplib::Request& req, const std::string& id) {
    if (!DocumentStore::IsValidId(id)) {
        return MakeError(ErrorKind::Invalid, "id must be 1 to 128 characters of A-Z a-z 0-9 _ -");
    }
    auto claims = Authorize(context, req);
    if (!claims) return claims.GetError();
    if (claims->uid != id) return MakeError(ErrorKind::Forbidden, "this resource belongs to another user");
    return claims->uid;
}

// ---- identities

Result<ExternalIdentity> ResolveIdentity(const ApiContext& context, const nlohmann::json& body) {
    auto provider = RequiredString(body, "provider");
    if (!provider) return provider.GetError();
    if (*provider == "playgames") {
        auto code = RequiredString(body, "code");
        if (!code) return code.GetError();
        return context.devIdentity.RedeemPlayGamesCode(*code, context.now());
    }
    if (*provider == "google") {
        auto token = RequiredString(body, "idToken");
        if (!token) return token.GetError();
        return context.devIdentity.VerifyGoogleToken(*token, context.now());
    }
    return MakeError(ErrorKind::Invalid, "provider must be \"playgames\" or \"google\"");
}

Result<Ok> ReplyWithSession(httplib::Response& res, const Result<Session>& session) {
    if (!session) return session.GetError();
    SendJson(res, 200, SessionJson(*session));
    return Ok{};
}

// ---- accounts

void AddAccountRoutes(const ApiContext& ctx, std::vector<Route>& routes) {
    routes.push_back({HttpMethod::Post, "/v1/auth/anonymous", Handle(ctx, [&ctx](const auto&, auto& res) {
                          return ReplyWithSession(res, ctx.accounts.SignUpAnonymous(ctx.now()));
                      })});

    routes.push_back({HttpMethod::Post, "/v1/auth/signin", Handle(ctx, [&ctx](const auto& req, auto& res) -> Result<Ok> {
                          auto body = ParseJsonObject(req);
                          if (!body) return body.GetError();
                          auto identity = ResolveIdentity(ctx, *body);
                          if (!identity) return identity.GetError();
                          return ReplyWithSession(res, ctx.accounts.SignIn(*identity, ctx.now()));
                      })});

    routes.push_back({HttpMethod::Post, "/v1/auth/link", Handle(ctx, [&ctx](const auto& req, auto& res) -> Result<Ok> {
                          // The bearer is checked first, so a refused link never spends a code.
                          auto claims = Authorize(ctx, req);
                          if (!claims) return claims.GetError();
                          auto body = ParseJsonObject(req);
                          if (!body) return body.GetError();
                          auto identity = ResolveIdentity(ctx, *body);
                          if (!identity) return identity.GetError();
                          return ReplyWithSession(res, ctx.accounts.Link(claims->uid, *identity, ctx.now()));
                      })});

    routes.push_back({HttpMethod::Post, "/v1/auth/refresh", Handle(ctx, [&ctx](const auto& req, auto& res) -> Result<Ok> {
                          auto body = ParseJsonObject(req);
                          if (!body) return body.GetError();
                          auto token = RequiredString(*body, "refreshToken");
                          if (!token) return token.GetError();
                          return ReplyWithSession(res, ctx.accounts.Refresh(*token, ctx.now()));
                      })});

    routes.push_back({HttpMethod::Get, "/v1/auth/user", Handle(ctx, [&ctx](const auto& req, auto& res) -> Result<Ok> {
                          auto claims = Authorize(ctx, req);
                          if (!claims) return claims.GetError();
                          auto user = ctx.accounts.FindUser(claims->uid);
                          if (!user) {
                              if (user.GetError().kind == ErrorKind::NotFound) {
                                  return MakeError(ErrorKind::Unauthorized, "unknown user");
                              }
                              return user.GetError();
                          }
                          SendJson(res, 200,
                                   {{"uid", user->uid},
                                    {"isAnonymous", user->isAnonymous},
                                    {"displayName", user->displayName},
                                    {"email", user->email}});
                          return Ok{};
                      })});
}

// ---- development identity provider

void AddDevIdentityRoutes(const ApiContext& ctx, std::vector<Route>& routes) {
    routes.push_back({HttpMethod::Post, "/v1/dev/playgames/code", Handle(ctx, [&ctx](const auto& req, auto& res) -> Result<Ok> {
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
                      })});

    routes.push_back({HttpMethod::Post, "/v1/dev/google/token", Handle(ctx, [&ctx](const auto& req, auto& res) -> Result<Ok> {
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
                      })});
}

// ---- player documents and realtime records

void AddDocumentRoutes(const ApiContext& ctx, std::vector<Route>& routes) {
    constexpr const char* kDocumentPath = R"(/v1/documents/([^/]+)/([^/]+))";
    constexpr const char* kRecordPath = R"(/v1/records/users/([^/]+))";

    routes.push_back({HttpMethod::Get, kDocumentPath, Handle(ctx, [&ctx](const auto& req, auto& res) -> Result<Ok> {
                          std::string collection = req.matches[1];
                          if (!DocumentStore::IsKnownCollection(collection)) return MakeError(ErrorKind::NotFound, "not found");
                          auto uid = AuthorizeOwner(ctx, req, req.matches[2]);
                          if (!uid) return uid.GetError();
                          auto body = ctx.documents.GetDocument(collection, *uid);
                          if (!body) return body.GetError();
                          if (!*body) return MakeError(ErrorKind::NotFound, "not found");
                          // The stored text is a JSON object already; it is wrapped, not re-encoded.
                          SendRawJson(res, 200, "{\"fields\":" + **body + "}");
                          return Ok{};
                      })});

    routes.push_back({HttpMethod::Put, kDocumentPath, Handle(ctx, [&ctx](const auto& req, auto& res) -> Result<Ok> {
                          std::string collection = req.matches[1];
                          if (!DocumentStore::IsKnownCollection(collection)) return MakeError(ErrorKind::NotFound, "not found");
                          auto uid = AuthorizeOwner(ctx, req, req.matches[2]);
                          if (!uid) return uid.GetError();
                          auto body = ParseJsonObject(req);
                          if (!body) return body.GetError();
                          auto stored = ctx.documents.PutDocument(collection, *uid, req.body, ctx.now());
                          if (!stored) return stored.GetError();
                          SendJson(res, 200, {{"ok", true}});
                          return Ok{};
                      })});

    routes.push_back({HttpMethod::Get, kRecordPath, Handle(ctx, [&ctx](const auto& req, auto& res) -> Result<Ok> {
                          auto uid = AuthorizeOwner(ctx, req, req.matches[1]);
                          if (!uid) return uid.GetError();
                          auto body = ctx.documents.GetRecord("users/" + *uid);
                          if (!body) return body.GetError();
                          if (!*body) return MakeError(ErrorKind::NotFound, "not found");
                          SendRawJson(res, 200, **body);
                          return Ok{};
                      })});

    routes.push_back({HttpMethod::Put, kRecordPath, Handle(ctx, [&ctx](const auto& req, auto& res) -> Result<Ok> {
                          auto uid = AuthorizeOwner(ctx, req, req.matches[1]);
                          if (!uid) return uid.GetError();
                          if (nlohmann::json::parse(req.body, nullptr, false).is_discarded()) {
                              return MakeError(ErrorKind::Invalid, "request body is not valid JSON");
                          }
                          auto stored = ctx.documents.PutRecord("users/" + *uid, req.body, ctx.now());
                          if (!stored) return stored.GetError();
                          SendJson(res, 200, {{"ok", true}});
                          return Ok{};
                      })});
}

}  // namespace

std::vector<Route> ApiRoutes(const ApiContext& context) {
    std::vector<Route> routes;
    routes.push_back({HttpMethod::Get, "/healthz", [](const httplib::Request&, httplib::Response& res) {
                          res.set_content("ok", "text/plain");
                      }});
    AddAccountRoutes(context, routes);
    if (context.devIdentityEnabled) AddDevIdentityRoutes(context, routes);
    AddDocumentRoutes(context, routes);
    return routes;
}

}  // namespace server
