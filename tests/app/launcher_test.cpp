// The launcher's reading of a server address: a base address gets the protocol path.
#include "app/launcher.h"

#include <gtest/gtest.h>

namespace {

TEST(LauncherTest, ServerBaseAddressGetsTheProtocolPath) {
    struct Case {
        const char* given;
        const char* endpoint;
    } cases[] = {
        {"http://127.0.0.1:8470", "http://127.0.0.1:8470/mortavel.php"},
        {"http://127.0.0.1:8470/", "http://127.0.0.1:8470/mortavel.php"},
        {"https://game.example", "https://game.example/mortavel.php"},
        {"http://127.0.0.1:8470/mortavel.php", "http://127.0.0.1:8470/mortavel.php"},
        {"http://h:1/zedroad/v2/mortavel.php", "http://h:1/zedroad/v2/mortavel.php"},
        {"not an address", "not an address"},  // refused by StartGame with its message
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(app::ProtocolEndpoint(c.given), c.endpoint) << c.given;
}

}  // namespace
