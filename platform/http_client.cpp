// http_client: see the header.
#include "platform/http_client.h"

namespace platform {

// Turns name and value pairs into a form-encoded POST and hands it to the subclass's Request.
void HttpClient::PostForm(const std::string& url, const FormFields& fields, HttpCallback callback) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = EncodeForm(fields);
    request.contentType = "application/x-www-form-urlencoded";
    Request(std::move(request), std::move(callback));
}

std::string UrlEscape(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so bytes above 127 stay positive and c >> 4 is an index from 0 to 15.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: a space (0x20) becomes "%20", and the UTF-8 bytes C3 A9 become
            // "%C3%A9".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string EncodeForm(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Each field adds at least "=", so out is empty only before the first one: a=1 and b=2
        // give "a=1&b=2".
        if (!out.empty()) out += '&';
        out += UrlEscape(name);
        out += '=';
        out += UrlEscape(value);
    }
    return out;
}

}  // namespace platform
