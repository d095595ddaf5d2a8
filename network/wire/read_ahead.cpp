/*
 * Reads length-prefixed frames with a scattered receive whose last target is the kept buffer, so
 * bytes of later frames may arrive along with the wanted ones. The kept bytes lie between `begin_`
 * and `end_` and are used up before the socket is read again. `read_length` must come before
 * `read_body`, and both draw on the same `FrameTime`, so that the length and the body share one
 * time limit.
 */
#include "network/wire/read_ahead.hpp"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/uio.h>

#include "network/wire/messages.hpp"

namespace network::wire {
namespace {

// Receives until `parts` are full, with the room behind them taking what the
// socket holds beyond; how much landed there.
struct Filled {
  Io io = Io::done;
  std::size_t beyond = 0;
};

Filled receive_into(int socket, std::initializer_list<std::span<std::uint8_t>> parts, std::span<std::uint8_t> room,
                    FrameTime& time) {
  // Room for three parts and, last, the kept buffer; empty parts take no slot.
  std::array<iovec, 4> vectors{};
  std::size_t count = 0;
  std::size_t needed = 0;
  for (auto part : parts)
    if (!part.empty()) {
      vectors[count++] = {part.data(), part.size()};
      needed += part.size();
    }
  assert(count < vectors.size());
  vectors[count++] = {room.data(), room.size()};
  std::size_t first = 0;
  while (needed > 0) {
    msghdr message{};
    message.msg_iov = vectors.data() + first;
    message.msg_iovlen = count - first;
    // Either the receive itself waits, or it returns at once and `wait_readable` below does the
    // waiting until the deadline.
    const ssize_t n = ::recvmsg(socket, &message, time.wait_in_socket() ? 0 : MSG_DONTWAIT);
    // The other end closed with bytes still missing, so this is a failure even between two frames.
    if (n == 0) return {Io::closed};
    if (n < 0) {
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_readable(socket, time.deadline())) return {Io::failed};
      continue;
    }
    auto moved = static_cast<std::size_t>(n);
    // The parts are filled in order, so any surplus lies at the start of the room. With 117 bytes
    // needed and 119 received, 2 are beyond: perhaps the next frame's length.
    if (moved >= needed) return {Io::done, moved - needed};
    // Skips the filled parts and shortens the one that was cut. For parts of 1, 100 and 16 bytes
    // and 51 received, the second keeps its last 50. Fewer bytes moved than were needed, so the
    // skipping stops before the room.
    needed -= moved;
    while (moved >= vectors[first].iov_len) moved -= vectors[first++].iov_len;
    vectors[first].iov_base = static_cast<std::uint8_t*>(vectors[first].iov_base) + moved;
    vectors[first].iov_len -= moved;
  }
  return {};
}

}  // namespace

std::size_t FrameReader::take_kept(std::span<std::uint8_t> out) {
  const std::size_t n = std::min(out.size(), end_ - begin_);
  if (n > 0) std::memcpy(out.data(), kept_.data() + begin_, n);
  begin_ += n;
  return n;
}

core::Result<std::size_t> FrameReader::read_length(int socket, FrameTime& time, std::size_t max_body,
                                                   std::string_view too_long) {
  std::array<std::uint8_t, 2> header{};
  const std::size_t have = take_kept(header);
  if (have < header.size()) {
    // The header took all that was kept, so the buffer is empty and the receive may write from its
    // start.
    begin_ = end_ = 0;
    const auto filled = receive_into(socket, {std::span(header).subspan(have)}, kept_, time);
    if (filled.io != Io::done) return core::fail(std::string(messages::connection_broken));
    end_ = filled.beyond;
  }
  // Big-endian: the bytes 1 and 2 give 258. Two bytes cannot announce more than 65,535.
  const std::size_t length = std::size_t{header[0]} << 8 | header[1];
  if (length == 0) return core::fail(std::string(messages::empty_frame));
  if (length > max_body) return core::fail(std::string(too_long));
  return length;
}

core::Result<void> FrameReader::read_body(int socket, std::initializer_list<std::span<std::uint8_t>> parts,
                                          FrameTime& time) {
  std::array<std::span<std::uint8_t>, 3> left{};
  assert(parts.size() <= left.size());
  std::size_t count = 0;
  for (auto part : parts) {
    const std::size_t taken = take_kept(part);
    // Keeps just the unfilled remainders; slots of `left` that stay unused are empty spans, which
    // `receive_into` skips.
    if (taken < part.size()) left[count++] = part.subspan(taken);
  }
  if (count == 0) return core::ok();
  // Every kept byte went into the parts before any is still missing.
  begin_ = end_ = 0;
  const auto filled = receive_into(socket, {left[0], left[1], left[2]}, kept_, time);
  if (filled.io != Io::done) return core::fail(std::string(messages::frame_broken));
  end_ = filled.beyond;
  return core::ok();
}

core::Result<void> FrameReader::read_frame_into(int socket, Deadline deadline, std::size_t max_body,
                                                std::string_view too_long, Bytes& body) {
  // Started before the length is read, so the wait for the header counts towards the frame's time.
  // The body is sized only after the length has passed its limit.
  FrameTime time(deadline);
  CORE_TRY(const std::size_t length, read_length(socket, time, max_body, too_long));
  body.resize(length);
  return read_body(socket, {body}, time);
}

}  // namespace network::wire
