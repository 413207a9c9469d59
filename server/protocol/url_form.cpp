// URL-encoded form decoding.
#include "server/protocol/url_form.h"

#include <algorithm>

namespace server::protocol {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends the decoded text to `out`, plain runs in one go; false for a broken escape.
bool DecodeInto(std::string_view text, std::string& out) {
    while (!text.empty()) {
        std::size_t special = text.find_first_of("+%");
        out.append(text.substr(0, special));
        if (special == std::string_view::npos) return true;
        if (text[special] == '+') {
            out += ' ';
            text.remove_prefix(special + 1);
            continue;
        }
        bool complete = special + 2 < text.size();
        int high = complete ? HexValue(text[special + 1]) : -1;
        int low = complete ? HexValue(text[special + 2]) : -1;
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        text.remove_prefix(special + 3);
    }
    return true;
}

}  // namespace

Result<UrlForm> UrlForm::Parse(std::string_view body) {
    UrlForm form;
    // Decoding never lengthens the text.  There is at most one field per '&' and one more, and
    // (empty pairs being skipped) at most one per two bytes, so a run of '&' reserves little.
    form.text_.reserve(body.size());
    auto separators = static_cast<std::size_t>(std::count(body.begin(), body.end(), '&'));
    form.entries_.reserve(std::min(separators + 1, body.size() / 2 + 1));
    while (!body.empty()) {
        std::size_t amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty()) continue;
        std::size_t eq = pair.find('=');
        Entry entry{form.text_.size(), 0, 0};
        bool decoded = DecodeInto(pair.substr(0, eq), form.text_);
        entry.nameSize = form.text_.size() - entry.offset;
        if (decoded && eq != std::string_view::npos) decoded = DecodeInto(pair.substr(eq + 1), form.text_);
        if (!decoded) return MakeError(ErrorKind::Invalid, "broken percent escape in the form");
        entry.valueSize = form.text_.size() - entry.offset - entry.nameSize;
        form.entries_.push_back(entry);
    }
    return form;
}

std::optional<std::string> UrlForm::Get(const std::string& name) const {
    auto value = Find(name);
    if (!value) return std::nullopt;
    return std::string(*value);
}

std::optional<std::string_view> UrlForm::Find(std::string_view name) const {
    // A repeated field is kept in the list too; the first one sent is the one found.
    std::string_view text = text_;
    for (const Entry& entry : entries_) {
        if (text.substr(entry.offset, entry.nameSize) == name)
            return text.substr(entry.offset + entry.nameSize, entry.valueSize);
    }
    return std::nullopt;
}

}  // namespace server::protocol
