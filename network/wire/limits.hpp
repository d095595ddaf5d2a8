#pragma once
// Sizes and times of the channel that both ends rely on.

#include <chrono>
#include <cstddef>

namespace network::wire {

// The 2-byte length field bounds every frame body.
inline constexpr std::size_t max_frame_body = 65'535;
// Handshake messages are 48 bytes; a longer announced frame is foreign and is
// refused before its body is read.
inline constexpr std::size_t max_handshake_frame = 1'024;
// Data bytes per piece of a wire message; with the flag byte and the tag a
// frame body stays at 60,017 bytes.
inline constexpr std::size_t piece_data = 60'000;
inline constexpr std::size_t max_message = 7'340'032;  // 7 MiB of JSON text
inline constexpr std::size_t tag_bytes = 16;

// Every frame of an open session must begin within this time of the
// handshake's end.
inline constexpr std::chrono::seconds session_lifetime{15};
// The time-out of each frame read or write until a use sets its own.
inline constexpr std::chrono::seconds default_frame_timeout{2};
// The whole handshake, both messages, must be done within this time, so a
// peer without the key cannot hold a session slot by trickling bytes.
inline constexpr std::chrono::seconds handshake_time_limit{3};

}  // namespace network::wire
