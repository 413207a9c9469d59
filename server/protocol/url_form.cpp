// URL-encoded form decoding.
#include "server/protocol/url_form.h"

namespace server::protocol {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Result<std::string> Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            bool complete = i + 2 < text.size();
            int high = complete ? HexValue(text[i + 1]) : -1;
            int low = complete ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) {
                return MakeError(ErrorKind::Invalid, "broken percent escape in the form");
            }
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

Result<UrlForm> UrlForm::Parse(std::string_view body) {
    UrlForm form;
    while (!body.empty()) {
        std::size_t amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty()) continue;
        std::size_t eq = pair.find('=');
        auto name = Decode(pair.substr(0, eq));
        if (!name) return name.GetError();
        auto value = Decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!value) return value.GetError();
        form.fields.emplace(std::move(*name), std::move(*value));
    }
    return form;
}

std::optional<std::string> UrlForm::Get(const std::string& name) const {
    auto found = fields.find(name);
    if (found == fields.end()) return std::nullopt;
    return found->second;
}

}  // namespace server::protocol
