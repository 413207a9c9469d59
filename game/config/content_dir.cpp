// The content folder of an installed or an in-place game.
#include "game/config/content_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace game {

std::string ResolveContentDir(std::string_view overridden, const std::string& programPath,
                              const std::string& installedRelative, const std::string& sourceDir) {
    // An override is taken as it is, without checking that the folder holds game.toml.
    if (!overridden.empty()) return std::string(overridden);
    if (!programPath.empty()) {
        std::filesystem::path installed =
            std::filesystem::path(programPath).parent_path() / installedRelative;
        std::error_code error;
        // The error_code form reports a failed lookup as false instead of throwing, so the choice
        // falls through to the source tree. Normalizing turns "/opt/bin/../share" into
        // "/opt/share".
        if (std::filesystem::is_regular_file(installed / "game.toml", error))
            return installed.lexically_normal().string();
    }
    return sourceDir;
}

const std::string& ContentDir() {
    // Computed once per process; later changes to the variable have no effect.
    static const std::string dir = [] {
        const char* overridden = std::getenv("ZEDROAD_CONTENT_DIR");
        std::error_code error;
        // If the link can't be read, an empty program path skips the installed folder.
        std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
        return ResolveContentDir(overridden ? overridden : "", error ? std::string() : program,
                                 ZEDROAD_INSTALLED_CONTENT_DIR, ZEDROAD_CONTENT_DIR);
    }();
    return dir;
}

}  // namespace game
