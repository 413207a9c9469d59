// private_files: the user's state directory and small files only the user may read (0600).
#pragma once

#include <optional>
#include <string>

#include "platform/error.h"

namespace platform {

// $XDG_STATE_HOME/zedroad, else $HOME/.local/state/zedroad; empty when neither is usable.
std::string DefaultStateDirectory();

// Creates every missing directory of `path` with mode 0700 (existing ones are left alone).
std::optional<Error> CreatePrivateDirectories(const std::string& path);

// Writes `content` to `path` atomically (temporary file, then rename), the file mode 0600,
// creating missing parent directories with mode 0700.
std::optional<Error> WritePrivateFile(const std::string& path, const std::string& content);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Removes the file; a file that is already gone is not an error.
std::optional<Error> RemoveFile(const std::string& path);

std::string ParentDirectory(const std::string& path);

// Renames the file (or folder) to "<path>.<reason>-<UTC date and time>" so that nothing in it is
// lost and the name is free again; the new name, or the error.
struct SetAside {
    std::string newPath;
    std::optional<Error> error;
};
SetAside SetFileAside(const std::string& path, const std::string& reason);

// Whether a file can be created in `directory` (created 0700 first when missing); the error otherwise.
std::optional<Error> CheckWritableDirectory(const std::string& directory);

}  // namespace platform
