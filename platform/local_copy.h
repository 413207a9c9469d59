// local_copy: the player record as last saved on this device, kept beside the credentials
// (atomic writes, mode 0600) so that a save that could not reach the server is not lost: it is
// sent when the server is back, in the same session or at the next launch.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/error.h"

namespace platform {

struct SavedCopy {
    std::string uid;               // whose record it is
    std::int64_t baseVersion = 0;  // the server version it was made from (0: no document yet)
    nlohmann::json fields = nlohmann::json::object();
    bool pending = true;  // not yet stored on the server
};

class LocalCopy {
public:
    // An empty path keeps the copy in memory only (tests, --offline).
    explicit LocalCopy(std::string path) : path_(std::move(path)) {}

    // Replaces the held copy; an unsent copy of another uid is set aside first ("unsent").
    std::optional<Error> Store(const SavedCopy& copy);
    // The copy of `uid`, if this device holds one.
    std::optional<SavedCopy> Find(const std::string& uid) const;
    // Keeps the file under a dated name (see SetFileAside) and forgets it here; the new name.
    std::string SetAside(const std::string& reason);

    const std::string& path() const { return path_; }

private:
    std::optional<SavedCopy> Read() const;  // whoever's copy is held

    std::string path_;
    std::optional<SavedCopy> memory_;
};

// "<state directory>/local_save.json" beside the credentials file.
std::string LocalCopyPathBeside(const std::string& credentialsPath);

}  // namespace platform
