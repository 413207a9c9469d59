// application: opening addresses in the system browser, and the system language.
#include "engine/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

// Hands web addresses to a URL opener and turns locale names into English language names. OpenURL
// checks the scheme, then calls the opener set by SetUrlOpener or, without one, a SystemUrlOpener
// that spawns xdg-open with this process's environment. SystemLanguage picks an environment
// variable and leaves the parsing to LanguageFromLocale. The two halves share no state.
extern char** environ;

namespace engine {

namespace {
// Null means the system opener. An opener set here must outlive its use, since OpenURL calls
// through this pointer.
UrlOpener* gUrlOpener = nullptr;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

struct LanguageName {
    std::string_view code;
    std::string_view name;
};
// Codes are lower case to match the lowered locale. Several codes may share a name, as nb, nn and
// no do. Chinese is absent because its name depends on the region or script, not the code alone.
constexpr std::array kLanguages{
    LanguageName{"af", "Afrikaans"},     LanguageName{"ar", "Arabic"},
    LanguageName{"eu", "Basque"},        LanguageName{"be", "Belarusian"},
    LanguageName{"bg", "Bulgarian"},     LanguageName{"ca", "Catalan"},
    LanguageName{"cs", "Czech"},         LanguageName{"da", "Danish"},
    LanguageName{"nl", "Dutch"},         LanguageName{"en", "English"},
    LanguageName{"et", "Estonian"},      LanguageName{"fo", "Faroese"},
    LanguageName{"fi", "Finnish"},       LanguageName{"fr", "French"},
    LanguageName{"de", "German"},        LanguageName{"el", "Greek"},
    LanguageName{"he", "Hebrew"},        LanguageName{"hu", "Hungarian"},
    LanguageName{"is", "Icelandic"},     LanguageName{"id", "Indonesian"},
    LanguageName{"it", "Italian"},       LanguageName{"ja", "Japanese"},
    LanguageName{"ko", "Korean"},        LanguageName{"lv", "Latvian"},
    LanguageName{"lt", "Lithuanian"},    LanguageName{"nb", "Norwegian"},
    LanguageName{"nn", "Norwegian"},     LanguageName{"no", "Norwegian"},
    LanguageName{"pl", "Polish"},        LanguageName{"pt", "Portuguese"},
    LanguageName{"ro", "Romanian"},      LanguageName{"ru", "Russian"},
    LanguageName{"sh", "SerboCroatian"}, LanguageName{"hr", "SerboCroatian"},
    LanguageName{"sr", "SerboCroatian"}, LanguageName{"sk", "Slovak"},
    LanguageName{"sl", "Slovenian"},     LanguageName{"es", "Spanish"},
    LanguageName{"sv", "Swedish"},       LanguageName{"th", "Thai"},
    LanguageName{"tr", "Turkish"},       LanguageName{"uk", "Ukrainian"},
    LanguageName{"vi", "Vietnamese"},
};
}  // namespace

OpenUrlResult SystemUrlOpener::Open(const std::string& url) {
    std::string program = "xdg-open";
    // argv takes non-const char pointers, so both strings are copied into locals that live through
    // the spawn. The URL stays a single argument.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number instead of setting errno. Success means only that the
    // child was started, not that a page opened.
    if (rc != 0) return {false, std::string("cannot start xdg-open: ") + std::strerror(rc)};
    // Reap the child off the frame thread so the frame never waits for the browser.
    std::thread([pid] {
        int status = 0;
        // Without this wait the finished child would remain a zombie. The pid is captured by value
        // because the detached thread outlives this call.
        waitpid(pid, &status, 0);
    }).detach();
    return {true, {}};
}

OpenUrlResult Application::OpenURL(const std::string& url) {
    // The check comes before an opener is chosen, so a replacement opener never receives other
    // schemes either.
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://"))
        return {false, "only http and https addresses are opened: " + url};
    static SystemUrlOpener systemOpener;
    UrlOpener* opener = gUrlOpener != nullptr ? gUrlOpener : &systemOpener;
    return opener->Open(url);
}

void Application::SetUrlOpener(UrlOpener* opener) {
    gUrlOpener = opener;
}

std::string Application::LanguageFromLocale(std::string_view locale) {
    std::string lower;
    for (char c : locale) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // For "tr_TR.UTF-8" the code is "tr" and the rest "_tr.utf-8". With no separator the whole
    // name is the code.
    std::size_t end = lower.find_first_of("_-.@");
    std::string_view code = std::string_view(lower).substr(0, end);
    std::string_view rest =
        end == std::string::npos ? std::string_view{} : std::string_view(lower).substr(end);
    if (code == "zh") {
        // The rest keeps its leading separator, so "_tw" matches the region in "zh_TW.UTF-8",
        // while "hant" is found anywhere, as in "zh_Hant_HK".
        bool traditional = rest.starts_with("_tw") || rest.starts_with("_hk") || rest.starts_with("_mo") ||
                           rest.find("hant") != std::string_view::npos;
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    for (const LanguageName& l : kLanguages)
        if (l.code == code) return std::string(l.name);
    return "Unknown";
}

std::string Application::SystemLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset. The first one with a value decides, even if it yields
        // "Unknown": LC_ALL=C hides LANG.
        if (value != nullptr && *value != '\0') return LanguageFromLocale(value);
    }
    return "Unknown";
}

}  // namespace engine
