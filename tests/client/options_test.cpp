// Command line: window size, screenshot options and refusals.
#include "client/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace client {
namespace {

// Checks how command lines turn into ClientOptions and which ones are refused. Tests pass only the
// real arguments; this helper puts a program name in front, as main would receive it, and hands
// over count and array. No null pointer follows the last argument, so the parser has to go by the
// count. An accepted line fills the options, while a refused one leaves them empty and gives a
// message and a nonzero exit code.
ParsedOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zedroad");
    return ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(OptionsTest, ParsesSizes) {
    EXPECT_EQ(ParseSize("540x960").value().width, 540);
    EXPECT_EQ(ParseSize("540x960").value().height, 960);
    for (const char* bad :
         {"", "540", "x960", "540x", "0x960", "-5x960", "540x960x2", "5 40x960", "99999x10"})
        EXPECT_FALSE(ParseSize(bad).has_value()) << bad;
}

TEST(OptionsTest, ReadsEveryOption) {
    const ParsedOptions parsed =
        Parse({"--offline", "--server", "http://127.0.0.1:1/mortavel.php", "--config", "a.toml",
               "--screenshot", "shot.png", "--after", "2.5", "--script", "s.txt", "--size", "720x1280",
               "--stats", "--no-vsync", "--log-stderr"});
    ASSERT_TRUE(parsed.options.has_value()) << parsed.message;
    const ClientOptions& o = *parsed.options;
    EXPECT_TRUE(o.launch.fakeServices);
    // An explicit server address is kept even though --offline on the same line turns on the fake
    // services.
    EXPECT_EQ(o.launch.serverUrl, "http://127.0.0.1:1/mortavel.php");
    EXPECT_EQ(o.launch.configPath, "a.toml");
    EXPECT_EQ(o.screenshotPath, "shot.png");
    EXPECT_FLOAT_EQ(o.screenshotAfter, 2.5f);
    EXPECT_EQ(o.scriptPath, "s.txt");
    EXPECT_EQ(o.size.width, 720);
    EXPECT_TRUE(o.stats);
    EXPECT_FALSE(o.vsync);
    EXPECT_TRUE(o.logToStderr);
}

TEST(OptionsTest, DefaultsToAPortraitWindowWithVsync) {
    const ParsedOptions parsed = Parse({});
    ASSERT_TRUE(parsed.options.has_value());
    EXPECT_EQ(parsed.options->size.width, 540);
    EXPECT_EQ(parsed.options->size.height, 960);
    EXPECT_TRUE(parsed.options->vsync);
    EXPECT_TRUE(parsed.options->screenshotPath.empty());
}

TEST(OptionsTest, RefusesBadCommandLines) {
    // "--after" is valid only beside "--screenshot", so alone it is refused even with a good
    // number; the third line has both but a negative delay.
    for (const auto& args : std::vector<std::vector<const char*>>{
             {"--size", "big"}, {"--after", "3"}, {"--screenshot", "a.png", "--after", "-1"}, {"--bogus"}}) {
        const ParsedOptions parsed = Parse(args);
        EXPECT_FALSE(parsed.options.has_value()) << args[0];
        EXPECT_NE(parsed.exitCode, 0) << args[0];
        EXPECT_FALSE(parsed.message.empty()) << args[0];
    }
}

}  // namespace
}  // namespace client
