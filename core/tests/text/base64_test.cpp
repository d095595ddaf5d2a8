/*
 * Checks base64 in both alphabets, first against OpenSSL on pseudo-random bytes and then on short
 * fixed texts that must or must not decode. The default form needs its '=' padding; the url form
 * refuses padding and writes '-' and '_' for '+' and '/'.
 */
#include "core/text/base64.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>

namespace core {
namespace {

using text::Base64;
using text::base64_decode;
using text::base64_encode;

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// Every length from 0 to 200 encodes as OpenSSL does and decodes back.
TEST(Base64, AgreesWithOpenSsl) {
  std::mt19937 random(7);
  for (std::size_t n = 0; n <= 200; ++n) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // EVP_EncodeBlock writes four characters per started group of three bytes plus a closing NUL:
    // 4 bytes need 4 * 2 + 1 = 9. It returns the length without the NUL, so the resize drops it.
    std::string theirs(4 * ((n + 2) / 3) + 1, '\0');
    theirs.resize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(theirs.data()), bytes.data(), static_cast<int>(n)));
    const auto ours = base64_encode(bytes);
    ASSERT_EQ(ours, theirs) << n;
    EXPECT_EQ(base64_decode(ours), bytes) << n;
    auto url = theirs;
    while (!url.empty() && url.back() == '=') url.pop_back();
    for (auto& c : url) c = c == '+' ? '-' : c == '/' ? '_' : c;
    EXPECT_EQ(base64_encode(bytes, Base64::url), url) << n;
    EXPECT_EQ(base64_decode(url, Base64::url), bytes) << n;
  }
}

// Only the one text that encodes the bytes decodes.
TEST(Base64, RefusesEveryOtherText) {
  EXPECT_EQ(base64_decode("TWE="), bytes_of("Ma"));
  EXPECT_EQ(base64_decode("TQ=="), bytes_of("M"));
  EXPECT_EQ(base64_decode(""), bytes_of(""));
  // "TR==" fails on its unused bits: 'R' is 010001, and the last four bits must be zero, as in
  // 'Q', 010000.
  for (const char* bad : {"TWE", "TQ", "TQ=", "TQ===", "TR==", "TWF=", "T===", "TW E=", "TWE=\n",
                          "TQ==TQ==", "=TQ=", "TW-_", "TWE=TWE=", "\xc3\xa9xyz"})
    EXPECT_FALSE(base64_decode(bad)) << bad;
  EXPECT_EQ(base64_decode("TWE", Base64::url), bytes_of("Ma"));
  for (const char* bad : {"TWE=", "TQ==", "T", "TR", "TWF", "TW+/", "TWE "})
    EXPECT_FALSE(base64_decode(bad, Base64::url)) << bad;
}

}  // namespace
}  // namespace core
