#pragma once
// Frames on a socket: a 2-byte big-endian length (1 to 65,535), then the
// body. Every read and write of a frame runs against one deadline for the
// whole frame (frame_time.hpp), so a peer that trickles bytes cannot stretch
// a frame past it.
//
// Thread rule: any thread, one frame at a time per direction of a socket.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "core/result.hpp"
#include "network/wire/frame_time.hpp"
#include "network/wire/transport.hpp"

namespace network::wire {

enum class Io { done, closed, failed };

// Reads exactly `out.size()` bytes. `closed` for an end of stream before
// them, `failed` for a socket error or the deadline.
[[nodiscard]] Io read_exact(int socket, std::span<std::uint8_t> out, Deadline deadline);
// The same for as many bytes as the parts hold (at most four), filled in
// turn with as few reads as the socket allows.
[[nodiscard]] Io read_all(int socket, std::initializer_list<std::span<std::uint8_t>> parts, FrameTime& time);
// Reads what has come, at least 1 byte: its count, 0 at the end of stream,
// none for a socket error or the deadline.
[[nodiscard]] std::optional<std::size_t> read_some(int socket, std::span<std::uint8_t> out, Deadline deadline);
// Writes all the joined bytes (at most four parts) in one gathered write
// where the socket takes them; partial writes are continued.
[[nodiscard]] bool write_all(int socket, std::initializer_list<ByteView> bytes, Deadline deadline);
[[nodiscard]] bool write_all(int socket, std::initializer_list<ByteView> bytes, FrameTime& time);

// One frame. Reading: "Netwerkverbinding onderbroken" when the length does
// not come whole, "Leeg netwerkframe" for a length of 0, `too_long` for a
// length above `max_body` (before its body is read), "Netwerkframe
// onderbroken" when the body does not come whole. Writing: "Netwerkframe te
// groot" above 65,535 bytes, "Netwerkverbinding onderbroken" when the socket
// does not take it; the length and the body go in one gathered write.
[[nodiscard]] core::Result<Bytes> read_frame(int socket, Deadline deadline, std::size_t max_body,
                                             std::string_view too_long);
// The same into `body`, whose memory is kept from frame to frame.
[[nodiscard]] core::Result<void> read_frame_into(int socket, Deadline deadline, std::size_t max_body,
                                                 std::string_view too_long, Bytes& body);
// The two halves of a frame read, for a body that goes straight into the
// memory its reader holds for it: the length (with the errors of the
// length), then exactly that many bytes into the parts in turn (with the
// error of the body). Both halves take the same frame time.
[[nodiscard]] core::Result<std::size_t> read_frame_length(int socket, FrameTime& time, std::size_t max_body,
                                                          std::string_view too_long);
[[nodiscard]] core::Result<void> read_frame_body(int socket, std::initializer_list<std::span<std::uint8_t>> parts,
                                                 FrameTime& time);
[[nodiscard]] core::Result<void> write_frame(int socket, ByteView body, Deadline deadline);
[[nodiscard]] core::Result<void> write_frame(int socket, ByteView body, FrameTime time);

// The frame forms whose time is the socket's own receive or send time-out
// (none when it has none).
[[nodiscard]] core::Result<Bytes> read_frame(int socket);
[[nodiscard]] core::Result<void> write_frame(int socket, ByteView body);

// Sets the receive, then the send time-out of a socket.
[[nodiscard]] bool set_socket_timeouts(int socket, std::chrono::milliseconds timeout);

}  // namespace network::wire
