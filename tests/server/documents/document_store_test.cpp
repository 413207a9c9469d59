// Player documents and realtime records: id rules, whole replacement, separate namespaces.
#include "server/documents/document_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "../test_backends.h"

namespace server {
namespace {

using server::testing::TempDir;

// Covers DocumentStore from the id rules, which need no database, through plain writes and reads
// on SQLite, to versioned writes on each backend. A write may name the version it expects to
// replace: 0 stands for no document yet, and nullopt skips the check. Reads return two layers, an
// outer result for failure and an inner optional for absence, so tests check both before using a
// value. The versioned tests may share a lasting database, so each works under an id of its own.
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
    // The last row passes its length of 3 explicitly; without it the string would end at the zero
    // byte and become the valid id "a". The letter "ğ" is refused because only ASCII letters
    // count.
    for (const Case& c : cases) EXPECT_EQ(DocumentStore::IsValidId(c.id), c.valid) << c.id;
    EXPECT_TRUE(DocumentStore::IsKnownCollection("players"));
    // "users" begins record paths such as "users/u1", but it is not a collection of documents.
    EXPECT_FALSE(DocumentStore::IsKnownCollection("users"));
}

TEST(DocumentStore, WritesReplaceWholeAndDocumentsAndRecordsDoNotMix) {
    TempDir dir;
    auto storage = OpenStorage("sqlite:" + dir.File("docs.db"), 1);
    ASSERT_TRUE(storage) << storage.GetError().message;
    DocumentStore store(**storage);

    ASSERT_TRUE(store.PutDocument("players", "u1", R"({"a":1,"b":2})", 1));
    // The second body leaves out "a" and "b", so reading back only "c" shows that a write replaces
    // the document and does not merge into it.
    ASSERT_TRUE(store.PutDocument("players", "u1", R"({"c":3})", 2));
    // The spaces inside this body must survive the round trip: the text is returned exactly as
    // given, not parsed and written out again.
    ASSERT_TRUE(store.PutRecord("users/u1", R"({ "score": 0 })", 3));

    auto document = store.GetDocument("players", "u1");
    ASSERT_TRUE(document && document->has_value());
    EXPECT_EQ(**document, R"({"c":3})");
    auto record = store.GetRecord("users/u1");
    ASSERT_TRUE(record && record->has_value());
    EXPECT_EQ(**record, R"({ "score": 0 })");

    auto missing = store.GetDocument("players", "u2");
    // A missing document is not an error: the call succeeds and holds an empty optional.
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->has_value());
}

// ---- versions

class DocumentVersionTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        address = server::testing::BackendAddress(GetParam(), dir);
        ZEDROAD_SKIP_WITHOUT_BACKEND(address);
        auto opened = OpenStorage(address, 4);
        ASSERT_TRUE(opened) << opened.GetError().message;
        storage = std::move(opened.Value());
        // Unique across tests, processes and runs: a fixture's address repeats where addresses
        // are not randomised (setarch -R, and the sanitizer's heap), tests run as processes side
        // by side over one database, and the database outlives the run.
        id = "versions-" + std::to_string(::getpid()) + "-" +
             std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
             std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    }
    // Declared first so that it is destroyed after the storage, which may have its database file
    // in this directory.
    TempDir dir;
    std::string address;
    std::unique_ptr<Storage> storage;
    std::string id;
};

TEST_P(DocumentVersionTest, EachWriteRaisesTheVersionAndStaleWritesAreRefused) {
    DocumentStore store(*storage);
    // The rows run in order on one document, each starting from the version the row before left.
    // The version goes 1, 1, 2, 2, 2, 3: only a stored write raises it. An expected version is
    // refused both when it is behind (1 while the document is at 2) and when it is ahead (7).
    struct Step {
        const char* what;
        const char* body;
        ExpectedVersion expected;
        bool stored;
        std::int64_t versionAfter;
    } steps[] = {
        {"first write, no document expected", R"({"n":1})", 0, true, 1},
        {"no document expected, but there is one", R"({"n":2})", 0, false, 1},
        {"from version 1", R"({"n":3})", 1, true, 2},
        {"from version 1 again", R"({"n":4})", 1, false, 2},
        {"from a version not yet made", R"({"n":5})", 7, false, 2},
        {"without a version", R"({"n":6})", std::nullopt, true, 3},
    };
    for (const Step& step : steps) {
        auto written = store.PutDocument("players", id, step.body, 1, step.expected);
        EXPECT_EQ(written.HasValue(), step.stored) << step.what;
        if (written) {
            EXPECT_EQ(*written, step.versionAfter) << step.what;
        } else {
            EXPECT_EQ(written.GetError().kind, ErrorKind::Conflict) << step.what;
        }
        // Reading back after refused writes too shows that a conflict left the version alone.
        auto read = store.GetVersionedDocument("players", id);
        ASSERT_TRUE(read && read->has_value()) << step.what;
        EXPECT_EQ((*read)->version, step.versionAfter) << step.what;
    }
    EXPECT_EQ((*store.GetVersionedDocument("players", id))->body, R"({"n":6})");
}

// Writers racing from the same version: exactly one of them replaces it.
TEST_P(DocumentVersionTest, OfWritesFromTheSameVersionExactlyOneWins) {
    DocumentStore store(*storage);
    // Creating the document makes version 1, so in each round below the round number equals the
    // version that all the writers start from.
    ASSERT_TRUE(store.PutDocument("players", id, R"({"n":0})", 1, 0));
    for (std::int64_t round = 1; round <= 5; ++round) {
        std::atomic<int> stored{0};
        std::atomic<int> refused{0};
        std::vector<std::thread> writers;
        for (int w = 0; w < 6; ++w) {
            // The writer number is copied because the loop variable changes while threads run. The
            // counters and the round are shared by reference, which works because all threads are
            // joined before these go out of scope.
            writers.emplace_back([&, w] {
                auto written =
                    store.PutDocument("players", id, "{\"w\":" + std::to_string(w) + "}", 1, round);
                // An error of another kind is counted in neither total, so it makes the check for
                // five refusals fail.
                if (written)
                    ++stored;
                else if (written.GetError().kind == ErrorKind::Conflict)
                    ++refused;
            });
        }
        for (auto& writer : writers) writer.join();
        EXPECT_EQ(stored.load(), 1) << "round " << round;
        EXPECT_EQ(refused.load(), 5) << "round " << round;
        // Six attempts raise the version by one only: round 1 ends at version 2, which round 2
        // then expects.
        EXPECT_EQ((*store.GetVersionedDocument("players", id))->version, round + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DocumentVersionTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

}  // namespace
}  // namespace server
