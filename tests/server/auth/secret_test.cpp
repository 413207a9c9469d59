// The signing secret: generated once into a private file, read back afterwards, and taken
// from the explicit file before the environment.
#include "server/auth/secret.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "../test_backends.h"

namespace server {
namespace {

using server::testing::TempDir;

// Takes LoadSecret through each source it can draw on: an explicit file, an environment variable,
// a file beside the database, and a value kept only in memory. The variable belongs to the whole
// process, so it is cleared before and after each test; a leftover value would otherwise be chosen
// ahead of the default file.
class SecretTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv(kSecretEnvironmentVariable); }
    void TearDown() override { unsetenv(kSecretEnvironmentVariable); }
    TempDir dir;
};

TEST_F(SecretTest, DefaultSecretIsCreatedBesideTheDatabaseWithOwnerOnlyModeAndReused) {
    std::string db = dir.File("game.db");
    auto first = LoadSecret({"", db});
    ASSERT_TRUE(first) << first.GetError().message;
    EXPECT_FALSE(first->ephemeral);
    EXPECT_EQ(first->origin, db + ".secret");

    struct stat info {};
    ASSERT_EQ(stat((db + ".secret").c_str(), &info), 0);
    // The mask drops the file type bits from st_mode; 0600 leaves read and write to the owner and
    // nothing to anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600);

    auto second = LoadSecret({"", db});
    ASSERT_TRUE(second);
    // A different secret on the second load would invalidate every token signed after the first.
    EXPECT_EQ(second->secret, first->secret);
}

TEST_F(SecretTest, ExplicitFileComesBeforeEnvironmentWhichComesBeforeDefault) {
    std::string file = dir.File("explicit.secret");
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // it is loaded. The newline is not part of the secret expected below.
    std::ofstream(file) << "explicit-secret-value-0123456789\n";
    setenv(kSecretEnvironmentVariable, "environment-secret-0123456789", 1);

    auto fromFile = LoadSecret({file, dir.File("game.db")});
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->secret, "explicit-secret-value-0123456789");

    auto fromEnvironment = LoadSecret({"", dir.File("game.db")});
    ASSERT_TRUE(fromEnvironment);
    EXPECT_EQ(fromEnvironment->secret, "environment-secret-0123456789");
    // When the environment supplies the secret, no default file is created.
    EXPECT_FALSE(std::ifstream(dir.File("game.db.secret")).good());
}

TEST_F(SecretTest, WithoutAnySourceTheSecretLivesOnlyInThisProcess) {
    auto loaded = LoadSecret({"", ""});
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->ephemeral);
    EXPECT_GE(loaded->secret.size(), 32u);
}

TEST_F(SecretTest, TooShortSecretIsRefused) {
    std::string file = dir.File("short.secret");
    std::ofstream(file) << "short\n";
    auto loaded = LoadSecret({file, ""});
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.GetError().kind, ErrorKind::Invalid);
}

}  // namespace
}  // namespace server
