// The text forms of numbers shown on screen and sent to the game server: the general form,
// the grouped integer form ("n0"), the grouped one-decimal form ("n1"), the one-decimal form
// ("f1") and the short number form with its thousands suffixes ("1.5K", "2.0M", ... "Ae").
//
// A 32-bit float is formatted from its seven most significant decimal digits (further digits
// show as 0), a double from fifteen; halves round away from zero. Every form uses the
// separators of a culture: the current one, or one given explicitly. Each call allocates
// only its result.
#pragma once

#include <cstdint>
#include <string>

#include "game/data/culture.h"

namespace game {

// At most seven (float) or fifteen (double) significant digits, no grouping, no trailing
// zeros; exponent notation ("1.25E+07", "5E-05") from 10^7 (float) or 10^15 (double) up and
// for non-zero magnitudes below 0.0001. Infinities show as "∞" / "-∞", not-a-number as "NaN".
std::string GeneralForm(float value);
std::string GeneralForm(double value);
std::string GeneralForm(std::int32_t value);
std::string GeneralForm(float value, const Culture& culture);
std::string GeneralForm(double value, const Culture& culture);
std::string GeneralForm(std::int32_t value, const Culture& culture);

// "n0": rounded to a whole number, thousands grouped ("1,234,568").
std::string GroupedIntegerForm(float value);
std::string GroupedIntegerForm(float value, const Culture& culture);

// "n1": exactly one decimal, thousands grouped ("1,234,567.5").
std::string GroupedOneDecimalForm(float value);
std::string GroupedOneDecimalForm(float value, const Culture& culture);

// "f1": fixed point with exactly one decimal, no grouping ("1234567.5").
std::string OneDecimalForm(float value);
std::string OneDecimalForm(double value);
std::string OneDecimalForm(float value, const Culture& culture);
std::string OneDecimalForm(double value, const Culture& culture);

// The short number form: below 1000 the one-decimal form; from 1000 up the value divided by
// 1000^g in one-decimal form followed by the suffix for 1000^g ("K", "M", "B", "T", "Aa",
// "Ab", "Ac", "Ad", "Ae"), the suffix chosen before rounding (999950 -> "1000.0K").
// Negative values show "0". Values of 10^30 and more keep the last suffix ("1000.0Ae"),
// +infinity shows "∞" and not-a-number shows "0", like the other values that are no amount.
std::string ShortNumberForm(double value);
std::string ShortNumberForm(double value, const Culture& culture);

}  // namespace game
