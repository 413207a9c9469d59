// Loading and creating the signing secret.
#include "server/auth/secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "server/auth/tokens.h"

namespace server {

namespace {

// Finds the signing secret by trying the configured sources in turn, and generates one where none
// is given. A source that is configured but unusable is an error and does not fall through to the
// next, so a bad file cannot silently switch the server to another key and void the tokens it has
// issued.
constexpr std::size_t kSecretBytes = 32;
constexpr std::size_t kMinimumSecretLength = 16;

// Strips only trailing line ends and spaces, such as an editor's final newline; leading blanks
// stay part of the secret.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

Result<std::string> ReadSecretFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return MakeError(ErrorKind::Unavailable, "cannot read secret file " + path);
    std::stringstream content;
    content << in.rdbuf();
    std::string secret = Trimmed(content.str());
    if (secret.size() < kMinimumSecretLength) {
        return MakeError(ErrorKind::Invalid, "secret file " + path + " holds fewer than 16 characters");
    }
    return secret;
}

}  // namespace

Result<std::string> ReadOrCreateSecretFile(const std::string& path) {
    // O_EXCL makes the existence test and the creation one step, so an existing file is never
    // truncated; EEXIST then leads to reading it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return ReadSecretFile(path);
        return MakeError(ErrorKind::Unavailable,
                         "cannot create secret file " + path + ": " + std::strerror(errno));
    }
    std::string secret = RandomHex(kSecretBytes);
    std::string line = secret + "\n";
    // A short write counts as failure, and fsync must succeed before the secret is used, so tokens
    // are not signed with a key that a crash could lose.
    bool written =
        ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
        return MakeError(ErrorKind::Unavailable, "cannot write secret file " + path);
    }
    return secret;
}

Result<LoadedSecret> LoadSecret(const SecretSource& source) {
    if (!source.secretFile.empty()) {
        auto secret = ReadOrCreateSecretFile(source.secretFile);
        if (!secret) return secret.GetError();
        return LoadedSecret{*secret, false, source.secretFile};
    }
    // An empty variable counts as unset. One holding only spaces is set, is trimmed to nothing and
    // is refused as too short.
    if (const char* fromEnvironment = std::getenv(kSecretEnvironmentVariable);
        fromEnvironment && *fromEnvironment) {
        std::string secret = Trimmed(fromEnvironment);
        if (secret.size() < kMinimumSecretLength) {
            return MakeError(ErrorKind::Invalid,
                             std::string(kSecretEnvironmentVariable) + " holds fewer than 16 characters");
        }
        return LoadedSecret{secret, false, "environment"};
    }
    if (!source.sqlitePath.empty()) {
        std::string path = source.sqlitePath + ".secret";
        auto secret = ReadOrCreateSecretFile(path);
        if (!secret) return secret.GetError();
        return LoadedSecret{*secret, false, path};
    }
    // With no file, variable or database path there is nowhere to keep a secret, so tokens signed
    // with this one fail after a restart.
    return LoadedSecret{RandomHex(kSecretBytes), true, "generated for this process"};
}

}  // namespace server
