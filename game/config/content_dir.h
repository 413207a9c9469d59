// Where the game's content/ folder is: beside an installed program, or the source tree's for
// a program run from its build folder, so the same build works installed and in place.
#pragma once

#include <string>
#include <string_view>

namespace game {

// The content folder this process reads: $ZEDROAD_CONTENT_DIR when set, else the installed
// one relative to the running program when it holds game.toml, else the source tree's.
const std::string& ContentDir();

// The choice itself: `overridden` ($ZEDROAD_CONTENT_DIR, "" when unset), the running
// program's path, the installed content folder relative to the program's folder, and the
// source tree's content folder.
std::string ResolveContentDir(std::string_view overridden, const std::string& programPath,
                              const std::string& installedRelative, const std::string& sourceDir);

}  // namespace game
