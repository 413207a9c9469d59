// URL-encoded form decoding.
#include "server/protocol/url_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace server::protocol {
namespace {

TEST(UrlForm, DecodesEscapesAndPlusAndKeepsTheFirstOfARepeatedField) {
    auto form = UrlForm::Parse("unity=kayitolma&kullaniciadi=Ay%C5%9Fe+K&score=1%2C234&&score=9&empty=&bare");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Get("unity"), "kayitolma");
    EXPECT_EQ(form->Get("kullaniciadi"),
              "Ay\xC5\x9F"
              "e K");
    EXPECT_EQ(form->Get("score"), "1,234");
    EXPECT_EQ(form->Get("empty"), "");
    EXPECT_EQ(form->Get("bare"), "");
    EXPECT_FALSE(form->Get("missing"));
}

// Names and values lie side by side in one buffer: a lookup must match a whole name only.
TEST(UrlForm, FindsEachFieldWholeInItsOwnEntry) {
    struct Case {
        const char* body;
        const char* name;
        std::optional<std::string_view> value;
    };
    const Case cases[] = {
        {"a=bc", "abc", std::nullopt},  // name and value together are no name
        {"a=bc", "a", "bc"},
        {"ab=1&a=2", "a", "2"},  // a name that starts another
        {"x=b&b=c", "b", "c"},   // a value that is another name
        {"a=&a=x", "a", ""},     // the first value, even empty
        {"a=1&a=2&a=3", "a", "1"},
        {"=v&a=1", "", "v"},  // an empty name
        {"a&b=2", "a", ""},   // a bare name before another field
        {"a&b=2", "b", "2"},
        {"a=%41%42&%43=d+e", "a", "AB"},  // escapes in neighbouring entries
        {"a=%41%42&%43=d+e", "C", "d e"},
        {"%26=%3D&b=c=d", "&", "="},  // escaped separators split nothing
        {"%26=%3D&b=c=d", "b", "c=d"},
    };
    for (const Case& c : cases) {
        auto form = UrlForm::Parse(c.body);
        ASSERT_TRUE(form) << c.body;
        EXPECT_EQ(form->Find(c.name), c.value) << c.body << " " << c.name;
        std::optional<std::string> copied;
        if (c.value) copied = std::string(*c.value);
        EXPECT_EQ(form->Get(c.name), copied) << c.body << " " << c.name;
    }
}

TEST(UrlForm, AMovedOrCopiedFormKeepsItsFields) {
    auto parsed = UrlForm::Parse("a=1&b=two");  // short enough for the buffer to live inline
    ASSERT_TRUE(parsed);
    UrlForm copy = *parsed;
    UrlForm moved = std::move(*parsed);
    for (const UrlForm* form : {&copy, &moved}) {
        EXPECT_EQ(form->Find("a"), "1");
        EXPECT_EQ(form->Find("b"), "two");
    }
}

TEST(UrlForm, RefusesBrokenEscapes) {
    for (const char* body : {"a=%", "a=%4", "a=%zz", "%G1=b", "a=%4&b=12", "a=1&b=%", "a=1&%=b"}) {
        auto form = UrlForm::Parse(body);
        ASSERT_FALSE(form) << body;
        EXPECT_EQ(form.GetError().kind, ErrorKind::Invalid);
        EXPECT_EQ(form.GetError().message, "broken percent escape in the form") << body;
    }
}

}  // namespace
}  // namespace server::protocol
