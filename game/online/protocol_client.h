// protocol_client: the one way the game talks to its server. A request is a form post whose
// first field "unity" names the action, carrying the signed-in player's ID token as a bearer
// token; it completes on the frame thread, where a timed routine or a callback reads the reply.
// Also the reply helpers every online component shares: list splitting, the integer parsing of
// opponent statistics and the invariant float parsing of score lists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine.h"
#include "platform/http_client.h"

namespace engine {
class Component;
class Scene;
}  // namespace engine

namespace game {

class Culture;

// ---- replies

struct ProtocolReply {
    // No response arrived (connection, name resolution, secure channel) or HTTP status >= 400.
    bool failed = true;
    int status = 0;         // 0 when no response arrived
    std::string body;       // the whole body as text; normally empty after a failure
    std::string errorText;  // the platform's error text when failed, else empty
};

// Whether a failed request writes its error text to the log ("Search_Battle" stays silent).
enum class ProtocolLog { OnFailure, Silent };

// A request in flight. The poster keeps it (shared) and waits for it in a timed routine:
//   auto request = PostProtocol(*this, siteadres, "skorcekme", {});
//   co_await request->Wait();
//   if (request->reply().failed) co_return;
class ProtocolRequest {
public:
    bool done() const { return done_; }
    // Valid once done(); before that a failed, empty reply.
    const ProtocolReply& reply() const { return reply_; }
    // An awaitable that goes on at the first routine stage after the reply arrived.
    engine::WaitUntil Wait() const;

    // Used by the request routine when the reply arrives.
    void Complete(ProtocolReply reply);

private:
    bool done_ = false;
    ProtocolReply reply_;
};

using ProtocolFields = platform::FormFields;
using ProtocolCallback = std::function<void(const ProtocolReply&)>;

// The form as sent: "unity" = action first, then `fields` in their order.
ProtocolFields BuildProtocolForm(std::string_view action, const ProtocolFields& fields);

// Posts the form to `endpoint` with "Authorization: Bearer <token>" (the token of the scene's
// platform::Services auth; without a signed-in user the request goes without the header and the
// server decides). A failure is logged (the platform's error text) unless `log` is Silent.
// Never blocks; the reply arrives through the scene's completion queue. With no HTTP client among
// the scene's services the request fails with an error text.
std::shared_ptr<const ProtocolRequest> PostProtocol(engine::Component& caller, const std::string& endpoint,
                                                    std::string_view action, const ProtocolFields& fields,
                                                    ProtocolLog log = ProtocolLog::OnFailure);

// The same, handing the reply to `done` on the frame thread; `done` is not called when `caller`
// has been removed in the meantime.
void PostProtocol(engine::Component& caller, const std::string& endpoint, std::string_view action,
                  const ProtocolFields& fields, ProtocolCallback done,
                  ProtocolLog log = ProtocolLog::OnFailure);

// ---- endpoint and sender

// The server endpoint from the scene's game::Config (a full URL ending in mortavel.php); empty
// when the scene has no Config.
std::string ProtocolEndpoint(const engine::Scene& scene);

// The stored player name (character_name of the live record); "new_player" while no record is
// loaded, the name a new record carries.
std::string ProtocolPlayerName();

// The length of a name as the server counts it: in 16-bit units (characters beyond the basic
// plane count two).
std::size_t NameLength(std::string_view utf8);

// ---- reply grammar

// Splits at every ';', drops empty entries, keeps white space and order.
std::vector<std::string> SplitList(std::string_view body);

// White space (space, tab, CR, LF, VT, FF) removed from both ends.
std::string_view TrimWhiteSpace(std::string_view text);

// A 32-bit integer in `culture`: optional white space, optional sign (the culture's minus sign,
// '-' or '+'), decimal digits, optional white space. Anything else (a decimal point, a group
// separator, letters) or a value beyond the 32-bit range: nullopt.
std::optional<std::int32_t> ParseStatInt(std::string_view text, const Culture& culture);

// A 32-bit float in the invariant culture: optional white space, optional sign, digits with '.'
// as the decimal point, optional exponent, optional white space; 0 when the text does not parse.
float ParseInvariantFloat(std::string_view text);

}  // namespace game
