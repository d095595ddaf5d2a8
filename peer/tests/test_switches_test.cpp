/*
 * Runs a table of made-up environment variables through `service_addresses` and checks the listen
 * address, the discovery addresses or the error text that comes back. `with` turns a row's map
 * into the lookup function, so a row needs no change to the process's real environment. The loop
 * then takes one of two paths: a row without a listen address expects a failure, the others expect
 * a result whose parts are compared.
 */
#include "peer/start/test_switches.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace peer {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

// A name missing from the map gives nothing rather than an empty text, so unset and empty stay
// distinct for the code under test.
core::Result<ServiceAddresses> with(const Variables& variables) {
  return service_addresses([&](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  });
}

const SocketAddress moved{{127, 0, 0, 5}, 18000};

// The switches count only in headless mode, exactly "1"; a bind value must
// be a whole IPv4 socket address, and only "0" switches discovery off.
TEST(TestSwitches, Table) {
  struct Case {
    const char* what;
    Variables variables;
    std::optional<SocketAddress> listen;  // none: "Testadres ongeldig"
    // Not compared in rows that expect a failure, as the loop leaves them before that check.
    bool discovery;
  } cases[] = {
      {"nothing set", {}, default_listen_address, true},
      {"bind without headless", {{"DIVADI_PEER_TEST_BIND", "127.0.0.5:18000"}}, default_listen_address, true},
      {"headless \"true\"",
       {{"DIVADI_SHOW_HEADLESS", "true"}, {"DIVADI_PEER_TEST_BIND", "127.0.0.5:18000"}},
       default_listen_address,
       true},
      {"headless \"1 \"",
       {{"DIVADI_SHOW_HEADLESS", "1 "}, {"DIVADI_PEER_TEST_BIND", "127.0.0.5:18000"}},
       default_listen_address,
       true},
      {"headless bind", {{"DIVADI_SHOW_HEADLESS", "1"}, {"DIVADI_PEER_TEST_BIND", "127.0.0.5:18000"}}, moved, true},
      {"host name", {{"DIVADI_SHOW_HEADLESS", "1"}, {"DIVADI_PEER_TEST_BIND", "localhost:18000"}}, std::nullopt, true},
      {"no port", {{"DIVADI_SHOW_HEADLESS", "1"}, {"DIVADI_PEER_TEST_BIND", "127.0.0.5"}}, std::nullopt, true},
      {"port too big",
       {{"DIVADI_SHOW_HEADLESS", "1"}, {"DIVADI_PEER_TEST_BIND", "127.0.0.5:65536"}},
       std::nullopt,
       true},
      {"trailing space",
       {{"DIVADI_SHOW_HEADLESS", "1"}, {"DIVADI_PEER_TEST_BIND", "127.0.0.5:18000 "}},
       std::nullopt,
       true},
      {"discovery off",
       {{"DIVADI_SHOW_HEADLESS", "1"}, {"DIVADI_PEER_TEST_DISCOVERY", "0"}},
       default_listen_address,
       false},
      {"discovery \"00\"",
       {{"DIVADI_SHOW_HEADLESS", "1"}, {"DIVADI_PEER_TEST_DISCOVERY", "00"}},
       default_listen_address,
       true},
      {"discovery \"false\"",
       {{"DIVADI_SHOW_HEADLESS", "1"}, {"DIVADI_PEER_TEST_DISCOVERY", "false"}},
       default_listen_address,
       true},
      {"discovery off without headless", {{"DIVADI_PEER_TEST_DISCOVERY", "0"}}, default_listen_address, true},
      {"headless not UTF-8",
       {{"DIVADI_SHOW_HEADLESS", "1\xff"}, {"DIVADI_PEER_TEST_DISCOVERY", "0"}},
       default_listen_address,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto addresses = with(c.variables);
    if (!c.listen) {
      ASSERT_FALSE(addresses.ok());
      EXPECT_EQ(addresses.error().message, "Testadres ongeldig");
      continue;
    }
    // Asserted, not merely expected: the lines below reach into the result, which a failure does
    // not have.
    ASSERT_TRUE(addresses.ok());
    EXPECT_EQ(addresses->listen, *c.listen);
    EXPECT_EQ(addresses->discovery.has_value(), c.discovery);
    // The port stays 17769 even in the row that moves the listen address to port 18000, so the
    // bind switch leaves discovery alone.
    if (addresses->discovery) {
      EXPECT_EQ(addresses->discovery->bind, (SocketAddress{{0, 0, 0, 0}, 17769}));
      EXPECT_EQ(addresses->discovery->broadcast, (SocketAddress{{255, 255, 255, 255}, 17769}));
    }
  }
}

}  // namespace
}  // namespace peer
