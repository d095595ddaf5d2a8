// Frames as a peer sends them on a socket: a 2-byte big-endian length, then
// the body. The bytes go through a socket pair to the frame reader, whose
// frames and final refusal must be what the bytes say.

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "fuzz/fuzz_support.hpp"
#include "network/wire/frame_io.hpp"
#include "network/wire/messages.hpp"

namespace {

// Small enough that the longest length a header can give is refused.
constexpr std::size_t max_body = 300;
constexpr std::string_view too_long = "too long";
// What one socket pair buffers without a reader.
constexpr std::size_t max_input = 64 * 1024;

struct Pair {
  int fds[2] = {-1, -1};
  Pair() { fuzz::require(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0, "a socket pair opens"); }
  ~Pair() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
};

std::size_t length_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) << 8 |
         static_cast<unsigned char>(bytes[at + 1]);
}

// The refusal that ends reading `bytes` from `at`, or none while a whole
// frame stands there.
std::string_view refusal_at(std::string_view bytes, std::size_t at) {
  const std::size_t left = bytes.size() - at;
  if (left < 2) return network::wire::messages::connection_broken;
  const std::size_t length = length_at(bytes, at);
  if (length == 0) return network::wire::messages::empty_frame;
  if (length > max_body) return too_long;
  if (left - 2 < length) return network::wire::messages::frame_broken;
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::text_of(data, std::min(size, max_input));
  Pair pair;
  fuzz::require(::send(pair.fds[0], bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()),
                "the socket pair takes the input");
  ::shutdown(pair.fds[0], SHUT_WR);
  const auto deadline = network::wire::Clock::now() + std::chrono::seconds(5);
  for (std::size_t at = 0;;) {
    const auto frame = network::wire::read_frame(pair.fds[1], deadline, max_body, too_long);
    const std::string_view expected = refusal_at(bytes, at);
    if (!frame) {
      fuzz::require(frame.error().message == expected, "the refusal is the one the bytes call for");
      return 0;
    }
    fuzz::require(expected.empty(), "a frame is read only where a whole one stands");
    const std::string_view body(reinterpret_cast<const char*>(frame->data()), frame->size());
    fuzz::require(body == bytes.substr(at + 2, body.size()) && body.size() == length_at(bytes, at),
                  "the frame holds the bytes its length names");
    at += 2 + body.size();
  }
}
