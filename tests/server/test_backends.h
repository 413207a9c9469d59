// The storage backends every backend test runs against: SQLite in a fresh temporary file,
// and PostgreSQL at ZEDROAD_TEST_PG (an empty throwaway database), skipped when unset.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace server::testing {

inline const char* const kBackends[] = {"sqlite", "postgresql"};

// A temporary directory removed at destruction.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zedroad-server-test.XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return (std::filesystem::path(path) / name).string(); }

    std::string path;
};

// The database address of a backend, or "" when its tests are to be skipped.
inline std::string BackendAddress(const std::string& backend, const TempDir& dir) {
    if (backend == "sqlite") return "sqlite:" + dir.File("zedroad.db");
    const char* pg = std::getenv("ZEDROAD_TEST_PG");
    return pg && *pg ? std::string(pg) : std::string();
}

inline std::string BackendName(const ::testing::TestParamInfo<const char*>& info) {
    return info.param;
}

}  // namespace server::testing

#define ZEDROAD_SKIP_WITHOUT_BACKEND(address) \
    if ((address).empty()) GTEST_SKIP() << "ZEDROAD_TEST_PG is not set"
