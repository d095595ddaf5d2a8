#pragma once
// Where the mixer-app title datagram leaves the process. Core builds the
// datagram and keeps the title-link memory; the application gives the
// native sender (one UDP datagram to the mixer app on this computer), and
// builds without sockets give none.

#include <optional>
#include <string>
#include <string_view>

namespace core::live {

class TitleSender {
 public:
  virtual ~TitleSender() = default;

  // Sends one datagram. Nothing when it went out, else the warning for the
  // user: the system's text when no socket could be opened,
  // "Lokale Mixlane-koppeling kon niet versturen" when the send failed.
  [[nodiscard]] virtual std::optional<std::string> send(std::string_view datagram) = 0;
};

}  // namespace core::live
