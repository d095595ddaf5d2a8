#include "network/noise/cipher_state.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace network::noise {
namespace {

// Ciphers refuse to work at the exhausted counter, and a failed decryption
// leaves the counter where it was.
TEST(NoiseCipherState, ExhaustedCounterAndFailedDecryption) {
  CipherState none;
  Bytes out;
  EXPECT_FALSE(none.encrypt({}, {}, out));
  CipherState a, b;
  a.initialize_key(Key{7});
  b.initialize_key(Key{7});
  ASSERT_TRUE(a.encrypt({}, {Bytes{1, 2, 3}}, out));
  Bytes broken = out;
  broken.back() ^= 1;
  Bytes plain;
  EXPECT_FALSE(b.decrypt({}, broken, plain));
  EXPECT_EQ(b.counter(), 0u);
  EXPECT_TRUE(plain.empty());
  ASSERT_TRUE(b.decrypt({}, out, plain));
  EXPECT_EQ(plain, (Bytes{1, 2, 3}));
  a.set_counter(CipherState::exhausted);
  EXPECT_FALSE(a.encrypt({}, {Bytes{1}}, out));
  b.set_counter(CipherState::exhausted);
  EXPECT_FALSE(b.decrypt({}, out, plain));
}

// However a plaintext is cut into pieces, and wherever the cuts fall around
// the first 64-byte keystream block, it seals to the bytes of the whole and
// opens back where it lies.
TEST(NoiseCipherState, PiecesSealAndOpenAsTheWhole) {
  const std::vector<std::vector<std::size_t>> cuts = {
      {1, 62}, {1, 63}, {1, 64}, {1, 100}, {1, 2, 3, 200}, {5, 0, 59, 1}, {63, 1, 1}, {64, 10}, {1, 60'000}};
  for (const auto& sizes : cuts) {
    const std::size_t total = std::accumulate(sizes.begin(), sizes.end(), std::size_t{0});
    Bytes whole(total);
    std::iota(whole.begin(), whole.end(), std::uint8_t{3});
    std::vector<ByteView> views;
    for (std::size_t at = 0; std::size_t size : sizes) {
      views.push_back(ByteView(whole).subspan(at, size));
      at += size;
    }
    CipherState joined, pieced, opener;
    for (CipherState* state : {&joined, &pieced, &opener}) state->initialize_key(Key{4});
    Bytes expected;
    ASSERT_TRUE(joined.encrypt({}, {whole}, expected));
    Bytes sealed(total + tag_length);
    ASSERT_TRUE(pieced.encrypt_into({}, std::span<const ByteView>(views), sealed));
    EXPECT_EQ(sealed, expected) << total;

    // Opened in two pieces cut where the first view ends, as a frame's flag
    // and data are.
    const auto body = std::span(sealed).first(total);
    ASSERT_TRUE(opener.decrypt_in_place({}, {body.first(sizes[0]), body.subspan(sizes[0])},
                                        ByteView(sealed).last(tag_length)));
    EXPECT_TRUE(std::equal(body.begin(), body.end(), whole.begin())) << total;
  }
}

}  // namespace
}  // namespace network::noise
