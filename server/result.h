// Result values for the server: every failure from storage, tokens or input is an Error the
// caller must look at; nothing is thrown across the HTTP front.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace server {

enum class ErrorKind {
    Invalid,       // malformed or unacceptable input (400)
    Unauthorized,  // missing, bad or expired credentials (401)
    Forbidden,     // someone else's resource (403)
    NotFound,      // no such thing (404)
    Conflict,      // already taken by someone else (409)
    TooMany,       // beyond a limit on how often something may be done (429)
    Unavailable,   // storage cannot be reached (503)
    Internal,      // anything else (500)
};

struct Error {
    ErrorKind kind = ErrorKind::Internal;
    std::string message;
};

// The HTTP status that answers an error of this kind.
inline int HttpStatusOf(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Invalid:
            return 400;
        case ErrorKind::Unauthorized:
            return 401;
        case ErrorKind::Forbidden:
            return 403;
        case ErrorKind::NotFound:
            return 404;
        case ErrorKind::Conflict:
            return 409;
        case ErrorKind::TooMany:
            return 429;
        case ErrorKind::Unavailable:
            return 503;
        case ErrorKind::Internal:
            return 500;
    }
    return 500;
}

struct Ok {};

// A value or an error.  `Result<Ok>` stands for "nothing, or an error".
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state(std::move(value)) {}
    Result(Error error) : state(std::move(error)) {}

    bool HasValue() const { return std::holds_alternative<T>(state); }
    explicit operator bool() const { return HasValue(); }

    T& Value() & { return std::get<T>(state); }
    const T& Value() const& { return std::get<T>(state); }
    T&& Value() && { return std::get<T>(std::move(state)); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    const Error& GetError() const { return std::get<Error>(state); }

private:
    std::variant<T, Error> state;
};

inline Error MakeError(ErrorKind kind, std::string message) {
    return Error{kind, std::move(message)};
}

}  // namespace server
