#pragma once
// Where the peer service listens and discovers: the fixed addresses, or in
// headless test runs the two switches that move the session listener
// (`DIVADI_PEER_TEST_BIND`) and turn LAN discovery off
// (`DIVADI_PEER_TEST_DISCOVERY` = "0"). Outside headless mode
// (`DIVADI_SHOW_HEADLESS` exactly "1") the switches count for nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "peer/band_state.hpp"
#include "peer/discovery/messages.hpp"
#include "peer/service.hpp"

namespace peer {

struct ServiceAddresses {
  SocketAddress listen = default_listen_address;
  std::optional<DiscoverySettings> discovery = default_discovery;
};

// A variable's value, none when it is not set; the process environment by
// default.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;
[[nodiscard]] std::optional<std::string> process_environment(std::string_view name);

// "Testadres ongeldig" for a headless test bind value that is not four
// decimal octets, a colon and a decimal port, with nothing around them.
[[nodiscard]] core::Result<ServiceAddresses> service_addresses(const Environment& environment = process_environment);

}  // namespace peer
