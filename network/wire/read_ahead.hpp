#pragma once
// Frames read with the bytes that follow them read ahead: every receive also
// fills a small kept buffer, so a small frame, and the length of the next one,
// come with a single system call, and a large body goes straight into the
// memory its reader gives for it with only the kept bytes copied in front.
// The frames, their errors and their time are those of `read_frame_length`
// and `read_frame_body`.
//
// Thread rule: one reader per receiving direction of a socket, and every
// frame of that direction read through it (bytes it kept are no longer in
// the socket).

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "core/result.hpp"
#include "network/wire/frame_io.hpp"

namespace network::wire {

class FrameReader {
 public:
  // The length of the next frame, with the errors of `read_frame_length`.
  [[nodiscard]] core::Result<std::size_t> read_length(int socket, FrameTime& time, std::size_t max_body,
                                                      std::string_view too_long);
  // Exactly that many bytes into the parts in turn (at most three), with the
  // error of `read_frame_body`.
  [[nodiscard]] core::Result<void> read_body(int socket, std::initializer_list<std::span<std::uint8_t>> parts,
                                             FrameTime& time);
  // A whole frame into `body`, as `read_frame_into` reads it.
  [[nodiscard]] core::Result<void> read_frame_into(int socket, Deadline deadline, std::size_t max_body,
                                                   std::string_view too_long, Bytes& body);

 private:
  // Enough for a small message's frame and the length of the next.
  static constexpr std::size_t kept_room = 4096;

  // Moves kept bytes into `out` as far as they go; how many.
  std::size_t take_kept(std::span<std::uint8_t> out);

  std::array<std::uint8_t, kept_room> kept_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace network::wire
