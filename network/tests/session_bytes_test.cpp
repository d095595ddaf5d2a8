// The exact bytes a session puts on its socket for fixed cipher keys, and a
// session reading those bytes back. The expected values were computed apart
// from this code, with Python's `cryptography` ChaCha20Poly1305 over the
// frame layout (2-byte big-endian length, then the sealed flag and piece,
// nonce 32 zero bits and the little-endian counter).

#include <future>
#include <string>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "network/noise/crypto.hpp"
#include "network/tests/hex.hpp"
#include "network/tests/loopback.hpp"
#include "network/wire/session.hpp"

namespace network::wire {
namespace {

using namespace std::chrono_literals;

// A session on `socket` whose first cipher state has the key 00 01 .. 1f and
// the second 20 21 .. 3f, both at counter 0.
WireSession fixed_session(Socket socket, bool initiator) {
  noise::CipherPair ciphers;
  Key first{}, second{};
  for (std::uint8_t i = 0; i < 32; ++i) {
    first[i] = i;
    second[i] = static_cast<std::uint8_t>(32 + i);
  }
  ciphers.first.initialize_key(first);
  ciphers.second.initialize_key(second);
  return WireSession(std::move(socket), Transport(std::move(ciphers), initiator), Clock::now() + 15s);
}

// 60,001 bytes, a piece and one byte more, in a pattern that shows a byte
// out of place.
std::string two_piece_text() {
  std::string text(60'001, 0);
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

constexpr std::string_view small_text = R"({"hello":"band"})";
constexpr std::size_t stream_length = 60'019 + 20 + 35;

Bytes read_stream(int socket) {
  Bytes stream(stream_length);
  EXPECT_EQ(read_exact(socket, stream, Clock::now() + 5s), Io::done);
  return stream;
}

// A two-piece message (counters 0 and 1), then a one-piece message
// (counter 2), from the initiator.
TEST(WireSessionBytes, SendsThePinnedFrames) {
  auto [near, far] = test::tcp_pair();
  auto session = fixed_session(std::move(near), true);
  const std::string text = two_piece_text();
  auto sent =
      std::async(std::launch::async, [&] { return send_text(session, text) && send_text(session, small_text); });
  const Bytes stream = read_stream(far.get());
  ASSERT_TRUE(sent.get());
  const auto hex = test::to_hex(stream);
  EXPECT_EQ(hex.substr(0, 36), "ea7118d92052c983c0b67b08360ac32e2048") << "first frame's length and start";
  EXPECT_EQ(hex.substr(2 * 60'019 - 32, 32), "f9e80db3adbdcabad83d9ced71ce6dae") << "first frame's tag";
  EXPECT_EQ(hex.substr(2 * 60'019, 40), "00129e2422afe34ff073358abe5f62688b1f7fc8") << "second frame";
  EXPECT_EQ(hex.substr(2 * 60'039), "0021a8d8dc3d8286c001e9751d12ada00597b9024c7742b1ead01dc7c0a7868fc52a5a")
      << "the one-piece message";
  EXPECT_EQ(test::to_hex(noise::sha256(stream)), "7725b969b90a1d95b8bde08844f96611631d5d2b5fdca58f048c579e6006fa00");
}

// The responder, receiving with the first cipher state, reads the same
// bytes back as the two messages.
TEST(WireSessionBytes, ReceivesThePinnedFrames) {
  auto [near, far] = test::tcp_pair();
  auto sender = fixed_session(std::move(near), true);
  auto receiver = fixed_session(std::move(far), false);
  const std::string text = two_piece_text();
  auto sent = std::async(std::launch::async, [&] { return send_text(sender, text) && send_text(sender, small_text); });
  auto first = receive_text(receiver);
  auto second = receive_text(receiver);
  ASSERT_TRUE(sent.get());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, text);
  EXPECT_EQ(*second, small_text);
  EXPECT_EQ(receiver.transport().receiving().counter(), 3u);
}

}  // namespace
}  // namespace network::wire
