// Signed tokens, random values and hashes (OpenSSL).
#include "server/auth/tokens.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace server {

namespace {

// Builds and checks the signed tokens and supplies the hex, hash and random helpers. Sign adds the
// purpose and expiry to the claims, encodes the JSON and signs the encoded text; Verify goes the
// other way and reads the claims only after the signature has matched. IssueIdToken and
// VerifyIdToken put the fixed "id" purpose and typed claims on top. Failed checks come back as
// Unauthorized errors.
constexpr std::string_view kIdTokenPurpose = "id";
constexpr std::string_view kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Writes the high half of each byte first, so 0xAF becomes "af".
std::string ToHex(const unsigned char* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        hex.push_back(digits[data[i] >> 4]);
        hex.push_back(digits[data[i] & 0x0f]);
    }
    return hex;
}

// Collects bits and emits six at a time, without "=" padding. The byte 77 gives 19, "T", and
// leaves two bits; these are shifted up to 16, "Q", so the result is "TQ". Old high bits may fall
// out of the buffer because only the lowest ones are read.
std::string Base64UrlEncode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(kBase64Url[(buffer >> bits) & 0x3f]);
        }
    }
    if (bits > 0) out.push_back(kBase64Url[(buffer << (6 - bits)) & 0x3f]);
    return out;
}

// Strict decoding: any character outside the alphabet fails.
bool Base64UrlDecode(std::string_view text, std::string& out) {
    out.clear();
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        std::size_t value = kBase64Url.find(c);
        if (value == std::string_view::npos) return false;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        // Decoding "TQ" gathers 12 bits, emits the upper eight as 77 and leaves four zero bits.
        // "TR" would leave a one bit and is refused; a lone character leaves six bits and is
        // refused too.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    // Leftover bits must be padding of zeros, so every token has exactly one spelling.
    return bits < 6 && (buffer & ((1u << bits) - 1)) == 0;
}

std::array<unsigned char, 32> Hmac(std::string_view key, std::string_view data) {
    std::array<unsigned char, 32> mac{};
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac.data(), &size);
    return mac;
}

// The signing key of one purpose: HMAC(secret, purpose).
std::string PurposeKey(std::string_view secret, std::string_view purpose) {
    auto key = Hmac(secret, purpose);
    // The key is raw bytes and may contain zeros, so its length is passed explicitly.
    return std::string(reinterpret_cast<const char*>(key.data()), key.size());
}

Error Rejected(std::string message) {
    return MakeError(ErrorKind::Unauthorized, std::move(message));
}

}  // namespace

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) {
        // OpenSSL's generator does not fail once seeded; if it ever does, no weak fallback.
        std::abort();
    }
    return ToHex(buffer.data(), buffer.size());
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return ToHex(digest, sizeof digest);
}

TokenSigner::TokenSigner(std::string_view secret) : secret(secret) {}

std::string TokenSigner::Sign(std::string_view purpose, nlohmann::json claims, std::int64_t expiresAt) const {
    // These overwrite "use" and "exp" entries the caller may have supplied, so the signed purpose
    // always matches the key.
    claims["use"] = std::string(purpose);
    claims["exp"] = expiresAt;
    std::string body = Base64UrlEncode(claims.dump());
    // The signature covers the encoded text, not the JSON, so Verify can check it without parsing
    // or depending on key order.
    auto mac = Hmac(PurposeKey(secret, purpose), body);
    return body + "." +
           Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(mac.data()), mac.size()));
}

Result<nlohmann::json> TokenSigner::Verify(std::string_view purpose, std::string_view token,
                                           std::int64_t now) const {
    std::size_t dot = token.find('.');
    // The length limit comes before any decoding or hashing. The split is at the first dot; a
    // second one lands in the signature part, where decoding refuses it.
    if (dot == std::string_view::npos || token.size() > 4096) return Rejected("malformed token");
    std::string_view body = token.substr(0, dot);
    std::string signature;
    // The size check must come before the comparison, which reads 32 bytes from the signature.
    if (!Base64UrlDecode(token.substr(dot + 1), signature) || signature.size() != 32) {
        return Rejected("malformed token");
    }
    auto expected = Hmac(PurposeKey(secret, purpose), body);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not show how
    // much of a guess was right.
    if (CRYPTO_memcmp(expected.data(), signature.data(), expected.size()) != 0) {
        return Rejected("invalid token signature");
    }
    std::string payload;
    if (!Base64UrlDecode(body, payload)) return Rejected("malformed token");
    // With exceptions switched off, bad JSON gives a discarded value, which is_object() then
    // refuses. That test must come first, since value() throws on anything but an object.
    nlohmann::json claims = nlohmann::json::parse(payload, nullptr, false);
    if (!claims.is_object() || claims.value("use", "") != purpose || !claims.contains("exp") ||
        !claims["exp"].is_number_integer()) {
        return Rejected("malformed token");
    }
    if (claims["exp"].get<std::int64_t>() <= now) return Rejected("token expired");
    return claims;
}

std::string IssueIdToken(const TokenSigner& signer, const std::string& uid, bool anonymous,
                         std::int64_t now) {
    return signer.Sign(kIdTokenPurpose, {{"uid", uid}, {"anon", anonymous}}, now + kIdTokenLifetimeSeconds);
}

Result<IdClaims> VerifyIdToken(const TokenSigner& signer, std::string_view token, std::int64_t now) {
    auto claims = signer.Verify(kIdTokenPurpose, token, now);
    if (!claims) return claims.GetError();
    const nlohmann::json& c = *claims;
    // Verify checks only "use" and "exp", so the ID token's own claims are checked here; "exp" is
    // already known to be an integer.
    if (!c.contains("uid") || !c["uid"].is_string() || !c.contains("anon") || !c["anon"].is_boolean()) {
        return Rejected("malformed token");
    }
    return IdClaims{c["uid"].get<std::string>(), c["anon"].get<bool>(), c["exp"].get<std::int64_t>()};
}

}  // namespace server
