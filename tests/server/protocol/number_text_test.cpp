// Number text of the protocol: every culture the client writes in, the ambiguous single
// separator, the play time, and the forms of scores and statistics in replies.
#include "server/protocol/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace server::protocol {
namespace {

struct ParseCase {
    const char* text;
    NumberForm form;
    std::optional<double> expected;
};

constexpr auto G = NumberForm::General;
constexpr auto N0 = NumberForm::GroupedInteger;

class ParseNumberTextTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTextTest, ReadsTheValueOrRefuses) {
    const ParseCase& c = GetParam();
    auto value = ParseNumberText(c.text, c.form);
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.text;
    if (value) {
        EXPECT_DOUBLE_EQ(*value, *c.expected) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cultures, ParseNumberTextTest,
    ::testing::Values(
        // invariant and en-US
        ParseCase{"1234.5", G, 1234.5}, ParseCase{"1,234.5", G, 1234.5}, ParseCase{"1,234,567", N0, 1234567},
        // tr-TR and de-DE
        ParseCase{"1234,5", G, 1234.5}, ParseCase{"1.234,5", G, 1234.5}, ParseCase{"1.234.567", N0, 1234567},
        // fr-FR (U+202F) and ru-RU (U+00A0), and a plain space
        ParseCase{"1\u202F234,5", G, 1234.5}, ParseCase{"1\u202F234\u202F567", N0, 1234567},
        ParseCase{"1\u00A0234,5", G, 1234.5}, ParseCase{"12 345", N0, 12345},
        // exponent forms in both decimal separators
        ParseCase{"1.25E+07", G, 12500000}, ParseCase{"1,25E+07", G, 12500000}, ParseCase{"1E+06", G, 1e6},
        ParseCase{"2.5e-3", G, 0.0025},
        // signs, white space around
        ParseCase{"-3.5", G, -3.5},
        ParseCase{"\u2212"
                  "3,5",
                  G, -3.5},
        ParseCase{"  42\u00A0", G, 42}, ParseCase{"+7", G, 7},
        // refused
        ParseCase{"", G, std::nullopt}, ParseCase{"abc", G, std::nullopt},
        ParseCase{"1,2,3.4,5", G, std::nullopt}, ParseCase{"1.5E", G, std::nullopt},
        ParseCase{"∞", G, std::nullopt}, ParseCase{"NaN", G, std::nullopt},
        ParseCase{"1e999", G, std::nullopt}, ParseCase{",", G, std::nullopt},
        ParseCase{"12a", G, std::nullopt}));

// A lone separator: grouped only in the grouped integer form and only before exactly three
// final digits; the general form never groups.
INSTANTIATE_TEST_SUITE_P(AmbiguousSeparator, ParseNumberTextTest,
                         ::testing::Values(ParseCase{"1,234", N0, 1234}, ParseCase{"1.234", N0, 1234},
                                           ParseCase{"123.456", N0, 123456}, ParseCase{"1,234", G, 1.234},
                                           ParseCase{"1.234", G, 1.234}, ParseCase{"1,5", N0, 1.5},
                                           ParseCase{"1,2345", N0, 1.2345}, ParseCase{",234", N0, 0.234},
                                           ParseCase{"1,234E+02", N0, 123.4},
                                           ParseCase{"1 234,567", N0, 1234.567}));

TEST(ParseMinutesText, ReadsThePlayTimeInEitherDecimalSeparator) {
    EXPECT_DOUBLE_EQ(*ParseMinutesText("125.5 min"), 125.5);
    EXPECT_DOUBLE_EQ(*ParseMinutesText("125,5 min"), 125.5);
    EXPECT_DOUBLE_EQ(*ParseMinutesText("0 min"), 0);
    EXPECT_DOUBLE_EQ(*ParseMinutesText("7,0"), 7);
    EXPECT_FALSE(ParseMinutesText("min"));
    EXPECT_FALSE(ParseMinutesText("5 hours"));
}

TEST(FormatScore, UsesAPointAndNineDigitsWithExponentForLargeValues) {
    EXPECT_EQ(FormatScore(1500), "1500");
    EXPECT_EQ(FormatScore(1234.5), "1234.5");
    EXPECT_EQ(FormatScore(12500000), "12500000");
    EXPECT_EQ(FormatScore(1.5e12), "1.5e+12");
    EXPECT_EQ(FormatScore(0.1f), "0.100000001");
    // What the client reads back must be the number again.
    EXPECT_DOUBLE_EQ(*ParseNumberText(FormatScore(1.5e12)), 1.5e12);
}

TEST(FormatStatistic, RoundsAndClampsToThirtyTwoBits) {
    EXPECT_EQ(FormatStatistic(0.8), "1");
    EXPECT_EQ(FormatStatistic(2.5), "3");
    EXPECT_EQ(FormatStatistic(-2.5), "-3");
    EXPECT_EQ(FormatStatistic(1e12), "2147483647");
    EXPECT_EQ(FormatStatistic(-1e12), "-2147483648");
    EXPECT_EQ(FormatStatistic(std::nan("")), "0");
}

}  // namespace
}  // namespace server::protocol
