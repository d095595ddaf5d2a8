#include "network/wire/read_ahead.hpp"

#include <thread>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "network/tests/loopback.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"

namespace network::wire {
namespace {

using namespace std::chrono_literals;

// Frames of the sizes around the kept room and the largest, back to back.
std::vector<Bytes> frame_bodies() {
  std::vector<Bytes> bodies;
  for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{100}, std::size_t{4093}, std::size_t{4094},
                           std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, max_frame_body, std::size_t{3}}) {
    Bytes body(size);
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<std::uint8_t>(i * 7 + size);
    bodies.push_back(std::move(body));
  }
  return bodies;
}

Bytes stream_of(const std::vector<Bytes>& bodies) {
  Bytes stream;
  for (const Bytes& body : bodies) {
    stream.push_back(static_cast<std::uint8_t>(body.size() >> 8));
    stream.push_back(static_cast<std::uint8_t>(body.size()));
    stream.insert(stream.end(), body.begin(), body.end());
  }
  return stream;
}

// Whether the bytes come all at once, in pieces that cut frames and lengths
// anywhere, or byte by byte, every frame is read whole and in turn, and the
// stream's end is then the end of the connection.
TEST(WireReadAhead, EveryFrameWholeHoweverTheBytesCome) {
  const auto bodies = frame_bodies();
  const Bytes stream = stream_of(bodies);
  for (std::size_t piece : {stream.size(), std::size_t{4099}, std::size_t{997}, std::size_t{1}}) {
    SCOPED_TRACE(piece);
    auto [writer, reader] = test::tcp_pair();
    std::thread write([&, fd = writer.get()] {
      for (std::size_t at = 0; at < stream.size(); at += piece)
        ASSERT_TRUE(write_all(fd, {ByteView(stream).subspan(at, std::min(piece, stream.size() - at))},
                              Clock::now() + 10s));
      ::shutdown(fd, SHUT_WR);
    });
    FrameReader frames;
    Bytes body;
    for (const Bytes& expected : bodies) {
      ASSERT_TRUE(
          frames.read_frame_into(reader.get(), Clock::now() + 10s, max_frame_body, messages::frame_too_large, body));
      EXPECT_EQ(body, expected);
    }
    const auto end = frames.read_frame_into(reader.get(), Clock::now() + 10s, max_frame_body,
                                            messages::frame_too_large, body);
    write.join();
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error().message, messages::connection_broken);
  }
}

// A body split over the parts it is read into, with the next frame's bytes
// already kept.
TEST(WireReadAhead, BodyIntoPartsInTurn) {
  auto [writer, reader] = test::tcp_pair();
  const Bytes stream = stream_of({{1, 2, 3, 4, 5, 6}, {9}});
  ASSERT_TRUE(write_all(writer.get(), {stream}, Clock::now() + 2s));
  FrameReader frames;
  FrameTime time(Clock::now() + 2s);
  const auto length = frames.read_length(reader.get(), time, max_frame_body, messages::frame_too_large);
  ASSERT_TRUE(length);
  ASSERT_EQ(*length, 6u);
  std::array<std::uint8_t, 1> flag{};
  std::array<std::uint8_t, 3> data{};
  std::array<std::uint8_t, 2> tag{};
  ASSERT_TRUE(frames.read_body(reader.get(), {flag, data, tag}, time));
  EXPECT_EQ(flag[0], 1);
  EXPECT_EQ(data, (std::array<std::uint8_t, 3>{2, 3, 4}));
  EXPECT_EQ(tag, (std::array<std::uint8_t, 2>{5, 6}));
  Bytes next;
  ASSERT_TRUE(frames.read_frame_into(reader.get(), Clock::now() + 2s, max_frame_body, messages::frame_too_large, next));
  EXPECT_EQ(next, Bytes{9});
}

}  // namespace
}  // namespace network::wire
