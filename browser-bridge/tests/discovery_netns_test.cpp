// Onboarding discovery against python3-zeroconf across a veth pair: the
// peer finds our announcement with its host and TXT entries in order; we
// list the peer's announcement and drop it when the peer withdraws it.

#include <gtest/gtest.h>

#include "browser-bridge/onboarding_discovery/discovery.hpp"
#include "browser-bridge/unix_milliseconds.hpp"
#include "platform/tests/veth_pair.hpp"
#include "platform/tests/waiting.hpp"
#include "platform/tests/zeroconf_peer.hpp"

namespace browser_bridge::onboarding_discovery {
namespace {

constexpr const char* peer_script = R"(
TYPE = '_divadi-onboard._udp.local.'
request = 'b' * 64
own = service(TYPE, 'toestel-' + request[:12], 5353, 'toestel-' + request[:12] + '.local.',
              {'request': request, 'name': 'Joris', 'proof': 'cafe0123', 'expires': sys.argv[2]})
browse_and_serve(TYPE, [own], own, ['name', 'server', 'port', 'txt'])
)";

std::string exchange(const std::string& peer) {
  platform::test::ZeroconfPeer zeroconf("/tmp/divadi-onboard-discovery", peer_script);
  const std::uint64_t expires = unix_milliseconds_now() + 300'000;
  auto handle = start_browse();
  if (!handle) return "start: " + handle.error().message;
  const std::string request = "A" + std::string(63, 'a');
  if (auto advertised = (*handle)->advertise_request(request, "Femkes pc", "0a1b2c3d", expires); !advertised)
    return "advertise: " + advertised.error().message;
  if (!zeroconf.start(peer, std::to_string(expires))) return "python3 could not start";
  const auto wait = std::chrono::seconds(20);
  const std::string expected = R"(resolved {"name": "toestel-Aaaaaaaaaaaa._divadi-onboard._udp.local.", )"
                               R"("server": "toestel-Aaaaaaaaaaaa.local.", "port": 5353, "txt": ["request=)" +
                               request + R"(", "name=Femkes pc", "proof=0a1b2c3d", "expires=)" +
                               std::to_string(expires) + "\"]}";
  // The responder's browse hears its own announcement too.
  const core::json::Value ours = {
      {"expires_at", expires}, {"name", "Femkes pc"}, {"request", request}, {"verification", "0a1b2c3d"}};
  const core::json::Value theirs = {
      {"expires_at", expires}, {"name", "Joris"}, {"request", std::string(64, 'b')}, {"verification", "cafe0123"}};
  std::string failure;
  if (!platform::test::eventually([&] { return zeroconf.log().find(expected) != std::string::npos; }, wait)) {
    failure = "zeroconf did not resolve our announcement as expected: " + zeroconf.log();
  } else if (!platform::test::eventually(
                 [&] {
                   return discovered_requests((*handle)->found(), unix_milliseconds_now()) ==
                          core::json::Value::array({ours, theirs});
                 },
                 wait)) {
    failure = "the peer's request was not listed: " + discovered_requests((*handle)->found(), 0).dump();
  } else {
    zeroconf.tell("unregister\n");
    if (!platform::test::eventually(
            [&] {
              return discovered_requests((*handle)->found(), unix_milliseconds_now()) ==
                     core::json::Value::array({ours});
            },
            wait))
      failure = "the withdrawn request stayed listed";
  }
  return zeroconf.finish("quit\n", failure);
}

TEST(OnboardingDiscovery, ZeroconfAcrossVethPair) {
  const auto outcome = platform::testing::run_on_veth_pair(exchange);
  if (outcome.skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.message, "");
}

}  // namespace
}  // namespace browser_bridge::onboarding_discovery
