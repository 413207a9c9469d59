// Tests of Error's full text, which the game logs behind its own prefixes.
#include "platform/error.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ErrorTest, FullTextNamesTypeMessageAndEveryInnerError) {
    const Error leaf{"TransportError", "connection refused", {}};
    const Error middle{"DocumentError", "write failed", {leaf}};
    // The separator ": " appears only when both type and message are present, so an empty one
    // leaves the other alone.
    const struct {
        Error error;
        std::string text;
    } cases[] = {
        {Error{"AuthError", "sign-in failed", {}}, "AuthError: sign-in failed"},
        {Error{"", "just a message", {}}, "just a message"},
        {Error{"OnlyType", "", {}}, "OnlyType"},
        {middle, "DocumentError: write failed ---> TransportError: connection refused"},
        {Error{"Outer", "two causes", {middle, Error{"Other", "second", {}}}},
         "Outer: two causes ---> DocumentError: write failed ---> TransportError: connection refused ---> "
         "Other: second"},
    };
    // Inner errors are written depth first: in the last case the TransportError nested in the
    // first cause comes before the second cause, "Other", and all are joined by the same arrow.
    for (const auto& c : cases) EXPECT_EQ(c.error.FullText(), c.text);
}

}  // namespace
}  // namespace platform
