// Text forms of numbers: decimal digits of the exact binary value, rounded half away from
// zero to the type's significant digits, then laid out with a culture's separators.
#include "game/data/number_forms.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace game {
namespace {

constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;
constexpr std::string_view kInfinity = "∞";
constexpr std::string_view kNotANumber = "NaN";

// ---- decimal digits

// A finite value as significant digits: d[0].d[1]d[2]... x 10^exponent; count 0 is zero.
struct Decimal {
    std::array<std::uint8_t, kDoubleDigits + 1> digit{};
    int count = 0;
    int exponent = 0;
    bool negative = false;
};

void TrimTrailingZeros(Decimal& x) {
    while (x.count > 0 && x.digit[x.count - 1] == 0) --x.count;
}

// Keeps the first keep digits (keep >= 0), rounding half away from zero on the next one.
void RoundAt(Decimal& x, int keep) {
    if (keep >= x.count) return;
    const bool up = x.digit[keep] >= 5;
    x.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && x.digit[i] == 9) x.digit[i--] = 0;
        if (i < 0) {
            x.digit[0] = 1;
            x.count = 1;
            ++x.exponent;
        } else {
            ++x.digit[i];
        }
    }
    TrimTrailingZeros(x);
}

// The value's first precision significant digits (precision <= 15), rounded half away from
// zero. The exact decimal expansion of a binary value is finite, so it is printed in full
// (into a stack buffer) and the rounding decided on its digits, never on a rounded print.
Decimal ToDecimal(double value, int precision) {
    Decimal x;
    x.negative = std::signbit(value);
    value = std::fabs(value);
    if (value == 0) return x;

    // value = m * 2^q with m odd: its expansion has at most about log10(m * 5^-q) digits.
    int binaryExponent = 0;
    const double fraction = std::frexp(value, &binaryExponent);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int q = binaryExponent - 53;
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    q += zeros;
    const int bits = 64 - std::countl_zero(mantissa);
    const double log10Bound = q >= 0 ? (bits + q) * 0.30103 : bits * 0.30103 + -q * 0.69897;
    int digits = static_cast<int>(log10Bound) + 3;
    if (digits < precision + 1) digits = precision + 1;
    constexpr int kMaxDigits = 780;  // a double's longest expansion has 767 significant digits
    if (digits > kMaxDigits) digits = kMaxDigits;

    char buffer[kMaxDigits + 16];
    const auto printed =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
    const char* p = buffer;
    const char* const end = printed.ptr;
    int next = -1;  // the digit after the kept ones
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') continue;
        if (x.count < precision) {
            x.digit[x.count++] = static_cast<std::uint8_t>(*p - '0');
        } else if (next < 0) {
            next = *p - '0';
        }
    }
    if (p != end) {
        ++p;
        if (*p == '+') ++p;
        std::from_chars(p, end, x.exponent);
    }
    x.digit[x.count] = static_cast<std::uint8_t>(next < 0 ? 0 : next);
    ++x.count;
    RoundAt(x, x.count - 1);
    return x;
}

// ---- layouts

void AppendMinusIfShown(std::string& out, const Decimal& x, const Culture& culture) {
    if (x.negative && x.count > 0) out += culture.minusSign();
}

// Fixed point with exactly `decimals` decimals, optionally grouped by thousands; room is
// made for tailSize more characters so that a suffix needs no second allocation.
void AppendFixed(std::string& out, Decimal x, int decimals, bool grouped, const Culture& culture,
                 std::size_t tailSize = 0) {
    const int keep = x.exponent + 1 + decimals;
    if (keep < 0) {
        x.count = 0;
    } else {
        RoundAt(x, keep);
    }
    const auto digitAt = [&x](int index) {
        return index >= 0 && index < x.count ? char('0' + x.digit[index]) : '0';
    };
    const int integerDigits = x.count > 0 && x.exponent >= 0 ? x.exponent + 1 : 1;
    out.reserve(out.size() + tailSize + culture.minusSign().size() + integerDigits +
                (grouped ? (integerDigits - 1) / 3 * culture.groupSeparator().size() : 0) +
                (decimals > 0 ? culture.decimalSeparator().size() + decimals : 0));
    AppendMinusIfShown(out, x, culture);
    if (x.count == 0 || x.exponent < 0) {
        out += '0';
    } else {
        for (int power = x.exponent; power >= 0; --power) {
            out += digitAt(x.exponent - power);
            if (grouped && power > 0 && power % 3 == 0) out += culture.groupSeparator();
        }
    }
    if (decimals > 0) {
        out += culture.decimalSeparator();
        for (int k = 1; k <= decimals; ++k) out += digitAt(x.exponent + k);
    }
}

std::string General(double value, int precision, const Culture& culture) {
    if (std::isnan(value)) return std::string(kNotANumber);
    if (std::isinf(value)) return (value < 0 ? culture.minusSign() : std::string()) + std::string(kInfinity);
    const Decimal x = ToDecimal(value, precision);
    std::string out;
    if (x.count == 0) return "0";
    if (x.exponent >= precision || x.exponent < -4) {
        out.reserve(culture.minusSign().size() + culture.decimalSeparator().size() + x.count + 5);
        AppendMinusIfShown(out, x, culture);
        out += char('0' + x.digit[0]);
        if (x.count > 1) {
            out += culture.decimalSeparator();
            for (int i = 1; i < x.count; ++i) out += char('0' + x.digit[i]);
        }
        out += 'E';
        out += x.exponent < 0 ? '-' : '+';
        const int magnitude = x.exponent < 0 ? -x.exponent : x.exponent;
        if (magnitude < 10) out += '0';
        char buffer[8];
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr);
        return out;
    }
    const int decimals = x.count - 1 - x.exponent;
    AppendFixed(out, x, decimals > 0 ? decimals : 0, false, culture);
    return out;
}

void AppendFixedForm(std::string& out, double value, int precision, int decimals, bool grouped,
                     const Culture& culture, std::size_t tailSize = 0) {
    if (std::isnan(value)) {
        out += kNotANumber;
    } else if (std::isinf(value)) {
        if (value < 0) out += culture.minusSign();
        out += kInfinity;
    } else {
        AppendFixed(out, ToDecimal(value, precision), decimals, grouped, culture, tailSize);
    }
}

std::string FixedForm(double value, int precision, int decimals, bool grouped, const Culture& culture) {
    std::string out;
    AppendFixedForm(out, value, precision, decimals, grouped, culture);
    return out;
}

// ---- short number form

constexpr std::array<std::string_view, 9> kSuffixes{"K", "M", "B", "T", "Aa", "Ab", "Ac", "Ad", "Ae"};
constexpr std::array<double, 10> kThousandPowers{1, 1e3, 1e6, 1e9, 1e12, 1e15, 1e18, 1e21, 1e24, 1e27};

}  // namespace

std::string GeneralForm(float value, const Culture& culture) {
    return General(value, kFloatDigits, culture);
}
std::string GeneralForm(double value, const Culture& culture) {
    return General(value, kDoubleDigits, culture);
}
std::string GeneralForm(std::int32_t value, const Culture& culture) {
    const std::int64_t wide = value;
    std::string out = wide < 0 ? culture.minusSign() : std::string();
    char buffer[16];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, wide < 0 ? -wide : wide).ptr);
    return out;
}

std::string GroupedIntegerForm(float value, const Culture& culture) {
    return FixedForm(value, kFloatDigits, 0, true, culture);
}
std::string GroupedOneDecimalForm(float value, const Culture& culture) {
    return FixedForm(value, kFloatDigits, 1, true, culture);
}
std::string OneDecimalForm(float value, const Culture& culture) {
    return FixedForm(value, kFloatDigits, 1, false, culture);
}
std::string OneDecimalForm(double value, const Culture& culture) {
    return FixedForm(value, kDoubleDigits, 1, false, culture);
}

std::string ShortNumberForm(double value, const Culture& culture) {
    // Not-a-number is no amount, like a negative one; infinity has no finite digits to show.
    if (std::isnan(value) || value < 0) return "0";
    if (std::isinf(value)) return std::string(kInfinity);
    const double e = std::floor(std::log10(value));  // -infinity for 0
    if (e < 3) return FixedForm(value, kDoubleDigits, 1, false, culture);
    // From 10^27 up the last suffix stays, so 10^30 shows "1000.0Ae".
    std::size_t g = static_cast<std::size_t>(e) / 3;
    if (g > kSuffixes.size()) g = kSuffixes.size();
    std::string out;
    const std::string_view suffix = kSuffixes[g - 1];
    AppendFixedForm(out, value / kThousandPowers[g], kDoubleDigits, 1, false, culture, suffix.size());
    out += suffix;
    return out;
}

std::string GeneralForm(float value) {
    return GeneralForm(value, Culture::Current());
}
std::string GeneralForm(double value) {
    return GeneralForm(value, Culture::Current());
}
std::string GeneralForm(std::int32_t value) {
    return GeneralForm(value, Culture::Current());
}
std::string GroupedIntegerForm(float value) {
    return GroupedIntegerForm(value, Culture::Current());
}
std::string GroupedOneDecimalForm(float value) {
    return GroupedOneDecimalForm(value, Culture::Current());
}
std::string OneDecimalForm(float value) {
    return OneDecimalForm(value, Culture::Current());
}
std::string OneDecimalForm(double value) {
    return OneDecimalForm(value, Culture::Current());
}
std::string ShortNumberForm(double value) {
    return ShortNumberForm(value, Culture::Current());
}

}  // namespace game
