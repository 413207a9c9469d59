// Tests of cultures: the separators ICU gives, names from locale values and the environment,
// and switching the current culture.
#include "game/data/culture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace game {
namespace {

// Checks Culture from three sides: the separators of each supported culture, the mapping from
// locale strings to culture names, and the current culture that the whole process shares. The
// first two tests walk tables and change no shared state. The last two run on a fixture that
// records the locale variables and the current culture before each test and puts them back
// afterwards, because both outlive a single test.
TEST(CultureTest, SeparatorsOfEverySupportedCulture) {
    struct Case {
        const char* name;
        const char* group;
        const char* decimal;
    };
    const Case cases[] = {
        {"invariant", ",", "."}, {"en-US", ",", "."},      {"tr-TR", ".", ","},
        {"de-DE", ".", ","},     {"fr-FR", "\u202F", ","}, {"ru-RU", "\u00A0", ","},
    };
    // Ties the table to SupportedNames(), so a culture added there without a row here fails at
    // once instead of going unchecked.
    ASSERT_EQ(Culture::SupportedNames().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Culture* culture = Culture::Find(c.name);
        ASSERT_NE(culture, nullptr);
        EXPECT_EQ(culture->name(), c.name);
        EXPECT_EQ(culture->groupSeparator(), c.group);
        EXPECT_EQ(culture->decimalSeparator(), c.decimal);
        EXPECT_EQ(culture->minusSign(), "-");
    }
}

TEST(CultureTest, NamesFromLocaleValues) {
    struct Case {
        const char* locale;
        const char* culture;
    };
    // Whatever follows '.' or '@' has no effect on the result. A well-formed but unsupported
    // locale such as es_ES falls back to invariant, and so does a bare language such as "tr",
    // although tr-TR is supported.
    const Case cases[] = {
        {"tr_TR.UTF-8", "tr-TR"},     {"de_DE@euro", "de-DE"},  {"fr_FR.utf8", "fr-FR"},
        {"ru_RU", "ru-RU"},           {"en_US.UTF-8", "en-US"}, {"C", "invariant"},
        {"POSIX", "invariant"},       {"C.UTF-8", "invariant"}, {"", "invariant"},
        {"es_ES.UTF-8", "invariant"}, {"tr", "invariant"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Culture::NameFromLocale(c.locale), c.culture) << c.locale;
    }
}

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnvironment : public ::testing::Test {
protected:
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};

    void SetUp() override {
        for (std::size_t i = 0; i < std::size(kVariables); ++i) {
            const char* value = std::getenv(kVariables[i]);
            // nullopt marks a variable that was not set, so that Set removes it again instead of
            // leaving it empty. The text is copied because a later setenv may invalidate the
            // pointer from getenv.
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        savedCulture_ = Culture::Current().name();
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kVariables); ++i) Set(kVariables[i], saved_[i]);
        Culture::SetCurrent(savedCulture_);
    }
    static void Set(const char* variable, const std::optional<std::string>& value) {
        if (value) {
            setenv(variable, value->c_str(), 1);
        } else {
            unsetenv(variable);
        }
    }

    std::optional<std::string> saved_[3];
    std::string savedCulture_;
};

TEST_F(LocaleEnvironment, AllThenNumericThenLang) {
    struct Case {
        std::optional<std::string> all, numeric, lang;
        const char* culture;
    };
    // The first non-empty variable decides, even when it names no region: "C" in LC_ALL gives
    // invariant although LANG asks for Turkish. An empty value counts as unset, so the third row
    // falls through to LANG.
    const Case cases[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8", "de-DE"},
        {std::nullopt, "fr_FR.UTF-8", "tr_TR.UTF-8", "fr-FR"},
        {"", "", "tr_TR.UTF-8", "tr-TR"},
        {"C", std::nullopt, "tr_TR.UTF-8", "invariant"},
        {std::nullopt, std::nullopt, std::nullopt, "invariant"},
    };
    for (const auto& c : cases) {
        Set("LC_ALL", c.all);
        Set("LC_NUMERIC", c.numeric);
        Set("LANG", c.lang);
        EXPECT_EQ(Culture::NameFromEnvironment(), c.culture);
    }
}

TEST_F(LocaleEnvironment, SetCurrentAcceptsOnlySupportedNames) {
    // The lookup accepts an underscore and lower case, while the current culture then reports its
    // canonical name.
    ASSERT_TRUE(Culture::SetCurrent("tr_tr"));
    EXPECT_EQ(Culture::Current().name(), "tr-TR");
    EXPECT_FALSE(Culture::SetCurrent("xx-XX"));
    EXPECT_FALSE(Culture::SetCurrent(""));
    // Both refused names must leave the earlier choice in place.
    EXPECT_EQ(Culture::Current().name(), "tr-TR");
    ASSERT_TRUE(Culture::SetCurrent("invariant"));
    EXPECT_EQ(Culture::Current().decimalSeparator(), ".");
}

}  // namespace
}  // namespace game
