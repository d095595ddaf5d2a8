#pragma once
// The local title link: the current song's title to the mixer app on this
// computer as "/divadi/song", again about once a second while it stays, and
// the display fields beside it once the mixer app has acknowledged with
// the display protocol this program speaks. A missing acknowledgement
// never stops the title; it only decides what the status says.
//
//   off/test_disabled --enabled, port--> no_song --title--> waiting
//   waiting --ack of this title, protocol 5--> connected (linked)
//   connected --4 s without ack--> waiting (unlinked)
//   any --ack of another protocol--> error for that step, unlinked
//
// Thread rule: the title thread alone owns a link and its socket.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "output/routes/udp_socket.hpp"

namespace output::local_song {

using Clock = std::chrono::steady_clock;

inline constexpr std::string_view ack_protocol = "divadi-local-song-1";
inline constexpr std::uint64_t display_protocol = 5;
inline constexpr std::size_t max_title_chars = 80;
inline constexpr std::size_t ack_buffer_bytes = 16'385;
inline constexpr std::size_t max_acks_per_step = 16;
inline constexpr std::size_t max_title_datagram_bytes = 16'384;
inline constexpr auto ack_lifetime = std::chrono::seconds(4);
inline constexpr auto repeat_after = std::chrono::seconds(1);

struct LocalSongLink {
  explicit LocalSongLink(std::uint16_t link_port) : port(link_port) {}

  std::optional<std::string> last_payload;  // [title, display] last sent
  Clock::time_point sent_at;
  std::optional<std::string> acknowledged_title;
  Clock::time_point acknowledged_at;
  std::optional<UdpSocket> socket;
  std::uint16_t port;   // 0: the link is off
  bool linked = false;  // the datagram carries the display text
};

// One step. The status object {"connected", "enabled", "error", "state"}
// ("error" only in the states "error", "connected" and "waiting"); every
// problem is reported there.
[[nodiscard]] core::json::Value update_link(LocalSongLink& link, bool enabled, const std::optional<std::string>& title,
                                            const core::json::Value& display, Clock::time_point now);

}  // namespace output::local_song
