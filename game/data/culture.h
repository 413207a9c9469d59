// The number conventions of a culture (group and decimal separators, minus sign), taken from
// ICU, and the process-wide current culture that every text form of a number uses.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace game {

class Culture {
public:
    // "invariant", "en-US", "tr-TR", "de-DE", "fr-FR", "ru-RU".
    static std::span<const std::string_view> SupportedNames();

    // The culture called name ("tr-TR", also "tr_TR", any letter case); nullptr if unsupported.
    static const Culture* Find(std::string_view name);

    // The current culture; until SetCurrent is called, the one the system locale names.
    static const Culture& Current();
    // Makes name the current culture; false (and no change) for an unsupported name.
    static bool SetCurrent(std::string_view name);

    // The culture a POSIX locale value names ("tr_TR.UTF-8" -> "tr-TR"); "invariant" for
    // "C", "POSIX", "C.UTF-8", empty and unsupported values.
    static std::string_view NameFromLocale(std::string_view posixLocale);
    // The culture of the process environment: LC_ALL, then LC_NUMERIC, then LANG.
    static std::string_view NameFromEnvironment();

    const std::string& name() const { return name_; }
    const std::string& groupSeparator() const { return groupSeparator_; }
    const std::string& decimalSeparator() const { return decimalSeparator_; }
    const std::string& minusSign() const { return minusSign_; }

    Culture(std::string name, std::string groupSeparator, std::string decimalSeparator,
            std::string minusSign);

private:
    std::string name_;
    std::string groupSeparator_;
    std::string decimalSeparator_;
    std::string minusSign_;
};

}  // namespace game
