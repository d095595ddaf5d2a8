#pragma once
// Frames on a socket: a 2-byte big-endian length (1 to 65,535), then the
// body. Every read and write of a frame runs against one absolute deadline,
// polling with the time that remains, so a peer that trickles bytes cannot
// stretch a frame past it.
//
// Thread rule: any thread, one frame at a time per direction of a socket.

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "core/result.hpp"
#include "network/wire/transport.hpp"

namespace network::wire {

using Clock = std::chrono::steady_clock;
// The moment by which a frame must have moved; none waits without end.
using Deadline = std::optional<Clock::time_point>;

enum class Io { done, closed, failed };

// Reads exactly `out.size()` bytes. `closed` for an end of stream before
// them, `failed` for a socket error or the deadline.
[[nodiscard]] Io read_exact(int socket, std::span<std::uint8_t> out, Deadline deadline);
// Reads what has come, at least 1 byte: its count, 0 at the end of stream,
// none for a socket error or the deadline.
[[nodiscard]] std::optional<std::size_t> read_some(int socket, std::span<std::uint8_t> out, Deadline deadline);
// Writes all the joined bytes; partial writes are continued.
[[nodiscard]] bool write_all(int socket, std::initializer_list<ByteView> bytes, Deadline deadline);

// One frame. Reading: "Netwerkverbinding onderbroken" when the length does
// not come whole, "Leeg netwerkframe" for a length of 0, `too_long` for a
// length above `max_body` (before its body is read), "Netwerkframe
// onderbroken" when the body does not come whole. Writing: "Netwerkframe te
// groot" above 65,535 bytes, "Netwerkverbinding onderbroken" when the socket
// does not take it.
[[nodiscard]] core::Result<Bytes> read_frame(int socket, Deadline deadline, std::size_t max_body,
                                             std::string_view too_long);
// The same into `body`, whose memory is kept from frame to frame.
[[nodiscard]] core::Result<void> read_frame_into(int socket, Deadline deadline, std::size_t max_body,
                                                 std::string_view too_long, Bytes& body);
[[nodiscard]] core::Result<void> write_frame(int socket, ByteView body, Deadline deadline);

// The frame forms whose deadline is the socket's own receive or send
// time-out from now (none when it has none).
[[nodiscard]] core::Result<Bytes> read_frame(int socket);
[[nodiscard]] core::Result<void> write_frame(int socket, ByteView body);

// Now plus the socket's receive (SO_RCVTIMEO) or send (SO_SNDTIMEO) time-out.
[[nodiscard]] Deadline receive_deadline(int socket);
[[nodiscard]] Deadline send_deadline(int socket);

// Sets the receive, then the send time-out of a socket.
[[nodiscard]] bool set_socket_timeouts(int socket, std::chrono::milliseconds timeout);

}  // namespace network::wire
