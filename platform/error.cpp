// error: see the header.
#include "platform/error.h"

namespace platform {

std::string Error::FullText() const {
    std::string text = type;
    if (!type.empty() && !message.empty()) text += ": ";
    text += message;
    for (const Error& cause : inner) text += " ---> " + cause.FullText();
    return text;
}

WriteResult WriteSucceeded() { return WriteResult{true, false, std::nullopt}; }

WriteResult WriteFailed(Error error) { return WriteResult{false, false, std::move(error)}; }

}  // namespace platform
