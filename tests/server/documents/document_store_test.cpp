// Player documents and realtime records: id rules, whole replacement, separate namespaces.
#include "server/documents/document_store.h"

#include <gtest/gtest.h>

#include "../test_backends.h"

namespace server {
namespace {

using server::testing::TempDir;

TEST(DocumentStore, IdsAreOneTo128CharactersOfLettersDigitsUnderscoreAndDash) {
    struct Case {
        std::string id;
        bool valid;
    } cases[] = {
        {"a", true},
        {"Az09_-", true},
        {std::string(128, 'x'), true},
        {"", false},
        {std::string(129, 'x'), false},
        {"a.b", false},
        {"a/b", false},
        {"..", false},
        {"a b", false},
        {"ğ", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(DocumentStore::IsValidId(c.id), c.valid) << c.id;
    EXPECT_TRUE(DocumentStore::IsKnownCollection("players"));
    EXPECT_FALSE(DocumentStore::IsKnownCollection("users"));
}

TEST(DocumentStore, WritesReplaceWholeAndDocumentsAndRecordsDoNotMix) {
    TempDir dir;
    auto storage = OpenStorage("sqlite:" + dir.File("docs.db"), 1);
    ASSERT_TRUE(storage) << storage.GetError().message;
    DocumentStore store(**storage);

    ASSERT_TRUE(store.PutDocument("players", "u1", R"({"a":1,"b":2})", 1));
    ASSERT_TRUE(store.PutDocument("players", "u1", R"({"c":3})", 2));
    ASSERT_TRUE(store.PutRecord("users/u1", R"({ "score": 0 })", 3));

    auto document = store.GetDocument("players", "u1");
    ASSERT_TRUE(document && document->has_value());
    EXPECT_EQ(**document, R"({"c":3})");
    auto record = store.GetRecord("users/u1");
    ASSERT_TRUE(record && record->has_value());
    EXPECT_EQ(**record, R"({ "score": 0 })");

    auto missing = store.GetDocument("players", "u2");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->has_value());
}

}  // namespace
}  // namespace server
