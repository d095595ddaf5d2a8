#pragma once
// What the recorder app hears from the title thread: the song's title
// record as "/divadi/recorder" on its title port, and the band's
// sample-source choice on its sample port. Both are state announcements:
// a changed text goes out at once, an unchanged one again once a second
// has passed. Every failure is silent; what was not sent is tried again in
// the next cycle.
//
// Thread rule: the title thread alone owns a sender and its socket.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/text/platform_inputs.hpp"
#include "output/routes/udp_socket.hpp"

namespace output::recorder_song {

using Clock = std::chrono::steady_clock;

inline constexpr std::size_t max_announcement_bytes = 1024;
inline constexpr std::size_t drained_replies = 4;
inline constexpr std::size_t drain_buffer_bytes = 16'384;

struct RecorderTitleSender {
  explicit RecorderTitleSender(std::uint16_t destination) : port(destination) {}

  std::optional<std::string> last_text;  // sent last, successfully
  Clock::time_point sent_at;
  std::optional<UdpSocket> socket;
  std::uint16_t port;  // 0: the destination is off
};

// The OSC message "/divadi/recorder" with the one string argument `text`.
[[nodiscard]] core::Result<std::string> title_datagram(const std::string& text);

// Sends the title record, or closes the sender without one.
void send_title(RecorderTitleSender& sender, const std::optional<core::json::Value>& record, Clock::time_point now);

// Announces the choice with a new id each time (repeats depend on the
// choice alone), or closes the sender without one. Replies waiting on the
// socket are read and dropped, never interpreted.
void send_source(RecorderTitleSender& sender, const std::optional<core::json::Value>& choice, Clock::time_point now,
                 core::text::PlatformInputs& inputs);

}  // namespace output::recorder_song
