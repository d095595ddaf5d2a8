#include "core/crypto/sha256.hpp"
#include "core/crypto/sha256_blocks.hpp"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>
#include <vector>

namespace core::crypto {
namespace {

// The FIPS 180-4 examples and the empty text.
TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(sha256_hex("{}"), "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
}

// Random inputs of every length around the block and padding edges agree
// with OpenSSL, fed whole and in uneven pieces.
TEST(Sha256, AgreesWithOpenSsl) {
  std::mt19937 rng(20261215);
  for (std::size_t len = 0; len < 300; ++len) {
    std::string data(len, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    Digest expected{};
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), expected.data());
    EXPECT_EQ(sha256(data), expected) << len;

    Sha256 pieces;
    for (std::size_t at = 0; at < len;) {
      const std::size_t take = std::min<std::size_t>(len - at, 1 + rng() % 70);
      pieces.update(std::string_view(data).substr(at, take));
      at += take;
    }
    EXPECT_EQ(pieces.finish(), expected) << len;
  }
}

// The processor's SHA instructions compute the portable block function, from
// any state and over runs of blocks.
TEST(Sha256, AcceleratedBlocksAgreeWithPortable) {
  const BlockFunction accelerated = accelerated_blocks();
  if (accelerated == nullptr) GTEST_SKIP() << "no SHA instructions on this processor";
  std::mt19937 rng(20261216);
  for (std::size_t count = 0; count < 40; ++count) {
    std::vector<std::uint8_t> blocks(64 * count);
    for (auto& b : blocks) b = static_cast<std::uint8_t>(rng());
    State portable{};
    for (auto& word : portable) word = static_cast<std::uint32_t>(rng());
    State fast = portable;
    compress_portable(portable, blocks.data(), count);
    accelerated(fast, blocks.data(), count);
    EXPECT_EQ(fast, portable) << count;
  }
}

}  // namespace
}  // namespace core::crypto
