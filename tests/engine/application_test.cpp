// Application: which addresses reach the browser, and the system language from locale names.
#include "engine/application.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using engine::Application;

// Checks the application's static services against a recording URL opener and a controlled process
// environment. Both are global state shared with other tests in the process, so each test that
// changes them puts them back at its end. The checks in between are EXPECT and not ASSERT, so a
// failed one does not skip that cleanup.
TEST(Application, OpensOnlyWebAddresses) {
    engine::RecordingUrlOpener opener;
    Application::SetUrlOpener(&opener);
    struct Case {
        const char* url;
        bool opened;
    };
    for (Case c : {Case{"https://example.org/privacy", true}, Case{"HTTP://example.org", true},
                   Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                   Case{"-e https://x", false}, Case{"", false}}) {
        const auto result = Application::OpenURL(c.url);
        EXPECT_EQ(result.ok, c.opened) << c.url;
        if (!c.opened) {
            EXPECT_FALSE(result.error.empty()) << c.url;
        }
    }
    // The opener is a local object, so the application must let go of it before the test returns.
    Application::SetUrlOpener(nullptr);
    // The accepted addresses arrive unchanged and in order; the refused ones never got to the
    // opener.
    EXPECT_EQ(opener.urls, (std::vector<std::string>{"https://example.org/privacy", "HTTP://example.org"}));
}

TEST(Application, LanguageFromLocaleNames) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // The encoding after the dot and the modifier after the at sign do not matter. The region
    // matters for Chinese, where CN and TW give different scripts, and a hyphen separates as well
    // as an underscore.
    for (Case c : {Case{"tr_TR.UTF-8", "Turkish"}, Case{"en_US.UTF-8", "English"}, Case{"de", "German"},
                   Case{"fr_CA", "French"}, Case{"ru_RU.KOI8-R", "Russian"}, Case{"pt_BR@euro", "Portuguese"},
                   Case{"zh_CN.UTF-8", "ChineseSimplified"}, Case{"zh_TW.UTF-8", "ChineseTraditional"},
                   Case{"zh-Hant", "ChineseTraditional"}, Case{"nb_NO", "Norwegian"}, Case{"C", "Unknown"},
                   Case{"POSIX", "Unknown"}, Case{"", "Unknown"}, Case{"xx_YY", "Unknown"}})
        EXPECT_EQ(Application::LanguageFromLocale(c.locale), c.language) << c.locale;
}

TEST(Application, SystemLanguageTakesTheFirstVariableSet) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
    };
    const Case cases[] = {
        {"tr_TR.UTF-8", "de_DE", "fr_FR", "Turkish"},
        {"", "de_DE", "fr_FR", "German"},
        {nullptr, nullptr, "fr_FR", "French"},
        {nullptr, nullptr, nullptr, "Unknown"},
    };
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        // The text is copied because setenv and unsetenv may invalidate the pointer from getenv;
        // had remembers whether to set the variable again or remove it.
        if (had[i]) saved[i] = v;
    }
    for (const Case& c : cases) {
        // The order follows names, so LC_ALL wins in the first case although the other two are
        // also set; null stands for an unset variable.
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i] != nullptr)
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(Application::SystemLanguage(), c.language);
    }
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

}  // namespace
