// Numbers in the text the game client sends and the text the server answers with.
//
// The client writes its numbers in the culture of the device: "1,234.5" (invariant, en-US),
// "1.234,5" (tr-TR, de-DE), "1 234,5" with U+202F (fr-FR) or U+00A0 (ru-RU), exponent forms
// "1.25E+07" / "1,25E+07", and the play time as "125.5 min" / "125,5 min".  Which separator
// is the decimal one follows from these rules:
//   1. Spaces (U+0020, U+00A0, U+202F) inside the number always group digits.
//   2. When both "." and "," appear, the last one to appear is the decimal separator and must
//      appear once; the other groups digits.
//   3. A separator that appears more than once groups digits.
//   4. A single separator with an exponent after it, or after a space-grouped part, is the
//      decimal separator.
//   5. Otherwise a single separator is ambiguous: in the grouped integer form it groups
//      digits when exactly three digits follow it up to the end ("1,234" and "1.234" are
//      1234); in the general and one-decimal forms, which never group, it is the decimal
//      separator ("1.234" is 1.234).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server::protocol {

// The text form a field is sent in, which settles rule 5 above.
enum class NumberForm {
    General,         // shortest round-trip form, never grouped ("1234.5", "1.25E+07")
    GroupedInteger,  // "n0": whole number with group separators ("1,234")
};

// The value of a number written in any of the game's cultures; nullopt when the text is no
// finite number.  White space around it is ignored.
std::optional<double> ParseNumberText(std::string_view text, NumberForm form = NumberForm::General);

// A play time in minutes as "125.5 min" (any culture, the " min" suffix optional).
std::optional<double> ParseMinutesText(std::string_view text);

// A score for a score list: "." as decimal point, at most nine significant digits, exponent
// notation for large values (like "%.9g", whatever the process locale).
std::string FormatScore(double value);

// A statistic as the integer text of an opponent record: rounded, clamped to 32 bits.
std::string FormatStatistic(double value);

}  // namespace server::protocol
