// protocol_client: see the header.
#include "game/online/protocol_client.h"

#include <charconv>
#include <limits>
#include <utility>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "game/config/config.h"
#include "game/data/culture.h"
#include "game/data/data_manager.h"
#include "platform/services.h"

namespace game {

namespace {

constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded";
// This status and anything above it fails. Lower ones other than 0 pass, so an unfollowed redirect
// such as 302 counts as a success.
constexpr int kFirstFailingStatus = 400;

// ---- error texts

std::string_view ReasonPhrase(int status) {
    struct Reason {
        int status;
        std::string_view text;
    };
    static constexpr Reason kReasons[] = {
        {400, "Bad Request"},        {401, "Unauthorized"},
        {403, "Forbidden"},          {404, "Not Found"},
        {405, "Method Not Allowed"}, {408, "Request Timeout"},
        {409, "Conflict"},           {413, "Payload Too Large"},
        {429, "Too Many Requests"},  {500, "Internal Server Error"},
        {502, "Bad Gateway"},        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    for (const Reason& reason : kReasons) {
        if (reason.status == status) return reason.text;
    }
    // An unlisted status gives an empty view, which FailureText takes as a sign to leave the
    // phrase out.
    return {};
}

// The text a failed response reports: the transport error, or the status line.
std::string FailureText(const platform::HttpResponse& response) {
    // A transport error takes precedence over the status. Otherwise 404 gives "HTTP/1.1 404 Not
    // Found", and an unlisted 418 gives just "HTTP/1.1 418".
    if (response.error) return response.error->FullText();
    std::string text = "HTTP/1.1 " + std::to_string(response.status);
    if (std::string_view reason = ReasonPhrase(response.status); !reason.empty()) {
        text += ' ';
        text += reason;
    }
    return text;
}

ProtocolReply ToReply(platform::HttpResponse response) {
    ProtocolReply reply;
    reply.status = response.status;
    // Status 0 counts as failed even without a transport error, since no HTTP response carries it.
    reply.failed =
        response.error.has_value() || response.status == 0 || response.status >= kFirstFailingStatus;
    if (reply.failed) reply.errorText = FailureText(response);
    reply.body = std::move(response.body);
    return reply;
}

// Sets only the text; the other members keep the defaults of ProtocolReply.
ProtocolReply LocalFailure(std::string text) {
    ProtocolReply reply;
    reply.errorText = std::move(text);
    return reply;
}

// ---- sending

using ReplyHandler = std::function<void(ProtocolReply)>;

// Both forms of PostProtocol come through here. Whichever way the request ends, its reply passes
// through finish, so logging and delivery are the same for a missing client, a transport error and
// a normal response.
void Send(const engine::Component& caller, const std::string& endpoint, std::string_view action,
          const ProtocolFields& fields, ProtocolLog log, ReplyHandler handler) {
    engine::Scene& scene = caller.scene();
    auto finish = [log, handler = std::move(handler)](ProtocolReply reply) {
        // Logged before the handler runs, because the reply is moved away on the next line.
        if (reply.failed && log == ProtocolLog::OnFailure) engine::Log::Error(reply.errorText);
        handler(std::move(reply));
    };

    const platform::Services* services = scene.GetService<platform::Services>();
    if (services == nullptr || services->http == nullptr) {
        // Goes through the scene's completions instead of calling finish here, so a missing client
        // is reported by callback like any other result.
        scene.completions().Post([finish] { finish(LocalFailure("no HTTP client")); });
        return;
    }
    platform::HttpClient* http = services->http;
    platform::HttpRequest request;
    request.method = "POST";
    request.url = endpoint;
    request.contentType = std::string(kFormContentType);
    // The endpoint, action and fields are copied into the request now, because the references may
    // be gone by the time a token arrives.
    request.body = platform::EncodeForm(BuildProtocolForm(action, fields));

    // Captures by value because it may run after Send has returned, when the token is delivered.
    auto post = [http, finish](platform::HttpRequest ready) {
        http->Request(std::move(ready),
                      [finish](platform::HttpResponse response) { finish(ToReply(std::move(response))); });
    };
    platform::AuthService* auth = services->auth;
    // With no auth service or nobody signed in, the request goes out at once without an
    // Authorization header.
    if (auth == nullptr || !auth->CurrentUser()) {
        post(std::move(request));
        return;
    }
    // The lambda is mutable so that the stored request can be given its header and then moved out.
    auth->GetIdToken([post, request = std::move(request)](std::optional<std::string> token,
                                                          std::optional<platform::Error>) mutable {
        // A missing or empty token does not stop the request; it is sent without the header and
        // the server decides.
        if (token && !token->empty()) request.headers.emplace_back("Authorization", "Bearer " + *token);
        post(std::move(request));
    });
}

bool IsWhiteSpace(char c) {
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips one leading sign; true when it was a minus.
bool TakeSign(std::string_view& text, std::string_view minusSign) {
    // The culture's sign is tried first and may be several bytes long, so its whole length is
    // removed. Just one sign is taken: "--5" leaves "-5", which the callers' digit checks then
    // reject.
    if (!minusSign.empty() && text.starts_with(minusSign)) {
        text.remove_prefix(minusSign.size());
        return true;
    }
    if (text.starts_with('-')) {
        text.remove_prefix(1);
        return true;
    }
    if (text.starts_with('+')) text.remove_prefix(1);
    return false;
}

// Returns a count, not a position. Starting at the end of the text gives 0.
std::size_t CountDigits(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && IsDigit(text[end])) ++end;
    return end - from;
}

}  // namespace

// ---- ProtocolRequest

engine::WaitUntil ProtocolRequest::Wait() const {
    // The condition captures this, so the request must outlive the wait; routines ensure that by
    // holding the shared pointer.
    return engine::WaitUntil{[this] { return done_; }};
}

void ProtocolRequest::Complete(ProtocolReply reply) {
    // The reply is stored before the flag is set, so whoever sees done_ finds the reply in place.
    reply_ = std::move(reply);
    done_ = true;
}

// ---- requests

ProtocolFields BuildProtocolForm(std::string_view action, const ProtocolFields& fields) {
    // The action always comes first, under the key "unity", followed by the caller's fields in
    // their order. Nothing is merged, so a repeated key would be sent twice.
    ProtocolFields form;
    form.reserve(fields.size() + 1);
    form.emplace_back("unity", std::string(action));
    form.insert(form.end(), fields.begin(), fields.end());
    return form;
}

std::shared_ptr<const ProtocolRequest> PostProtocol(engine::Component& caller, const std::string& endpoint,
                                                    std::string_view action, const ProtocolFields& fields,
                                                    ProtocolLog log) {
    // The handler shares ownership, so the reply has somewhere to go even if the waiting routine
    // has dropped its pointer. Callers receive a const view and cannot complete the request
    // themselves.
    auto request = std::make_shared<ProtocolRequest>();
    Send(caller, endpoint, action, fields, log,
         [request](ProtocolReply reply) { request->Complete(std::move(reply)); });
    return request;
}

void PostProtocol(engine::Component& caller, const std::string& endpoint, std::string_view action,
                  const ProtocolFields& fields, ProtocolCallback done, ProtocolLog log) {
    // Unlike the waiting form, this one calls back into the caller, so the reference is checked on
    // arrival and done is skipped if the component is gone.
    engine::Ref<engine::Component> owner(&caller);
    Send(caller, endpoint, action, fields, log, [owner, done = std::move(done)](ProtocolReply reply) {
        if (owner.Get() != nullptr && done) done(reply);
    });
}

// ---- endpoint and sender

std::string ProtocolEndpoint(const engine::Scene& scene) {
    const Config* config = scene.GetService<Config>();
    // Without a Config service the endpoint is empty.
    return config != nullptr ? config->serverEndpoint : std::string();
}

std::string ProtocolPlayerName() {
    if (const SaveData* record = LiveRecord()) return record->character_name;
    // With no live record, the name a fresh SaveData starts with is sent.
    return SaveData().character_name;
}

// Counts UTF-16 units from the lead bytes, assuming valid UTF-8. A two-byte "é" counts 1, because
// its second byte is skipped; a four-byte emoji counts 2, as it needs a surrogate pair.
std::size_t NameLength(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// ---- reply grammar

std::vector<std::string> SplitList(std::string_view body) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    // Empty entries are dropped, so "a;;b;" gives "a" and "b", and an empty body gives no entries.
    // At the end of the text start becomes size() + 1, which ends the loop.
    while (start <= body.size()) {
        std::size_t end = body.find(';', start);
        if (end == std::string_view::npos) end = body.size();
        if (end > start) entries.emplace_back(body.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

std::string_view TrimWhiteSpace(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::int32_t> ParseStatInt(std::string_view text, const Culture& culture) {
    std::string_view rest = TrimWhiteSpace(text);
    const bool negative = TakeSign(rest, culture.minusSign());
    // Only digits may remain after the sign, so "", "-", "12.5" and "1 2" all give no value
    // instead of 0.
    if (rest.empty() || CountDigits(rest, 0) != rest.size()) return std::nullopt;
    std::int64_t value = 0;
    // One more than the largest int32, so that the digits of -2147483648 can be gathered before
    // the sign is applied.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (char c : rest) {
        value = value * 10 + (c - '0');
        // Checked after every digit, so a very long number is refused long before the 64-bit value
        // could overflow.
        if (value > kLimit) return std::nullopt;
    }
    if (negative) value = -value;
    // Rejects the one value the limit lets through wrongly: 2147483648 without a minus sign.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Returns 0 for unreadable text, so callers cannot tell it from a real zero. For "-1.5e2" the sign
// is removed, whole and fraction are 1 each, the exponent ends at the last character, and 150 is
// negated to -150.
float ParseInvariantFloat(std::string_view text) {
    std::string_view rest = TrimWhiteSpace(text);
    const bool negative = TakeSign(rest, "-");
    // Checks the grammar here: from_chars alone would also take "inf", "nan" and hex forms.
    std::size_t at = 0;
    const std::size_t whole = CountDigits(rest, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < rest.size() && rest[at] == '.') {
        fraction = CountDigits(rest, at + 1);
        at += 1 + fraction;
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, a lone "." does not.
    if (whole + fraction == 0) return 0.0f;
    if (at < rest.size() && (rest[at] == 'e' || rest[at] == 'E')) {
        std::size_t exponentAt = at + 1;
        if (exponentAt < rest.size() && (rest[exponentAt] == '+' || rest[exponentAt] == '-')) ++exponentAt;
        const std::size_t exponentDigits = CountDigits(rest, exponentAt);
        // An exponent mark needs digits after it, so "1e" and "1e+" are refused instead of being
        // read as 1.
        if (exponentDigits == 0) return 0.0f;
        at = exponentAt + exponentDigits;
    }
    // Rejects trailing characters, such as the comma in "1,5".
    if (at != rest.size()) return 0.0f;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // Catches values outside the float range too: "1e99" fits the grammar but gives 0.
    if (error != std::errc() || end != rest.data() + rest.size()) return 0.0f;
    return negative ? -value : value;
}

}  // namespace game
