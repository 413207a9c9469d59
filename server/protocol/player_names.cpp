// Player names through ICU: normalisation, case folding and the spoof checker.
#include "server/protocol/player_names.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include <memory>
#include <optional>

namespace server::protocol {

namespace {

constexpr std::size_t kMinNameLength = 4;
constexpr std::size_t kMaxNameLength = 29;
constexpr char32_t kPlainSpace = 0x20;

// The number of code points of valid UTF-8 with no control character, or nullopt.
std::optional<std::size_t> CountCodePoints(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        if (length == 0 || i + length > text.size()) return std::nullopt;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 0x2) return std::nullopt;
            point = (point << 6) | (next & 0x3F);
        }
        constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < minimum[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return std::nullopt;  // overlong form, beyond Unicode or a surrogate
        }
        if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) return std::nullopt;
        i += length;
    }
    return count;
}

// The UTF-16 text of valid UTF-8, or nullopt.
std::optional<icu::UnicodeString> FromUtf8(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString converted;
    status = U_ZERO_ERROR;
    UChar* buffer = converted.getBuffer(length);
    u_strFromUTF8(buffer, length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    converted.releaseBuffer(U_SUCCESS(status) ? length : 0);
    if (U_FAILURE(status)) return std::nullopt;
    return converted;
}

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string converted;
    text.toUTF8String(converted);
    return converted;
}

// Characters that show nothing, or turn the text around them: a name with one can look like
// another name, or like none.
bool IsHiddenCharacter(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) || u_charType(c) == U_FORMAT_CHAR ||
           (u_isUWhiteSpace(c) && c != static_cast<UChar32>(kPlainSpace));
}

// One checker for every thread: once set up, ICU's checks only read it.
struct SpoofChecker {
    SpoofChecker() {
        UErrorCode status = U_ZERO_ERROR;
        checker = uspoof_open(&status);
        // Latin with one other script passes (Latin with Han, Arabic, ...), but not with the
        // scripts whose letters pass for Latin ones: Cyrillic, Greek, Cherokee.
        uspoof_setChecks(checker, USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS,
                         &status);
        uspoof_setRestrictionLevel(checker, USPOOF_MODERATELY_RESTRICTIVE);
        if (U_FAILURE(status)) {
            uspoof_close(checker);
            checker = nullptr;
        }
    }
    ~SpoofChecker() { uspoof_close(checker); }
    SpoofChecker(const SpoofChecker&) = delete;
    SpoofChecker& operator=(const SpoofChecker&) = delete;

    // False also when ICU could not judge the name: a name is registered only once it passed.
    bool Passes(const icu::UnicodeString& name) const {
        if (!checker) return false;
        UErrorCode status = U_ZERO_ERROR;
        int32_t failed = uspoof_check(checker, name.getBuffer(), name.length(), nullptr, &status);
        return U_SUCCESS(status) && failed == 0;
    }

    USpoofChecker* checker = nullptr;
};

const SpoofChecker& Spoofing() {
    static const SpoofChecker checker;
    return checker;
}

}  // namespace

std::string StoredNameForm(std::string_view typed) {
    auto text = FromUtf8(typed);
    if (!text) return std::string(typed);
    int32_t start = 0;
    int32_t end = text->length();
    while (start < end && u_isUWhiteSpace(text->char32At(start))) start = text->moveIndex32(start, 1);
    while (end > start && u_isUWhiteSpace(text->char32At(text->moveIndex32(end, -1))))
        end = text->moveIndex32(end, -1);
    icu::UnicodeString trimmed(*text, start, end - start);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return ToUtf8(trimmed);
    icu::UnicodeString normal = nfc->normalize(trimmed, status);
    return ToUtf8(U_SUCCESS(status) ? normal : trimmed);
}

std::string NameKey(std::string_view name) {
    std::string stored = StoredNameForm(name);
    auto text = FromUtf8(stored);
    if (!text) return stored;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* folding = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status)) return stored;
    icu::UnicodeString folded = folding->normalize(*text, status);
    return U_SUCCESS(status) ? ToUtf8(folded) : stored;
}

bool IsValidPlayerName(std::string_view name) {
    if (name.find(';') != std::string_view::npos) return false;
    auto length = CountCodePoints(name);
    if (!length || *length < kMinNameLength || *length > kMaxNameLength) return false;
    auto text = FromUtf8(name);
    if (!text) return false;
    for (int32_t i = 0; i < text->length(); i = text->moveIndex32(i, 1)) {
        if (IsHiddenCharacter(text->char32At(i))) return false;
    }
    return Spoofing().Passes(*text) && NameKey(name) != NameKey(kUnregisteredName);
}

}  // namespace server::protocol
