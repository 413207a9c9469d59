// Cultures and their separators, read once from ICU's DecimalFormatSymbols.
#include "game/data/culture.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace game {
namespace {

// The position of a name is also the position of its culture in Cultures(), and Find relies on
// this.
constexpr std::array<std::string_view, 6> kSupportedNames{"invariant", "en-US", "tr-TR",
                                                          "de-DE",     "fr-FR", "ru-RU"};

// The invariant culture's conventions, also used if ICU cannot give a culture's symbols.
const Culture& Invariant() {
    static const Culture invariant("invariant", ",", ".", "-");
    return invariant;
}

std::string Symbol(const icu::DecimalFormatSymbols& symbols,
                   icu::DecimalFormatSymbols::ENumberFormatSymbol which) {
    // Kept as a UTF-8 string and not a char, since a separator can take several bytes.
    std::string text;
    symbols.getConstSymbol(which).toUTF8String(text);
    return text;
}

// Builds a culture from ICU; nullptr when ICU has no usable symbols for it.
std::unique_ptr<Culture> LoadCulture(std::string_view name) {
    // The invariant culture is copied from the constants above and does not go through ICU.
    if (name == Invariant().name()) return std::make_unique<Culture>(Invariant());
    std::string localeId(name);
    for (char& c : localeId) {
        // Turns the name into the underscore form of ICU locale ids: "tr-TR" becomes "tr_TR".
        if (c == '-') c = '_';
    }
    // Must start as success, because ICU calls do nothing when handed a status that already holds
    // a failure. Warnings, such as the use of fallback data, do not count as failure below.
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icu::Locale(localeId.c_str()), status);
    if (U_FAILURE(status)) return nullptr;
    auto group = Symbol(symbols, icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
    auto decimal = Symbol(symbols, icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
    auto minus = Symbol(symbols, icu::DecimalFormatSymbols::kMinusSignSymbol);
    // One missing symbol rejects the whole culture, so a loaded one has all three texts.
    if (group.empty() || decimal.empty() || minus.empty()) return nullptr;
    return std::make_unique<Culture>(std::string(name), std::move(group), std::move(decimal),
                                     std::move(minus));
}

// Every supported culture, loaded on first use (everything runs on the frame thread).
const std::array<std::unique_ptr<Culture>, kSupportedNames.size()>& Cultures() {
    // Built once and kept until the program ends, so the pointers that Find hands out and
    // CurrentSlot holds stay valid. An entry is null where loading failed.
    static const auto cultures = [] {
        std::array<std::unique_ptr<Culture>, kSupportedNames.size()> loaded;
        for (std::size_t i = 0; i < kSupportedNames.size(); ++i) loaded[i] = LoadCulture(kSupportedNames[i]);
        return loaded;
    }();
    return cultures;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Underscore and dash count as equal, so "tr_tr" matches "tr-TR".
        const auto normal = [](char c) {
            return c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        };
        if (normal(a[i]) != normal(b[i])) return false;
    }
    return true;
}

// Returns a reference to the pointer so that Current and SetCurrent share and assign one slot;
// null means no culture has been chosen yet.
const Culture*& CurrentSlot() {
    static const Culture* current = nullptr;
    return current;
}

}  // namespace

Culture::Culture(std::string name, std::string groupSeparator, std::string decimalSeparator,
                 std::string minusSign)
    : name_(std::move(name)),
      groupSeparator_(std::move(groupSeparator)),
      decimalSeparator_(std::move(decimalSeparator)),
      minusSign_(std::move(minusSign)) {}

std::span<const std::string_view> Culture::SupportedNames() {
    return kSupportedNames;
}

const Culture* Culture::Find(std::string_view name) {
    const auto& cultures = Cultures();
    for (std::size_t i = 0; i < kSupportedNames.size(); ++i) {
        // The result can be null even for a supported name, when ICU had no usable symbols, so
        // callers need one null check for both cases.
        if (SameNameIgnoringCase(name, kSupportedNames[i])) return cultures[i].get();
    }
    return nullptr;
}

const Culture& Culture::Current() {
    const Culture*& current = CurrentSlot();
    // The environment is read only while the slot is empty: a SetCurrent made earlier wins, and
    // later changes of the variables are not noticed.
    if (current == nullptr) {
        current = Find(NameFromEnvironment());
        if (current == nullptr) current = &Invariant();
    }
    return *current;
}

bool Culture::SetCurrent(std::string_view name) {
    const Culture* culture = Find(name);
    // An unknown name leaves the current culture as it was.
    if (culture == nullptr) return false;
    CurrentSlot() = culture;
    return true;
}

std::string_view Culture::NameFromLocale(std::string_view posixLocale) {
    // "language_TERRITORY.codeset@modifier": only language and territory matter.
    const auto end = posixLocale.find_first_of(".@");
    // "de_DE.UTF-8" is cut to "de_DE", which matches "de-DE". With neither mark, end is npos and
    // the whole text is kept.
    const std::string_view tag = posixLocale.substr(0, end);
    for (std::string_view name : kSupportedNames) {
        // Language and territory must both match, so "en_GB" and "C" end as invariant.
        if (name != "invariant" && SameNameIgnoringCase(tag, name)) return name;
    }
    return "invariant";
}

std::string_view Culture::NameFromEnvironment() {
    // The order is the POSIX precedence. The first non-empty variable decides, even if its locale
    // is unsupported: LC_ALL "C" with LANG "tr_TR" gives invariant.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return NameFromLocale(value);
    }
    return "invariant";
}

}  // namespace game
