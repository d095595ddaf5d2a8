/*
 * Builds the addresses the peer service starts with: the defaults first, then whatever the
 * environment may override once the headless check has passed. The lookup comes in as a function,
 * so a caller can supply its own variables.
 */
#include "peer/start/test_switches.hpp"

#include <cstdlib>

#include "core/text/utf8.hpp"

namespace peer {
namespace {

// A value that is not valid UTF-8 counts as not set.
std::optional<std::string> read(const Environment& environment, std::string_view name) {
  auto value = environment(name);
  if (value && !core::text::utf8::is_valid(*value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> process_environment(std::string_view name) {
  // `getenv` needs a terminated string, which a `string_view` does not promise, hence the copy.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

core::Result<ServiceAddresses> service_addresses(const Environment& environment) {
  ServiceAddresses addresses;
  // An unset or badly encoded variable reads as none, which never equals "1", so the defaults
  // stand.
  if (read(environment, "DIVADI_SHOW_HEADLESS") != "1") return addresses;
  if (const auto bind = read(environment, "DIVADI_PEER_TEST_BIND")) {
    const auto parsed = parse_seed(*bind);
    if (!parsed) return core::fail(std::string(messages::test_address_invalid));
    addresses.listen = *parsed;
  }
  if (read(environment, "DIVADI_PEER_TEST_DISCOVERY") == "0") addresses.discovery.reset();
  return addresses;
}

}  // namespace peer
