// error: see the header.
#include "platform/error.h"

namespace platform {

// Builds the error and write-result values that services pass to their callbacks, and renders an
// error with its causes as one line of text.
std::string Error::FullText() const {
    std::string text = type;
    if (!type.empty() && !message.empty()) text += ": ";
    text += message;
    // Depth-first: when A was caused by B and B by C, the text reads "A ---> B ---> C".
    for (const Error& cause : inner) text += " ---> " + cause.FullText();
    return text;
}

Error WrapError(std::string type, std::string message, std::optional<Error> cause) {
    Error error{std::move(type), std::move(message), {}};
    if (cause) error.inner.push_back(std::move(*cause));
    return error;
}

WriteResult WriteSucceeded() {
    return WriteResult{true, false, std::nullopt};
}

WriteResult WriteFailed(Error error) {
    return WriteResult{false, false, std::move(error)};
}

}  // namespace platform
