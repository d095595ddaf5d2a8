#pragma once
// `Open`: the first message of a band device's tunnel to a bridge, what it
// asks the bridge to connect to. Exactly "version" (0 to 255), "target"
// (text), "device" (text), "mirl" (bool), each once (or the array of the
// four); what the bridge admits is the responder's check.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace network::gateway {

struct Open {
  std::uint8_t version = 1;
  std::string target;
  std::string device;
  bool mirl = false;
};
[[nodiscard]] std::optional<Open> parse_open(std::string_view text);
// Compact, in the declared order; the device id hyphenated lower case.
[[nodiscard]] std::string open_text(const Open& open);

}  // namespace network::gateway
