// Tests of the local copy of the last save: private file, round trip, whose copy, set aside.
#include "platform/local_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "stub_server.h"

namespace platform {
namespace {

// Checks the file that holds the last save on this device, from storing it to finding it again in
// a new object built on the same path. A copy belongs to one uid, and Find answers only for that
// owner. A copy leaves its place either by SetAside, which renames it, or when Store replaces it.
// Store first keeps a pending copy of a different account under another name. Store reports
// failure as a returned error, so an empty optional means success.
TEST(LocalCopyTest, StoredPrivatelyAndFoundOnlyForItsOwner) {
    platform_test::TempDir dir;
    const std::string credentials = dir.Path() + "/state/credentials.json";
    LocalCopy copy(LocalCopyPathBeside(credentials));
    EXPECT_EQ(copy.path(), dir.Path() + "/state/local_save.json");
    ASSERT_FALSE(copy.Store(SavedCopy{"uid-1", 3, {{"Coin", 777}}, true}).has_value());

    struct stat info {};
    ASSERT_EQ(::stat(copy.path().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, which must be read and write
    // for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A new launch reads it back from the file.
    LocalCopy again(copy.path());
    const auto found = again.Find("uid-1");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->baseVersion, 3);
    EXPECT_EQ(found->fields, nlohmann::json({{"Coin", 777}}));
    EXPECT_TRUE(found->pending);
    EXPECT_FALSE(again.Find("uid-2").has_value());

    const std::string kept = again.SetAside("superseded");
    EXPECT_EQ(kept.rfind(copy.path() + ".superseded-", 0), 0u) << kept;
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(again.Find("uid-1").has_value());
}

TEST(LocalCopyTest, AnotherAccountsUnsentSaveIsKeptAside) {
    platform_test::TempDir dir;
    LocalCopy copy(dir.Path() + "/local_save.json");
    ASSERT_FALSE(copy.Store(SavedCopy{"guest", 0, {{"Coin", 352}}, true}).has_value());
    // The guest's copy is still pending and belongs to another uid, so it is moved to an "unsent"
    // file before this one takes its place.
    ASSERT_FALSE(copy.Store(SavedCopy{"keeper", 4, {{"Coin", 99999}}, true}).has_value());
    EXPECT_TRUE(copy.Find("keeper").has_value());
    int kept = 0;
    // Searching backwards from position 0 can match only at the start, so this counts the names
    // with that prefix, adding 0 or 1 for each.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        kept += entry.path().filename().string().rfind("local_save.json.unsent-", 0) == 0;
    EXPECT_EQ(kept, 1);
    // A copy the server already has is simply replaced.
    ASSERT_FALSE(copy.Store(SavedCopy{"keeper", 5, {{"Coin", 1}}, false}).has_value());
    // The count stays at 1: the keeper's pending copy was replaced by the same owner, and the one
    // replaced here was no longer pending.
    ASSERT_FALSE(copy.Store(SavedCopy{"other", 0, {{"Coin", 2}}, true}).has_value());
    kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        kept += entry.path().filename().string().rfind("local_save.json.unsent-", 0) == 0;
    EXPECT_EQ(kept, 1);
}

TEST(LocalCopyTest, DamagedOrForeignFilesAreNoCopy) {
    platform_test::TempDir dir;
    const std::string path = dir.Path() + "/local_save.json";
    for (const char* text : {"", "garbage", "[]", R"({"uid":"u"})", R"({"uid":1,"fields":{}})"}) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the copy is read.
        std::ofstream(path) << text;
        EXPECT_FALSE(LocalCopy(path).Find("u").has_value()) << text;
    }
}

TEST(LocalCopyTest, WithoutAPathTheCopyStaysInMemory) {
    // Braces are needed here, because with parentheses the line would declare a function.
    LocalCopy copy{std::string()};
    ASSERT_FALSE(copy.Store(SavedCopy{"u", 0, {{"Coin", 1}}, true}).has_value());
    EXPECT_TRUE(copy.Find("u").has_value());
    // There is no file to rename, so the returned name is empty, but the copy in memory is dropped
    // all the same.
    EXPECT_EQ(copy.SetAside("superseded"), "");
    EXPECT_FALSE(copy.Find("u").has_value());
}

}  // namespace
}  // namespace platform
