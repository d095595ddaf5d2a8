#include "network/wire/frame_io.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "network/tests/loopback.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"

namespace network::wire {
namespace {

using namespace std::chrono_literals;

void send_raw(int socket, const Bytes& bytes) {
  ASSERT_EQ(::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

struct Broken {
  const char* name;
  Bytes sent;  // then the writer closes
  std::string_view message;
};

// What the reader says for each way a frame can end early or be wrong.
TEST(WireFrames, ReadFailuresByWhereTheStreamEnds) {
  const Broken cases[] = {
      {"nothing", {}, messages::connection_broken},
      {"half a length", {0x00}, messages::connection_broken},
      {"zero length", {0x00, 0x00}, messages::empty_frame},
      {"length only", {0x00, 0x05}, messages::frame_broken},
      {"short body", {0x00, 0x05, 1, 2, 3, 4}, messages::frame_broken},
  };
  for (const auto& c : cases) {
    auto [writer, reader] = test::tcp_pair();
    send_raw(writer.get(), c.sent);
    writer.close();
    auto frame = read_frame(reader.get(), Clock::now() + 2s, max_frame_body, messages::frame_too_large);
    ASSERT_FALSE(frame) << c.name;
    EXPECT_EQ(frame.error().message, c.message) << c.name;
  }
}

// Frames go through whole at both ends of the size range.
TEST(WireFrames, CarriesOneToMaximumBytes) {
  for (std::size_t size : {std::size_t{1}, std::size_t{48}, max_frame_body}) {
    auto [writer, reader] = test::tcp_pair();
    Bytes body(size);
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<std::uint8_t>(i * 7);
    std::thread write([&, fd = writer.get()] { EXPECT_TRUE(write_frame(fd, body, Clock::now() + 2s)); });
    auto frame = read_frame(reader.get(), Clock::now() + 2s, max_frame_body, messages::frame_too_large);
    write.join();
    ASSERT_TRUE(frame) << size;
    EXPECT_EQ(*frame, body);
  }
}

// A body above the length field is never written; an announced length above
// the reader's limit is refused before any body byte is taken.
TEST(WireFrames, LimitsOnBothSides) {
  auto [writer, reader] = test::tcp_pair();
  EXPECT_EQ(write_frame(writer.get(), Bytes(max_frame_body + 1), Clock::now() + 1s).error().message,
            messages::frame_too_large);
  send_raw(writer.get(), {0x04, 0x01, 0xAA});
  auto frame = read_frame(reader.get(), Clock::now() + 1s, max_handshake_frame, messages::key_mismatch);
  EXPECT_EQ(frame.error().message, messages::key_mismatch);
  std::uint8_t left = 0;
  EXPECT_EQ(::recv(reader.get(), &left, 1, MSG_DONTWAIT), 1) << "the body byte stays unread";
  EXPECT_EQ(left, 0xAA);
}

struct Timed {
  core::Result<Bytes> frame;
  Clock::duration took;
};

// `read` on a connection whose peer stays silent or, trickling, announces
// 100 bytes and then sends one every 100 ms; its outcome and how long it took.
template <class Read>
Timed against_peer(bool trickle, Read read) {
  auto [writer, reader] = test::tcp_pair();
  std::atomic<bool> stop{false};
  std::thread peer([&, fd = writer.get()] {
    if (!trickle) return;
    const std::uint8_t header[] = {0x00, 0x64};
    ::send(fd, header, 2, MSG_NOSIGNAL);
    for (int i = 0; i < 100 && !stop; ++i) {
      std::this_thread::sleep_for(100ms);
      const std::uint8_t byte = 1;
      ::send(fd, &byte, 1, MSG_NOSIGNAL);
    }
  });
  const auto start = Clock::now();
  auto frame = read(reader.get());
  const auto took = Clock::now() - start;
  stop = true;
  peer.join();
  return {std::move(frame), took};
}

struct Slow {
  const char* name;
  bool trickle;
  std::string_view message;
};
const Slow slow_peers[] = {{"silent", false, messages::connection_broken}, {"trickle", true, messages::frame_broken}};

// A peer that sends a frame one byte at a time cannot stretch it past the
// frame's deadline, however often a byte comes; nor can a silent peer.
TEST(WireFrames, DeadlineHoldsAgainstSlowAndTricklingPeers) {
  for (const auto& c : slow_peers) {
    auto [frame, took] = against_peer(c.trickle, [](int reader) {
      return read_frame(reader, Clock::now() + 600ms, max_frame_body, messages::frame_too_large);
    });
    ASSERT_FALSE(frame) << c.name;
    EXPECT_EQ(frame.error().message, c.message) << c.name;
    EXPECT_GE(took, 590ms) << c.name;
    EXPECT_LT(took, 2s) << c.name;
  }
}

// The socket-time-out forms take their deadline from the socket, 1 s here,
// counted from the frame's start: neither silence nor a trickle, which the
// form first waits out inside the socket's own read, stretches it.
TEST(WireFrames, SocketTimeoutBecomesTheFrameDeadline) {
  for (const auto& c : slow_peers) {
    auto [frame, took] = against_peer(c.trickle, [](int reader) {
      EXPECT_TRUE(set_socket_timeouts(reader, 1s));
      timeval tv{};
      socklen_t length = sizeof tv;
      ::getsockopt(reader, SOL_SOCKET, SO_SNDTIMEO, &tv, &length);
      EXPECT_EQ(tv.tv_sec, 1);
      return read_frame(reader);
    });
    ASSERT_FALSE(frame) << c.name;
    EXPECT_EQ(frame.error().message, c.message) << c.name;
    EXPECT_GE(took, 990ms) << c.name;
    EXPECT_LT(took, 2s) << c.name;
  }
}

// A scattered read fills its parts in turn, across the places where the
// bytes happen to arrive apart.
TEST(WireFrames, ScatteredReadFillsThePartsInTurn) {
  auto [writer, reader] = test::tcp_pair();
  Bytes sent(1'000);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 13);
  std::thread peer([&, fd = writer.get()] {
    for (std::size_t at = 0; at < sent.size(); at += 7)
      ::send(fd, sent.data() + at, std::min<std::size_t>(7, sent.size() - at), MSG_NOSIGNAL);
  });
  Bytes first(1), second(983), third(16);
  FrameTime time(Clock::now() + 5s);
  EXPECT_EQ(read_all(reader.get(), {first, second, third}, time), Io::done);
  peer.join();
  Bytes joined = first;
  joined.insert(joined.end(), second.begin(), second.end());
  joined.insert(joined.end(), third.begin(), third.end());
  EXPECT_EQ(joined, sent);
}

}  // namespace
}  // namespace network::wire
