// Signed tokens: round trip, tampering, purpose separation and expiry.
#include "server/auth/tokens.h"

#include <gtest/gtest.h>

namespace server {
namespace {

// Checks tokens with no storage involved: they are issued at a fixed time, verified as they are,
// then damaged and verified again. A token is its claims, a dot and its signature, and the helpers
// alter one of these parts while leaving the rest intact. Each damaged token must come back as an
// Unauthorized error.
constexpr std::int64_t kNow = 1'800'000'000;
const std::string kSecret = "0123456789abcdef0123456789abcdef";

TEST(IdToken, RoundTripCarriesUidAnonymousFlagAndExpiry) {
    TokenSigner signer(kSecret);
    auto claims = VerifyIdToken(signer, IssueIdToken(signer, "user_1", true, kNow), kNow);
    ASSERT_TRUE(claims) << claims.GetError().message;
    EXPECT_EQ(claims->uid, "user_1");
    EXPECT_TRUE(claims->anonymous);
    EXPECT_EQ(claims->expiresAt, kNow + kIdTokenLifetimeSeconds);
}

TEST(IdToken, ExpiresAfterOneHour) {
    TokenSigner signer(kSecret);
    std::string token = IssueIdToken(signer, "u", false, kNow);
    // The expiry second itself is outside the lifetime: 3599 seconds after issue the token passes,
    // at 3600 it fails.
    EXPECT_TRUE(VerifyIdToken(signer, token, kNow + kIdTokenLifetimeSeconds - 1));
    auto expired = VerifyIdToken(signer, token, kNow + kIdTokenLifetimeSeconds);
    ASSERT_FALSE(expired);
    EXPECT_EQ(expired.GetError().kind, ErrorKind::Unauthorized);
}

// Builds a token for "victim" by grafting its claims onto the signature of "attacker".
std::string GraftedToken(const TokenSigner& signer) {
    std::string victim = IssueIdToken(signer, "victim", false, kNow);
    std::string attacker = IssueIdToken(signer, "attacker", false, kNow);
    // The first piece stops before the dot and the second starts with it, so the result is well
    // formed and each half is genuine; only the pairing is wrong.
    return victim.substr(0, victim.find('.')) + attacker.substr(attacker.find('.'));
}

// Flips bits of the last base64url character (a signature character) by its 6-bit value.
std::string FlipLastCharBits(std::string token, unsigned mask) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // A character's position in the alphabet is its 6-bit value, so mask 0x20 turns 'A' (0) into
    // 'g' (32). A mask below 64 stays within the alphabet, provided that the token ends in one of
    // its characters.
    token.back() = alphabet[alphabet.find(token.back()) ^ mask];
    return token;
}

std::string FlipFirstChar(std::string token) {
    // The replacement always differs from the original, even when the token already starts with
    // 'e'.
    token.front() = token.front() == 'e' ? 'f' : 'e';
    return token;
}

TEST(IdToken, TamperedOrForeignTokensAreRejected) {
    TokenSigner signer(kSecret);
    TokenSigner otherSigner("another-secret-of-enough-length");
    std::string good = IssueIdToken(signer, "u", false, kNow);
    // A signature of 43 characters holds 42 * 6 + 4 = 256 bits, so mask 0x01 changes the text but
    // not the signature bits, and must still be refused. The row for another purpose has a good
    // signature and an expiry 100 seconds ahead, which leaves the purpose as the only ground for
    // refusal.
    struct Case {
        const char* what;
        std::string token;
    } cases[] = {
        {"signature changed", FlipLastCharBits(good, 0x20)},
        // The last of 43 characters carries 4 signature bits and 2 zero bits.
        {"unused bits of the signature set", FlipLastCharBits(good, 0x01)},
        {"claims changed", FlipFirstChar(good)},
        {"claims of another token", GraftedToken(signer)},
        {"signed with another secret", IssueIdToken(otherSigner, "u", false, kNow)},
        {"signed for another purpose", signer.Sign("google", {{"uid", "u"}, {"anon", false}}, kNow + 100)},
        {"no signature", good.substr(0, good.find('.'))},
        {"empty", ""},
        {"not base64", "%%%.%%%"},
    };
    for (const Case& c : cases) {
        auto verified = VerifyIdToken(signer, c.token, kNow);
        ASSERT_FALSE(verified) << c.what;
        EXPECT_EQ(verified.GetError().kind, ErrorKind::Unauthorized) << c.what;
    }
}

TEST(RandomValues, HexOfRequestedLengthAndDistinct) {
    std::string a = RandomHex(32);
    // The argument counts bytes, and each byte gives two hex digits.
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, RandomHex(32));
    // The well-known SHA-256 digest of "abc" pins both the algorithm and the lower-case output.
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace server
