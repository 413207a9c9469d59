// Tests of the remembered sign-in file: private modes, round trip, damaged files, default path.
#include "platform/credentials_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/private_files.h"
#include "stub_server.h"

namespace platform {
namespace {

// Masking with 0777 keeps only the permission bits, so callers can compare with 0600 or 0700
// without the file type bits that stat also stores in st_mode. A failed stat is recorded as a test
// failure naming the path, but the function still returns.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// The stream is a temporary, so it is closed at the end of the statement and the text has reached
// the file before the caller loads it. Opening this way also truncates, so each call replaces the
// earlier contents.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(CredentialsFileTest, SavedFileIsPrivateAndRoundTrips) {
    platform_test::TempDir dir;
    // The test creates neither "state" nor "zedroad" itself, so the 0700 checks below cover
    // directories that the save has to make.
    const std::string path = dir.Path() + "/state/zedroad/credentials.json";
    const RememberedSignIn signIn{User{"uid-7", "Ayşe", "a@example.com", true, true}, "refresh-secret"};
    ASSERT_FALSE(SaveCredentials(path, signIn).has_value());

    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_EQ(ModeOf(dir.Path() + "/state"), 0700);
    EXPECT_EQ(ModeOf(dir.Path() + "/state/zedroad"), 0700);

    const auto loaded = LoadCredentials(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->user, signIn.user);
    EXPECT_EQ(loaded->refreshToken, "refresh-secret");

    // A second save replaces the file and keeps it private.
    ASSERT_FALSE(
        SaveCredentials(path, RememberedSignIn{User{"uid-8", "", "", false, true}, "r2"}).has_value());
    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_EQ(LoadCredentials(path)->user.uid, "uid-8");

    // The returned optional holds an error, so an empty one means success. That is why forgetting
    // a second time, with the file already gone, must also come back empty.
    ASSERT_FALSE(ForgetCredentials(path).has_value());
    EXPECT_FALSE(LoadCredentials(path).has_value());
    EXPECT_FALSE(ForgetCredentials(path).has_value());  // already gone is fine
}

TEST(CredentialsFileTest, DamagedOrIncompleteFilesMeanNoRememberedUser) {
    platform_test::TempDir dir;
    const std::string path = dir.Path() + "/credentials.json";
    // Both uid and refreshToken must be non-empty strings in a JSON object. The entries break this
    // one way at a time: no text, bad syntax, an array, a missing key, an empty value, a number as
    // uid. The last has both fields but lacks its closing brace, so it does not parse.
    const std::string contents[] = {
        "",
        "not json {",
        "[1,2,3]",
        R"({"refreshToken":"r"})",
        R"({"uid":"u"})",
        R"({"uid":"","refreshToken":"r"})",
        R"({"uid":"u","refreshToken":""})",
        R"({"uid":5,"refreshToken":"r"})",
        R"({"uid":"u","refreshToken":"r","isAnonymous":"yes")",
    };
    for (const auto& text : contents) {
        WriteText(path, text);
        EXPECT_FALSE(LoadCredentials(path).has_value()) << text;
    }
    // Fields of the wrong type are ignored, not fatal.
    WriteText(path, R"({"uid":"u","refreshToken":"r","isAnonymous":"yes","displayName":3})");
    const auto loaded = LoadCredentials(path);
    ASSERT_TRUE(loaded.has_value());
    // The string "yes" is not converted to true and the number 3 is not turned into text. Both
    // fields keep their defaults while the two required ones still load.
    EXPECT_FALSE(loaded->user.isAnonymous);
    EXPECT_EQ(loaded->user.displayName, "");

    EXPECT_FALSE(LoadCredentials(dir.Path()).has_value());  // a directory
    EXPECT_FALSE(LoadCredentials(dir.Path() + "/missing.json").has_value());
    EXPECT_FALSE(LoadCredentials("").has_value());
}

// A file that is there but unusable is told apart from no file, so it can be kept aside.
TEST(CredentialsFileTest, DamagedIsToldApartFromMissing) {
    platform_test::TempDir dir;
    const std::string path = dir.Path() + "/credentials.json";
    // Nothing has been written yet, so this path names no file. That and an empty path both count
    // as absent, not damaged.
    EXPECT_FALSE(FindCredentials(path).damaged);
    EXPECT_FALSE(FindCredentials("").damaged);
    for (const char* text : {"", "garbage", R"({"uid":"u","refr)", R"({"uid":1,"refreshToken":2})"}) {
        WriteText(path, text);
        const CredentialsFound found = FindCredentials(path);
        EXPECT_TRUE(found.damaged) << text;
        EXPECT_FALSE(found.signIn.has_value()) << text;
    }
    WriteText(path, R"({"uid":"u","refreshToken":"r"})");
    EXPECT_FALSE(FindCredentials(path).damaged);
    EXPECT_TRUE(FindCredentials(path).signIn.has_value());
    EXPECT_TRUE(FindCredentials(dir.Path()).damaged);  // a folder in its place
}

TEST(CredentialsFileTest, SaveFailsAsAValueWhereNoDirectoryCanBeMade) {
    platform_test::TempDir dir;
    // A regular file stands where the save needs a directory, so the parent of the target path
    // cannot be created.
    WriteText(dir.Path() + "/file", "x");
    const auto error = SaveCredentials(dir.Path() + "/file/credentials.json",
                                       RememberedSignIn{User{"u", "", "", false, true}, "r"});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->type, "FileError");
    EXPECT_TRUE(SaveCredentials("", RememberedSignIn{User{"u", "", "", false, true}, "r"}).has_value());
}

// Sets an environment variable for one scope and puts back the earlier state on destruction. A
// null value unsets the variable, which lets a test case stand for "not defined".
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change because setenv may invalidate the pointer that
        // getenv returned. An empty optional records that the variable was unset, which differs
        // from being set to "".
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is kept and the destructor reads it again, so the name must outlive this
    // object. String literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(CredentialsFileTest, DefaultPathFollowsTheStateDirectory) {
    const struct {
        const char* stateHome;
        const char* home;
        std::string path;
    } cases[] = {
        {"/xdg/state", "/home/p", "/xdg/state/zedroad/credentials.json"},
        {nullptr, "/home/p", "/home/p/.local/state/zedroad/credentials.json"},
        {"relative/ignored", "/home/p", "/home/p/.local/state/zedroad/credentials.json"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        // Both guards end with each loop pass, so every case starts from the process's own
        // environment.
        ScopedEnv stateHome("XDG_STATE_HOME", c.stateHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultCredentialsPath(), c.path);
    }
}

}  // namespace
}  // namespace platform
