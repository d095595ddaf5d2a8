#pragma once
// The two test variables that let tests put a loopback stand-in in place of
// the web service. They are read (on every call, never cached) only when
// DIVADI_SHOW_HEADLESS is exactly "1"; otherwise both are absent:
// - DIVADI_SERVICE_TEST_ADDRESS=<IPv4>:<port>: dialled in place of the web
//   service host, by the HTTPS client for direct requests and by the
//   gateway's direct tunnels; names and certificate checks are unchanged;
// - DIVADI_SERVICE_TEST_CA=<PEM file>: then the only trust root for the web
//   service host.
// A malformed address counts as absent.

#include <netinet/in.h>

#include <optional>
#include <string>
#include <string_view>

namespace network::https {

[[nodiscard]] std::optional<sockaddr_in> service_test_address();
[[nodiscard]] std::optional<std::string> service_test_ca();

// "a.b.c.d:port" with a port from 1 to 65,535; none otherwise.
[[nodiscard]] std::optional<sockaddr_in> parse_ipv4_address(std::string_view text);

// Whether `host` is the web service host (ASCII case ignored, one trailing
// dot allowed).
[[nodiscard]] bool is_service_host(std::string_view host);

}  // namespace network::https
