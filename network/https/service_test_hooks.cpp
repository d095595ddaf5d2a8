/*
 * Reads the test variables from the environment and turns an address text into a socket address.
 * Both look-ups share one helper, which checks the headless switch before it touches the variable.
 * The host comparison is separate: callers use it to decide whether the hooks apply.
 */
#include "network/https/service_test_hooks.hpp"

#include <arpa/inet.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "core/maker_origin.hpp"
#include "core/text/ipv4.hpp"
#include "core/text/ascii.hpp"

namespace network::https {
namespace {

bool headless() {
  const char* value = std::getenv("DIVADI_SHOW_HEADLESS");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// A variable set to nothing counts as absent, like one not set.
std::optional<std::string> test_variable(const char* name) {
  if (!headless()) return std::nullopt;
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<sockaddr_in> parse_ipv4_address(std::string_view text) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto address = core::text::parse_ipv4_text(text.substr(0, colon));
  const auto port_text = text.substr(colon + 1);
  unsigned port = 0;
  const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (!address || port_text.empty() || error != std::errc() || end != port_text.data() + port_text.size() ||
      port == 0 || port > 65535)
    return std::nullopt;
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(static_cast<std::uint16_t>(port));
  std::memcpy(&result.sin_addr, address->data(), 4);
  return result;
}

std::optional<sockaddr_in> service_test_address() {
  const auto text = test_variable("DIVADI_SERVICE_TEST_ADDRESS");
  if (!text) return std::nullopt;
  return parse_ipv4_address(*text);
}

std::optional<std::string> service_test_ca() { return test_variable("DIVADI_SERVICE_TEST_CA"); }

bool is_service_host(std::string_view host) {
  // Only one dot is dropped, so a name ending in two does not match.
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  return core::text::ascii::equal_ignoring_case(host, core::maker_host);
}

}  // namespace network::https
