#include "network/wire/session.hpp"

#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "core/json/reader.hpp"
#include "core/tests/helpers.hpp"
#include "network/tests/loopback.hpp"
#include "network/tests/session_pair.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"

namespace network::wire {
namespace {

using namespace std::chrono_literals;
using core::json::Value;

using core::testing::message_of;
using test::band_key;
using test::open_pair;

// JSON values travel both ways over one session, with the counters running.
TEST(WireSession, ExchangesValuesBothWays) {
  auto [i, r] = open_pair();
  ASSERT_TRUE(i && r);
  const Value question = {{"op", "status"}, {"n", 1}, {"list", {1.5, "twee", nullptr, false}}};
  ASSERT_TRUE(send_value(*i, question));
  auto got = receive_value(*r);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, question);
  ASSERT_TRUE(send_value(*r, Value{{"ok", true}}));
  ASSERT_TRUE(send_value(*r, Value::array()));
  EXPECT_EQ(*receive_value(*i), (Value{{"ok", true}}));
  EXPECT_EQ(*receive_value(*i), Value::array());
  EXPECT_EQ(i->transport().sending().counter(), 1u);
  EXPECT_EQ(i->transport().receiving().counter(), 2u);
}

// A message of exactly 7 MiB of JSON text arrives whole.
TEST(WireSession, CarriesTheLargestMessage) {
  auto [i, r] = open_pair();
  ASSERT_TRUE(i && r);
  const Value big = std::string(max_message - 2, 'z');  // the quotes make 7 MiB
  auto sent = std::async(std::launch::async, [&] { return send_value(*i, big); });
  auto got = receive_value(*r);
  ASSERT_TRUE(sent.get());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->get_ref<const std::string&>().size(), max_message - 2);
  EXPECT_EQ(r->transport().receiving().counter(), 123u);
}

// Both handshake messages are 48-byte frames; the socket starts with 2 s
// time-outs each way.
TEST(WireSession, HandshakeFramesAndSocketTimeouts) {
  auto [client, server] = test::tcp_pair();
  auto initiator = std::async(std::launch::async, [s = std::move(client)]() mutable {
    return open_session(std::move(s), band_key, true, labels::companion);
  });
  auto m1 = read_frame(server.get(), Clock::now() + 2s, max_frame_body, messages::frame_too_large);
  ASSERT_TRUE(m1);
  EXPECT_EQ(m1->size(), 48u);
  const noise::ByteView prologue(reinterpret_cast<const std::uint8_t*>(labels::companion.data()),
                                 labels::companion.size());
  auto responder = noise::Handshake::start(false, prologue, band_key);
  ASSERT_TRUE(responder->read_message(*m1));
  auto m2 = responder->write_message({});
  EXPECT_EQ(m2->size(), 48u);
  ASSERT_TRUE(write_frame(server.get(), *m2, Clock::now() + 2s));
  auto session = initiator.get();
  ASSERT_TRUE(session);
  for (int option : {SO_RCVTIMEO, SO_SNDTIMEO}) {
    timeval tv{};
    socklen_t length = sizeof tv;
    ::getsockopt(session->socket(), SOL_SOCKET, option, &tv, &length);
    EXPECT_EQ(tv.tv_sec, 2);
    EXPECT_EQ(tv.tv_usec, 0);
  }
}

struct Mismatch {
  const char* name;
  Key init_key;
  std::string_view init_label;
};

// Another key or another label: the responder refuses message 1 and
// closes; the initiator then sees its read of message 2 fail.
TEST(WireSession, WrongKeyOrLabelEndsBothEnds) {
  Key other = band_key;
  other[31] ^= 1;
  const Mismatch cases[] = {{"key", other, labels::band_session}, {"label", band_key, labels::gateway}};
  for (const auto& c : cases) {
    auto [i, r] = open_pair(c.init_key, c.init_label);
    ASSERT_FALSE(i || r) << c.name;
    EXPECT_EQ(r.error().message, messages::key_mismatch) << c.name;
    EXPECT_EQ(i.error().message, messages::connection_broken) << c.name;
  }
}

struct ForeignStart {
  const char* name;
  Bytes sent;  // by a peer that then waits
  std::string_view message;
  std::chrono::milliseconds at_most;
};

// A peer without the key cannot hold a responder: silence ends the
// handshake after 2 s, trickled bytes by the same time, a frame announced
// above 1,024 bytes at once, and foreign bytes of the right size at once.
TEST(WireSession, ForeignInitiatorsAreEndedQuickly) {
  Bytes garbage(50, 0x5A);
  garbage[0] = 0x00;
  garbage[1] = 0x30;
  const ForeignStart cases[] = {
      {"silent", {}, messages::connection_broken, 2'500ms},
      {"trickle", {0x00, 0x30}, messages::frame_broken, 2'500ms},
      {"oversized", {0x04, 0x01}, messages::key_mismatch, 500ms},
      {"65535 announced", {0xFF, 0xFF}, messages::key_mismatch, 500ms},
      {"garbage", garbage, messages::key_mismatch, 500ms},
  };
  for (const auto& c : cases) {
    auto [client, server] = test::tcp_pair();
    std::atomic<bool> stop{false};
    std::thread peer([&, fd = client.get()] {
      if (!c.sent.empty()) ::send(fd, c.sent.data(), c.sent.size(), MSG_NOSIGNAL);
      if (std::string_view(c.name) != "trickle") return;
      for (int k = 0; k < 48 && !stop; ++k) {
        std::this_thread::sleep_for(200ms);
        const std::uint8_t byte = 7;
        ::send(fd, &byte, 1, MSG_NOSIGNAL);
      }
    });
    const auto start = Clock::now();
    auto session = open_session(std::move(server), band_key, false, labels::band_session);
    const auto took = Clock::now() - start;
    stop = true;
    peer.join();
    ASSERT_FALSE(session) << c.name;
    EXPECT_EQ(session.error().message, c.message) << c.name;
    EXPECT_LT(took, c.at_most) << c.name;
  }
}

// An open session refuses bad input at each step with the channel's words.
TEST(WireSession, ReceiveFailures) {
  struct Case {
    const char* name;
    std::string text;  // sent as one message by the other end
    std::string_view message;
  };
  std::string deep_ok(127, '[');
  deep_ok += std::string(127, ']');
  std::string too_deep(129, '[');
  too_deep += std::string(129, ']');
  const Case cases[] = {
      {"not json", "hallo", messages::data_unrecognised},     {"trailing", "{} x", messages::data_unrecognised},
      {"two documents", "{}{}", messages::data_unrecognised}, {"too deep", too_deep, messages::data_unrecognised},
      {"trailing white space", "{\"a\":1} \t\r\n", ""},       {"127 levels", deep_ok, ""},
  };
  for (const auto& c : cases) {
    auto [i, r] = open_pair();
    ASSERT_TRUE(i && r);
    ASSERT_TRUE(send_text(*i, c.text));
    EXPECT_EQ(message_of(receive_value(*r)), c.message) << c.name;
  }
}

// Frames that do not fit the session: a cut transport frame, a replayed one,
// and a frame of fewer than 16 bytes.
TEST(WireSession, DamagedTransportFrames) {
  {
    auto [i, r] = open_pair();
    const std::uint8_t cut[] = {0x00, 0x40, 1, 2, 3};
    ::send(i->socket(), cut, sizeof cut, MSG_NOSIGNAL);
    i->take_socket().close();
    EXPECT_EQ(message_of(receive_value(*r)), messages::frame_broken);
  }
  {
    auto [i, r] = open_pair();
    Bytes short_body(15, 3);
    ASSERT_TRUE(write_frame(i->socket(), short_body, Clock::now() + 1s));
    EXPECT_EQ(message_of(receive_value(*r)), messages::not_authentic);
  }
  {
    auto [i, r] = open_pair();
    ASSERT_TRUE(send_value(*i, Value{{"a", 1}}));
    i->transport().sending().set_counter(0);  // the same nonce again: a replay
    ASSERT_TRUE(send_value(*i, Value{{"a", 1}}));
    EXPECT_TRUE(receive_value(*r));
    EXPECT_EQ(message_of(receive_value(*r)), messages::not_authentic);
  }
}

// Sends refused before a byte moves: too large, not writable as JSON, past
// the session's deadline.
TEST(WireSession, SendsRefusedBeforeAnyFrame) {
  auto [i, r] = open_pair();
  ASSERT_TRUE(i && r);
  const Value too_large = std::string(max_message - 1, 'z');
  EXPECT_EQ(send_value(*i, too_large).error().message, messages::message_too_large);
  EXPECT_EQ(send_value(*i, Value(std::nan(""))).error().message, messages::data_invalid);
  EXPECT_EQ(send_value(*i, Value{{"t", std::string("\xC3\x28")}}).error().message, messages::data_invalid);
  WireSession late(i->take_socket(), std::move(i->transport()), Clock::now() - 1ms);
  EXPECT_EQ(send_value(late, Value{{"a", 1}}).error().message, messages::too_late);
  std::uint8_t any = 0;
  EXPECT_EQ(::recv(r->socket(), &any, 1, MSG_DONTWAIT), -1) << "nothing reached the other end";
  WireSession late_reader(r->take_socket(), std::move(r->transport()), Clock::now() - 1ms);
  EXPECT_EQ(message_of(receive_value(late_reader)), messages::too_late);
}

// The deadline refuses only a time strictly after it.
TEST(WireSession, DeadlineCheckAtTheBoundary) {
  const auto deadline = Clock::now();
  EXPECT_TRUE(check_deadline(deadline, deadline));
  EXPECT_TRUE(check_deadline(deadline, deadline - 1ns));
  EXPECT_EQ(check_deadline(deadline, deadline + 1ns).error().message, messages::too_late);
}

// The use's own time-outs replace the 2 s, in whole seconds.
TEST(WireSession, SetTimeoutsInSeconds) {
  auto [a, b] = test::tcp_pair();
  ASSERT_TRUE(set_timeouts(a.get(), 40));
  timeval tv{};
  socklen_t length = sizeof tv;
  ::getsockopt(a.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, &length);
  EXPECT_EQ(tv.tv_sec, 40);
  EXPECT_EQ(set_timeouts(-1, 5).error().message, messages::tunnel_start);
}

}  // namespace
}  // namespace network::wire
