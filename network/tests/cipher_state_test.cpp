#include "network/noise/cipher_state.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace network::noise
