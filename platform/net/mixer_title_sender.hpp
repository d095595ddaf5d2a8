#pragma once
// The native sender of the mixer-app title link: each datagram leaves from a
// fresh UDP socket bound to 127.0.0.1 (any free port) for 127.0.0.1, and the
// socket is closed again; nothing is read back, so a mixer app that does not
// run goes unnoticed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/live/title_sender.hpp"

namespace platform {

inline constexpr std::uint16_t mixer_title_port = 17767;

class MixerTitleSender : public core::live::TitleSender {
 public:
  // Tests give a port of their own on loopback.
  explicit MixerTitleSender(std::uint16_t port = mixer_title_port) : port_(port) {}

  // The system's error text when the socket cannot be opened or bound,
  // "Lokale Mixlane-koppeling kon niet versturen" when the send fails.
  [[nodiscard]] std::optional<std::string> send(std::string_view datagram) override;

 private:
  std::uint16_t port_;
};

}  // namespace platform
