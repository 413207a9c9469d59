// application: the system browser and the system language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct OpenUrlResult {
    bool ok = false;
    std::string error;
};

// Opens addresses; replaceable so tests can capture what would be opened.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual OpenUrlResult Open(const std::string& url) = 0;
};

// Starts "xdg-open URL" (argument vector, no shell) and does not wait for it.
class SystemUrlOpener : public UrlOpener {
public:
    OpenUrlResult Open(const std::string& url) override;
};

// Records the addresses instead of opening them.
class RecordingUrlOpener : public UrlOpener {
public:
    OpenUrlResult Open(const std::string& url) override {
        urls.push_back(url);
        return {true, {}};
    }
    std::vector<std::string> urls;
};

class Application {
public:
    // Opens an http:// or https:// address in the system browser; other addresses are refused.
    static OpenUrlResult OpenURL(const std::string& url);
    // nullptr restores the system opener. Not owned.
    static void SetUrlOpener(UrlOpener* opener);

    // The English name of the system language, one word ("Turkish", "English",
    // "ChineseSimplified", ..., "Unknown"), from LC_ALL, LC_MESSAGES or LANG (first one set).
    static std::string SystemLanguage();
    // The same from a locale name such as "tr_TR.UTF-8".
    static std::string LanguageFromLocale(std::string_view locale);
};

}  // namespace engine
