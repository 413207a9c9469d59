// Tests of URL-encoded forms: escaping and field order.
#include "platform/http_client.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Checks the percent-escaping of form text and how escaped fields are joined into a body.
TEST(HttpClientTest, EscapesEverythingButUnreservedCharacters) {
    // Escaping works on bytes: "ş" is C5 9F in UTF-8 and so becomes two escapes.
    const struct {
        std::string in, out;
    } cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a b", "a%20b"},
        {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"şğ", "%C5%9F%C4%9F"},
        {"100%", "100%25"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEscape(c.in), c.out) << c.in;
}

TEST(HttpClientTest, FormKeepsFieldOrderAndEscapesNamesAndValues) {
    // The escaped ampersand in "a&b" cannot be taken for a field separator, and an empty value
    // still keeps its equals sign.
    EXPECT_EQ(EncodeForm({{"unity", "ranking"}, {"user id", "a&b"}, {"empty", ""}}),
              "unity=ranking&user%20id=a%26b&empty=");
    EXPECT_EQ(EncodeForm({}), "");
}

}  // namespace
}  // namespace platform
