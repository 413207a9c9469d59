// credentials_file: see the header.
#include "platform/credentials_file.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "platform/private_files.h"

namespace platform {

namespace {

// Keeps one remembered sign-in as a JSON object on disk and tells an absent file from an unusable
// one. Loading goes through FindCredentials, which checks for presence and then lets
// ParseCredentials accept or reject the content. An empty path, which DefaultCredentialsPath gives
// when there is no state directory, means nothing to find or forget, but is an error when saving.
bool IsString(const nlohmann::json& object, const char* key) {
    return object.contains(key) && object[key].is_string();
}

std::optional<RememberedSignIn> ParseCredentials(const std::string& path) {
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text) return std::nullopt;
    // With exceptions turned off, malformed text yields a discarded value, which the is_object
    // test below rejects.
    const nlohmann::json object = nlohmann::json::parse(*text, nullptr, false);
    if (!object.is_object() || !IsString(object, "uid") || !IsString(object, "refreshToken"))
        return std::nullopt;
    RememberedSignIn signIn;
    signIn.user.uid = object["uid"].get<std::string>();
    signIn.refreshToken = object["refreshToken"].get<std::string>();
    // Both strings are required to be non-empty; the remaining fields are optional and keep their
    // defaults when missing or of the wrong type.
    if (signIn.user.uid.empty() || signIn.refreshToken.empty()) return std::nullopt;
    if (IsString(object, "displayName")) signIn.user.displayName = object["displayName"].get<std::string>();
    if (IsString(object, "email")) signIn.user.email = object["email"].get<std::string>();
    signIn.user.isAnonymous = object.contains("isAnonymous") && object["isAnonymous"].is_boolean() &&
                              object["isAnonymous"].get<bool>();
    // Validity is not stored in the file: it follows from having passed the checks above.
    signIn.user.isValid = true;
    return signIn;
}

}  // namespace

std::string DefaultCredentialsPath() {
    const std::string directory = DefaultStateDirectory();
    return directory.empty() ? std::string() : directory + "/credentials.json";
}

std::optional<RememberedSignIn> LoadCredentials(const std::string& path) {
    return FindCredentials(path).signIn;
}

CredentialsFound FindCredentials(const std::string& path) {
    CredentialsFound found;
    if (path.empty()) return found;
    struct stat info {};
    // lstat does not follow links, so a dangling symbolic link counts as present and ends up
    // reported as damaged.
    if (::lstat(path.c_str(), &info) != 0) return found;  // no file: nothing remembered
    // Presumed damaged until parsing succeeds, so that an unreadable file is reported the same way
    // as a malformed one.
    found.damaged = true;
    found.signIn = ParseCredentials(path);
    if (found.signIn) found.damaged = false;
    return found;
}

std::optional<Error> SaveCredentials(const std::string& path, const RememberedSignIn& signIn) {
    if (path.empty()) return Error{"FileError", "no credentials path", {}};
    const nlohmann::json object = {
        {"uid", signIn.user.uid},
        {"refreshToken", signIn.refreshToken},
        {"isAnonymous", signIn.user.isAnonymous},
        {"displayName", signIn.user.displayName},
        {"email", signIn.user.email},
    };
    return WritePrivateFile(path, object.dump());
}

std::optional<Error> ForgetCredentials(const std::string& path) {
    if (path.empty()) return std::nullopt;
    return RemoveFile(path);
}

}  // namespace platform
