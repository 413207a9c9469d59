// local_copy: see the header.
#include "platform/local_copy.h"

#include "platform/private_files.h"

namespace platform {

// The held copy is read through Read, so with a path set the uid check works on what the file
// says, even right after a launch when memory_ is still empty.
std::optional<Error> LocalCopy::Store(const SavedCopy& copy) {
    // An unsent save of another account is kept, not overwritten.
    if (std::optional<SavedCopy> held = Read(); held && held->pending && held->uid != copy.uid)
        SetAside("unsent");
    memory_ = copy;
    if (path_.empty()) return std::nullopt;
    const nlohmann::json file = {{"uid", copy.uid},
                                 {"baseVersion", copy.baseVersion},
                                 {"pending", copy.pending},
                                 {"fields", copy.fields}};
    return WritePrivateFile(path_, file.dump());
}

std::optional<SavedCopy> LocalCopy::Read() const {
    // With a path set the file alone answers and memory_ is ignored; memory_ serves only the
    // in-memory mode.
    if (path_.empty()) return memory_;
    const std::optional<std::string> text = ReadWholeFile(path_);
    if (!text) return std::nullopt;
    // Parsing without exceptions turns malformed text into a discarded value, which fails
    // is_object below and reads as no copy.
    const nlohmann::json file = nlohmann::json::parse(*text, nullptr, false);
    if (!file.is_object() || !file.contains("uid") || !file["uid"].is_string() || !file.contains("fields") ||
        !file["fields"].is_object())
        return std::nullopt;
    SavedCopy read;
    read.uid = file["uid"].get<std::string>();
    read.fields = file["fields"];
    if (file.contains("baseVersion") && file["baseVersion"].is_number_integer())
        read.baseVersion = file["baseVersion"].get<std::int64_t>();
    // A missing or non-boolean flag counts as pending, so a copy in doubt is treated as unsent and
    // Store will not overwrite it for another uid.
    read.pending = !file.contains("pending") || !file["pending"].is_boolean() || file["pending"].get<bool>();
    return read;
}

std::optional<SavedCopy> LocalCopy::Find(const std::string& uid) const {
    std::optional<SavedCopy> copy = Read();
    if (!copy || copy->uid != uid) return std::nullopt;
    return copy;
}

std::string LocalCopy::SetAside(const std::string& reason) {
    memory_.reset();
    if (path_.empty()) return {};
    // The qualifier is needed because inside this class the plain name SetAside means the method,
    // not the struct.
    const platform::SetAside aside = SetFileAside(path_, reason);
    return aside.error ? std::string() : aside.newPath;
}

std::string LocalCopyPathBeside(const std::string& credentialsPath) {
    if (credentialsPath.empty()) return {};
    return ParentDirectory(credentialsPath) + "/local_save.json";
}

}  // namespace platform
