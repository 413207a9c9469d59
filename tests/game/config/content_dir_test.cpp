// Where the content folder is found: the override, the installed folder beside the program,
// or the source tree's.
#include "game/config/content_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace game {
namespace {

namespace fs = std::filesystem;

TEST(ContentDir, OverrideThenInstalledFolderThenSourceTree) {
    std::string pattern = (fs::temp_directory_path() / "zedroad-content-test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path root = pattern;
    // An installed tree: bin/ and share/zedroad/content with its game.toml.
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/share/zedroad/content");
    std::ofstream(root / "usr/share/zedroad/content/game.toml") << "\n";
    // A build tree: a program with no content installed beside it.
    fs::create_directories(root / "build/tools");
    fs::create_directories(root / "empty/share/zedroad/content");  // a folder without game.toml

    const std::string relative = "../share/zedroad/content";
    const std::string source = "/src/zedroad/content";
    struct Case {
        const char* what;
        std::string overridden;
        std::string program;
        std::string expected;
    };
    const Case cases[] = {
        {"installed", "", (root / "usr/bin/zedroad").string(), (root / "usr/share/zedroad/content").string()},
        {"run from the build folder", "", (root / "build/tools/zedroad-sim").string(), source},
        {"a content folder without game.toml", "", (root / "empty/bin/zedroad").string(), source},
        {"program unknown", "", "", source},
        {"overridden", "/elsewhere/content", (root / "usr/bin/zedroad").string(), "/elsewhere/content"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveContentDir(c.overridden, c.program, relative, source), c.expected) << c.what;
    fs::remove_all(root);
}

TEST(ContentDir, TheTestsReadTheSourceTreesContent) {
    // The test programs are not installed: they find the content of this source tree.
    EXPECT_TRUE(fs::is_regular_file(fs::path(ContentDir()) / "game.toml")) << ContentDir();
}

}  // namespace
}  // namespace game
