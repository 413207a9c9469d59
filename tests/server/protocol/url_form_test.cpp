// URL-encoded form decoding.
#include "server/protocol/url_form.h"

#include <gtest/gtest.h>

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

TEST(UrlForm, RefusesBrokenEscapes) {
    for (const char* body : {"a=%", "a=%4", "a=%zz", "%G1=b"}) {
        auto form = UrlForm::Parse(body);
        ASSERT_FALSE(form) << body;
        EXPECT_EQ(form.GetError().kind, ErrorKind::Invalid);
    }
}

}  // namespace
}  // namespace server::protocol
