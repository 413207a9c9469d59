// Tests of the text forms of numbers in every supported culture: seven (float) or fifteen
// (double) significant digits, halves away from zero, grouping, exponent notation and the
// short number form with its suffixes.
#include "game/data/number_forms.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace game {
namespace {

// Expected texts are written with 'G' for the group separator and 'D' for the decimal one.
std::string Localize(std::string_view pattern, const Culture& culture) {
    // A placeholder may expand to several bytes, as the French group separator does in UTF-8.
    // Every 'G' and 'D' is replaced, so an expected text cannot contain either letter literally.
    std::string text;
    for (char c : pattern) {
        if (c == 'G') {
            text += culture.groupSeparator();
        } else if (c == 'D') {
            text += culture.decimalSeparator();
        } else {
            text += c;
        }
    }
    return text;
}

// Runs check once for every supported culture.
template <typename Check>
void ForEachCulture(Check&& check) {
    for (std::string_view name : Culture::SupportedNames()) {
        const Culture* culture = Culture::Find(name);
        // A failing ASSERT returns only from this helper, which must be void for that, and skips
        // the remaining cultures. The calling test then carries on after the call.
        ASSERT_NE(culture, nullptr) << name;
        // Adds the culture to each failure reported inside check, since the callbacks print only
        // the expected pattern.
        SCOPED_TRACE(std::string(name));
        check(*culture);
    }
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(NumberFormsTest, GeneralFormOfFloats) {
    struct Case {
        float value;
        const char* text;
    };
    // Plain notation holds from 0.0001 up to just below 10000000; outside that range the exponent
    // form takes over with at least two exponent digits. The literal 16777217.0f is already stored
    // as 16777216, whose seven digits are 1.677722, hence "1D677722E+07". Negative zero prints
    // without its sign.
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {1.0f, "1"},
        {-1.5f, "-1D5"},
        {0.1f, "0D1"},
        {0.3f, "0D3"},
        {125.5f, "125D5"},
        {3.14159274f, "3D141593"},
        {1234567.5f, "1234568"},  // an exact half rounds away from zero
        {1234568.5f, "1234569"},  // ... not to the even digit
        {9999999.0f, "9999999"},
        {10000000.0f, "1E+07"},
        {12500000.0f, "1D25E+07"},
        {16777217.0f, "1D677722E+07"},
        {-12500000.0f, "-1D25E+07"},
        {0.0001f, "0D0001"},
        {0.00005f, "5E-05"},
        {0.000012345f, "1D2345E-05"},
        {1e-10f, "1E-10"},
        {std::numeric_limits<float>::denorm_min(), "1D401298E-45"},
        {FLT_MAX, "3D402823E+38"},
        {kInf, "∞"},
        {-kInf, "-∞"},
    };
    ForEachCulture([&](const Culture& culture) {
        for (const auto& c : cases) {
            EXPECT_EQ(GeneralForm(c.value, culture), Localize(c.text, culture)) << c.text;
        }
    });
}

TEST(NumberFormsTest, GeneralFormOfDoublesAndInts) {
    struct Case {
        double value;
        const char* text;
    };
    // Doubles switch to exponent notation at 1e15 rather than at 1e7. Widening 0.1f exposes its
    // stored error as 0.100000001490116, so a float passed through the double overload would print
    // differently from the "0D1" of the float overload.
    const Case cases[] = {
        {0.1, "0D1"},
        {1.0 / 3.0, "0D333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {2.5e-5, "2D5E-05"},
        {static_cast<double>(0.1f), "0D100000001490116"},
        {std::numeric_limits<double>::denorm_min(), "4D94065645841247E-324"},
        {std::numeric_limits<double>::max(), "1D79769313486232E+308"},
        {kNaN, "NaN"},
    };
    ForEachCulture([&](const Culture& culture) {
        for (const auto& c : cases) {
            EXPECT_EQ(GeneralForm(c.value, culture), Localize(c.text, culture)) << c.text;
        }
        EXPECT_EQ(GeneralForm(std::int32_t{5}, culture), "5");
        EXPECT_EQ(GeneralForm(std::int32_t{-3}, culture), "-3");
        // The smallest int has no positive counterpart in 32 bits, so code that negated the value
        // before printing would overflow here.
        EXPECT_EQ(GeneralForm(INT32_MIN, culture), "-2147483648");
    });
}

TEST(NumberFormsTest, FixedFormsOfFloats) {
    struct Case {
        float value;
        const char* n0;
        const char* n1;
        const char* f1;
    };
    // Rounding happens twice: first to seven significant digits, then to the requested decimals.
    // For 16777217.0f the stored 16777216 becomes 16777220, and 123456789.0f becomes 123456800,
    // with zeros filling the lost places. For 0.35f the first step gives 0.3500000, so the second
    // rounds up to 0.4 although the stored value lies below the half.
    const Case cases[] = {
        {0.0f, "0", "0D0", "0D0"},
        {2.5f, "3", "2D5", "2D5"},
        {-2.5f, "-3", "-2D5", "-2D5"},
        {0.5f, "1", "0D5", "0D5"},
        {0.25f, "0", "0D3", "0D3"},  // half away from zero, not to even
        {0.35f, "0", "0D4", "0D4"},  // 0.349999994 shows its seven digits 0.3500000
        {0.05f, "0", "0D1", "0D1"},
        {-0.04f, "0", "0D0", "0D0"},  // no minus sign on a zero result
        {999.96f, "1G000", "1G000D0", "1000D0"},
        {1234.5f, "1G235", "1G234D5", "1234D5"},
        {1234567.5f, "1G234G568", "1G234G568D0", "1234568D0"},  // seven digits: the .5 is the eighth
        {-1234567.0f, "-1G234G567", "-1G234G567D0", "-1234567D0"},
        {16777217.0f, "16G777G220", "16G777G220D0", "16777220D0"},
        {123456789.0f, "123G456G800", "123G456G800D0", "123456800D0"},
        {1e10f, "10G000G000G000", "10G000G000G000D0", "10000000000D0"},
        {kInf, "∞", "∞", "∞"},
    };
    ForEachCulture([&](const Culture& culture) {
        for (const auto& c : cases) {
            EXPECT_EQ(GroupedIntegerForm(c.value, culture), Localize(c.n0, culture)) << c.n0;
            EXPECT_EQ(GroupedOneDecimalForm(c.value, culture), Localize(c.n1, culture)) << c.n1;
            // This form differs from the grouped one only in leaving out the group separators, as
            // "1234D5" against "1G234D5" shows.
            EXPECT_EQ(OneDecimalForm(c.value, culture), Localize(c.f1, culture)) << c.f1;
        }
    });
}

TEST(NumberFormsTest, GroupingUsesTheTrueSeparators) {
    struct Case {
        const char* culture;
        const char* n1;
        const char* n0;
    };
    // The separators are spelled out here because Localize takes them from the Culture under test:
    // a wrong separator there would appear in both the expected and the actual text and go
    // unnoticed.
    const Case cases[] = {
        {"invariant", "123,456.5", "1,234,567"},
        {"en-US", "123,456.5", "1,234,567"},
        {"de-DE", "123.456,5", "1.234.567"},
        {"tr-TR", "123.456,5", "1.234.567"},
        {"fr-FR", "123\u202F456,5", "1\u202F234\u202F567"},
        {"ru-RU", "123\u00A0456,5", "1\u00A0234\u00A0567"},
    };
    for (const auto& c : cases) {
        const Culture* culture = Culture::Find(c.culture);
        ASSERT_NE(culture, nullptr);
        // 123456.5 is exact in a float and has just seven digits, so neither rounding step changes
        // it and only the separators are under test.
        EXPECT_EQ(GroupedOneDecimalForm(123456.5f, *culture), c.n1) << c.culture;
        EXPECT_EQ(GroupedIntegerForm(1234567.0f, *culture), c.n0) << c.culture;
    }
}

TEST(NumberFormsTest, OneDecimalFormOfDoubles) {
    struct Case {
        double value;
        const char* text;
    };
    // Values of 1e15 and above stay written out in this form, with no exponent, as 1e20 shows. The
    // quotient 7530 / 60 = 125.5 is computed in float and widened without loss, so it must print
    // like the literal 125.5. The half in -0.25 moves away from zero, to -0.3.
    const Case cases[] = {
        {2.05, "2D1"},  // 2.04999999999999982 shows its fifteen digits 2.05000000000000
        {125.5, "125D5"}, {static_cast<double>(7530.0f / 60.0f), "125D5"},
        {-0.25, "-0D3"},  {1e20, "100000000000000000000D0"},
    };
    ForEachCulture([&](const Culture& culture) {
        for (const auto& c : cases) {
            EXPECT_EQ(OneDecimalForm(c.value, culture), Localize(c.text, culture)) << c.text;
        }
    });
}

TEST(NumberFormsTest, ShortNumberForm) {
    struct Case {
        double value;
        const char* text;
    };
    // Negative values, negative infinity and NaN give a bare "0", while a true zero takes the
    // ordinary path and shows "0D0". The divisor is fixed before rounding, so 999.96 stays below
    // the first suffix yet prints as 1000.0. For 1234567 the divisor is 1e6, and 1.234567 becomes
    // "1D2M". "Ae" divides by 1e27, which makes 1e30 print as 1000.0.
    const Case cases[] = {
        {-5, "0"},
        {0, "0D0"},
        {999, "999D0"},
        {999.96, "1000D0"},
        {1000, "1D0K"},
        {1049, "1D0K"},
        {1050, "1D1K"},
        {1234567, "1D2M"},
        {999950, "1000D0K"},
        {2.5e12, "2D5T"},
        {1e15, "1D0Aa"},
        {1e27, "1D0Ae"},
        {1e29, "100D0Ae"},
        {1e30, "1000D0Ae"},  // past the last suffix the value keeps growing under "Ae"
        {1e33, "1000000D0Ae"},
        {static_cast<double>(16777217.0f), "16D8M"},
        {std::numeric_limits<double>::infinity(), "∞"},
        {-std::numeric_limits<double>::infinity(), "0"},
        {kNaN, "0"},
    };
    ForEachCulture([&](const Culture& culture) {
        for (const auto& c : cases) {
            EXPECT_EQ(ShortNumberForm(c.value, culture), Localize(c.text, culture)) << c.text;
        }
    });
}

TEST(NumberFormsTest, OverloadsWithoutCultureUseTheCurrentOne) {
    // The name is copied as a string before the switch, because the current culture is shared by
    // the process and later tests would otherwise inherit the one chosen here.
    const std::string saved = Culture::Current().name();
    ASSERT_TRUE(Culture::SetCurrent("de-DE"));
    EXPECT_EQ(GeneralForm(1.5f), "1,5");
    EXPECT_EQ(GeneralForm(1.5), "1,5");
    EXPECT_EQ(GroupedIntegerForm(1234.0f), "1.234");
    EXPECT_EQ(GroupedOneDecimalForm(1234.0f), "1.234,0");
    EXPECT_EQ(OneDecimalForm(1234.0f), "1234,0");
    EXPECT_EQ(OneDecimalForm(1234.0), "1234,0");
    EXPECT_EQ(ShortNumberForm(1500.0), "1,5K");
    ASSERT_TRUE(Culture::SetCurrent("en-US"));
    // Repeats the 1500 from above after the switch: the overload must look up the culture at each
    // call, so a cached one would still print a comma.
    EXPECT_EQ(ShortNumberForm(1500.0), "1.5K");
    Culture::SetCurrent(saved);
}

}  // namespace
}  // namespace game
