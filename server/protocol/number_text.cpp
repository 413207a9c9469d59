// Culture-tolerant number parsing and the number forms of the protocol's replies.
#include "server/protocol/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace server::protocol {

namespace {

// The spaces cultures group digits with, as UTF-8.
constexpr std::string_view kSpaces[] = {" ", "\xC2\xA0", "\xE2\x80\xAF"};
constexpr std::string_view kMinusSign = "\xE2\x88\x92";  // U+2212, used by some cultures

// The length of the space at the front of text, or 0.
std::size_t SpaceAt(std::string_view text) {
    for (std::string_view space : kSpaces) {
        if (text.substr(0, space.size()) == space) return space.size();
    }
    // Tabs and line breaks count as spaces too, inside a number as well as around it.
    if (!text.empty() && (text.front() == '\t' || text.front() == '\n' || text.front() == '\r')) return 1;
    return 0;
}

std::string_view Trim(std::string_view text) {
    while (std::size_t n = SpaceAt(text)) text.remove_prefix(n);
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        // The longest space is three bytes, so endings of one to three bytes are tried. The match
        // must fill the whole ending: for " 5" the two-byte ending starts with a space but has
        // length 1, not 2, and stays.
        for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
            if (SpaceAt(text.substr(text.size() - n)) == n) {
                text.remove_suffix(n);
                trimmed = true;
                break;
            }
        }
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The mantissa's digits and separators, spaces already removed.
struct Mantissa {
    std::string chars;  // digits, '.' and ','
    // Remembers the removed spaces, since they make a single separator the decimal one.
    bool spaceGrouped = false;
};

// Rewrites the mantissa as plain digits with at most one '.', or nullopt when the
// separators break the rules of the header.
std::optional<std::string> NormaliseMantissa(const Mantissa& m, bool hasExponent, NumberForm form) {
    std::size_t dots = 0, commas = 0;
    for (char c : m.chars) {
        if (c == '.') ++dots;
        if (c == ',') ++commas;
    }
    // Stays 0 when there is no decimal separator, as with one repeated separator: "1.234.567"
    // becomes "1234567".
    char decimal = 0;
    if (dots > 0 && commas > 0) {
        // In "1.234,5" the comma comes last and once, giving "1234.5"; in "1,234.5.6" the last
        // separator appears twice and the text is refused.
        decimal = m.chars.find_last_of(".,") == m.chars.rfind('.') ? '.' : ',';
        if ((decimal == '.' ? dots : commas) != 1) return std::nullopt;
    } else if (dots + commas == 1) {
        char separator = dots ? '.' : ',';
        std::size_t at = m.chars.find(separator);
        // For "1,234" the comma is at 1 and 5 - 1 - 1 = 3 digits follow, so it groups in the
        // integer form. With nothing before it, as in ",234", it is the decimal separator.
        std::size_t after = m.chars.size() - at - 1;
        bool groupsThree =
            form == NumberForm::GroupedInteger && after == 3 && at > 0 && !hasExponent && !m.spaceGrouped;
        decimal = groupsThree ? 0 : separator;
    }
    std::string out;
    out.reserve(m.chars.size());
    bool seenDecimal = false;
    for (char c : m.chars) {
        if (IsDigit(c)) {
            out += c;
        } else if (c == decimal) {
            out += '.';
            seenDecimal = true;
        } else if (seenDecimal) {
            return std::nullopt;  // a group separator after the decimal one
        }
    }
    // Refuses a mantissa without digits, such as "", "," or the empty one in "E5".
    if (out.empty() || out == ".") return std::nullopt;
    return out;
}

}  // namespace

// Rebuilds the text in normal as plain ASCII that from_chars reads the same in every locale: sign,
// mantissa, then exponent. "-1 234,5E+2" becomes "-1234.5e+2", which is -123450.
std::optional<double> ParseNumberText(std::string_view text, NumberForm form) {
    text = Trim(text);
    std::string normal;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        // A leading plus is dropped because from_chars does not accept one there; in the exponent
        // it does, so that one is kept.
        if (text.front() == '-') normal += '-';
        text.remove_prefix(1);
    } else if (text.substr(0, kMinusSign.size()) == kMinusSign) {
        normal += '-';
        text.remove_prefix(kMinusSign.size());
    }

    Mantissa mantissa;
    while (!text.empty() && text.front() != 'E' && text.front() != 'e') {
        if (std::size_t n = SpaceAt(text)) {
            // The text is already trimmed, so this is a space right after the sign, as in "- 5".
            if (mantissa.chars.empty()) return std::nullopt;
            mantissa.spaceGrouped = true;
            text.remove_prefix(n);
            continue;
        }
        char c = text.front();
        if (!IsDigit(c) && c != '.' && c != ',') return std::nullopt;
        mantissa.chars += c;
        text.remove_prefix(1);
    }
    // The loop stops early only at an E, so any text left over begins with the exponent mark.
    bool hasExponent = !text.empty();
    auto digits = NormaliseMantissa(mantissa, hasExponent, form);
    if (!digits) return std::nullopt;
    normal += *digits;

    if (hasExponent) {
        text.remove_prefix(1);
        normal += 'e';
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            normal += text.front();
            text.remove_prefix(1);
        } else if (text.substr(0, kMinusSign.size()) == kMinusSign) {
            normal += '-';
            text.remove_prefix(kMinusSign.size());
        }
        if (text.empty()) return std::nullopt;
        for (char c : text) {
            if (!IsDigit(c)) return std::nullopt;
            normal += c;
        }
    }

    double value = 0;
    auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // from_chars stops quietly at the first character it can't use, hence the check that it
    // reached the end. A value out of range, such as "1e999", comes back as an error.
    if (error != std::errc() || end != normal.data() + normal.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParseMinutesText(std::string_view text) {
    text = Trim(text);
    constexpr std::string_view suffix = "min";
    // "125.5 min" leaves "125.5 ", whose space ParseNumberText trims; "min" alone leaves nothing
    // and gives nullopt.
    if (text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix) {
        text.remove_suffix(suffix.size());
    }
    return ParseNumberText(text, NumberForm::General);
}

std::string FormatScore(double value) {
    char buffer[64];
    // 1234567890 becomes "1.23456789e+09". The longest finite forms, such as "-1.23456789e-308",
    // take 16 characters, well within the buffer.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string FormatStatistic(double value) {
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // Infinities give "0" too, not a limit, and NaN must not reach the integer cast, where the
    // result is undefined.
    if (!std::isfinite(value)) return "0";
    // Halves round away from zero: 2.5 gives "3" and -2.5 gives "-3".
    double rounded = std::round(value);
    // Clamps while still a double, which holds both limits exactly, so the cast can't overflow:
    // 3e9 gives "2147483647".
    if (rounded < lowest) rounded = lowest;
    if (rounded > highest) rounded = highest;
    return std::to_string(static_cast<std::int64_t>(rounded));
}

}  // namespace server::protocol
