// private_files: see the header.
#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

namespace platform {

namespace {

// Takes the error number as an argument because cleanup calls may overwrite errno before the
// message is built.
Error FileError(const std::string& what, int errorNumber) {
    return Error{"FileError", what + ": " + std::strerror(errorNumber), {}};
}

}  // namespace

std::string DefaultStateDirectory() {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    // Only an absolute path is accepted; a relative or empty value falls through to HOME, so the
    // result does not depend on the working directory.
    if (stateHome && stateHome[0] == '/') return std::string(stateHome) + "/zedroad";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/zedroad";
    return {};
}

std::string ParentDirectory(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // A bare file name lives in the working directory, so "save.json" gives "." while "/save.json"
    // gives "/" and "/a/save.json" gives "/a".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::optional<Error> CreatePrivateDirectories(const std::string& path) {
    if (path.empty()) return Error{"FileError", "no directory given", {}};
    std::size_t position = 0;
    while (position != std::string::npos) {
        // Searching from position + 1 skips a leading slash, so "/a/b" yields the prefixes "/a"
        // and then "/a/b"; the last round has position at npos and takes the whole path.
        position = path.find('/', position + 1);
        const std::string prefix = path.substr(0, position);
        if (prefix.empty()) continue;
        // EEXIST is accepted for whatever holds the name, even a plain file; the stat after the
        // loop checks that the full path really is a directory.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return FileError("cannot create directory " + prefix, errno);
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return Error{"FileError", "not a directory: " + path, {}};
    return std::nullopt;
}

std::optional<Error> WritePrivateFile(const std::string& path, const std::string& content) {
    if (auto error = CreatePrivateDirectories(ParentDirectory(path))) return error;
    std::random_device random;
    // The temporary file sits in the same directory as the target, because rename cannot move a
    // file across file systems.
    const std::string temporary = path + ".tmp" + std::to_string(random());
    // O_EXCL makes the open fail if the name is already taken, so no existing file is written
    // through. The fchmod then sets the mode exactly, whatever the umask removed.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return FileError("cannot create " + temporary, errno);
    ::fchmod(fd, 0600);
    std::size_t written = 0;
    while (written < content.size()) {
        // write may accept only part of the data, so the loop continues from the count so far; an
        // interrupted call is simply repeated.
        const ssize_t count = ::write(fd, content.data() + written, content.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // errno is saved first because close and unlink can change it.
            const int saved = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return FileError("cannot write " + temporary, saved);
        }
        written += static_cast<std::size_t>(count);
    }
    // The data is flushed to disk before the rename, so the final name does not come to stand for
    // content that is still unwritten.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        return FileError("cannot finish " + temporary, saved);
    }
    // rename replaces the target in one step: a reader sees either the old file or the complete
    // new one.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        return FileError("cannot replace " + path, saved);
    }
    return std::nullopt;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    // For an empty file this sets a failure flag on content, not on in, so the result is an empty
    // string and not nullopt.
    content << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return content.str();
}

std::optional<Error> RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return FileError("cannot remove " + path, errno);
    return std::nullopt;
}

SetAside SetFileAside(const std::string& path, const std::string& reason) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = path + "." + reason + "-" + stamp;
    std::string target = base;
    // Two set-asides in one second keep both.
    for (int n = 2; ::access(target.c_str(), F_OK) == 0; ++n) target = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0)
        return SetAside{{}, FileError("cannot set " + path + " aside", errno)};
    return SetAside{target, std::nullopt};
}

std::optional<Error> CheckWritableDirectory(const std::string& directory) {
    if (auto error = CreatePrivateDirectories(directory)) return error;
    // Creating a file needs both write and search permission on the directory, hence the two
    // flags.
    if (::access(directory.c_str(), W_OK | X_OK) != 0)
        return FileError("cannot write in " + directory, errno);
    return std::nullopt;
}

}  // namespace platform
