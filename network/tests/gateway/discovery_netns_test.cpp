// The gateway's discovery and advertisement against python3-zeroconf
// across a veth pair: with the bridge role on and the LAN address known,
// zeroconf finds this device's bridge (host, port, address, TXT in order);
// of zeroconf's bridges only the one of this band on a usable port enters
// the list, and its goodbye takes it out again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "network/gateway/files.hpp"
#include "network/gateway/start.hpp"
#include "network/tests/gateway/fake_state.hpp"
#include "platform/tests/veth_pair.hpp"
#include "platform/tests/waiting.hpp"
#include "platform/tests/zeroconf_peer.hpp"

namespace network::gateway {
namespace {

// Each refused bridge fails on one point only: Vreemd has a usable port but another group, Laag
// has the right group but port 1023, one below the lowest port the list admits. Goed passes on
// both.
constexpr const char* peer_script = R"(
group = sys.argv[2]
TYPE = '_divadi-gw._tcp.local.'
def bridge(name, its_group, port):
    return service(TYPE, name, port, name.lower() + '.local.',
                   {'group': its_group, 'version': '1', 'epoch': 'e-' + name.lower()})
good = bridge('Goed', group, 17777)
browse_and_serve(TYPE, [bridge('Vreemd', 'b' * 64, 17777), bridge('Laag', group, 1023), good], good,
                 ['name', 'server', 'port', 'addresses', 'txt'])
)";

const std::string bridge_id = "3f2b8c4e-1a2b-4c3d-8e9f-0a1b2c3d4e5f";

// Takes bridges_lock because the running gateway can change the list while exchange polls it.
// Every entry ends in a semicolon, so an extra or repeated bridge makes the text differ, and an
// empty text means an empty list.
std::string listed(GatewayState& state) {
  const std::lock_guard lock(state.bridges_lock);
  std::string text;
  for (const auto& entry : state.bridges)
    text += entry.name + " " + std::to_string(ntohl(entry.addr.sin_addr.s_addr)) + ":" +
            std::to_string(ntohs(entry.addr.sin_port)) + " " + entry.epoch + ";";
  return text;
}

// Reports by its return text instead of gtest macros: empty means success, and the test body
// prints anything else as the failure.
std::string exchange(const std::string& peer) {
  const std::string folder = "/tmp/divadi-gateway-discovery-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  // Both files must be complete before the folder is read below. Each stream is a temporary, so it
  // is flushed and closed at the end of its own statement.
  std::ofstream(folder + "/gateway.json") << settings_text(Settings{true, bridge_id});
  std::ofstream(folder + "/peer.json") << "{\"key\":\"" << test::band_key << "\"}";
  const auto group = read_band_identity(folder)->group;

  GatewayParts parts = system_parts();
  // Without an odd kind and an address the gateway would browse but advertise nothing, and
  // zeroconf would have nothing to find.
  parts.network_status = [] { return NetworkStatus{.kind = 1, .address = {10, 77, 0, 1}}; };
  auto created = Gateway::create(folder, std::move(parts));
  if (!created) return "gateway: " + created.error().message;
  auto state = std::move(created).value();

  platform::test::ZeroconfPeer zeroconf("/tmp/divadi-gateway-discovery", peer_script);
  if (!zeroconf.start(peer, group)) return "python3 could not start";
  std::string failure;
  // The epoch in the TXT entries is the instance of this very state, so the text can only be built
  // after the gateway is created.
  const std::string expected = R"(resolved {"name": "DIVADI-)" + bridge_id + R"(._divadi-gw._tcp.local.", )" +
                               R"("server": "gw-)" + bridge_id + R"(.local.", "port": 17776, )" +
                               R"("addresses": ["10.77.0.1"], "txt": ["group=)" + group + R"(", "version=1", "epoch=)" +
                               state->instance + R"("]})";
  // 10.77.0.2 as one number.
  const std::string good = "Goed._divadi-gw._tcp.local. 172818434:17777 e-goed;";
  // The steps form a chain in which a later one runs only if the earlier ones passed, so failure
  // holds the first thing that went wrong.
  if (!platform::test::eventually([&] { return zeroconf.log().find(expected) != std::string::npos; },
                                  std::chrono::seconds(20))) {
    failure = "zeroconf did not resolve the advertisement as expected: " + zeroconf.log();
  } else if (!platform::test::eventually([&] { return listed(*state) == good; }, std::chrono::seconds(20))) {
    failure = "the bridge list is not the good bridge alone: " + listed(*state);
  } else {
    // Sent only once Goed has been seen in the list; otherwise an empty list could just mean that
    // it had not arrived yet. The revision goes up for each bridge that enters, so a value of 1
    // also shows that no refused bridge slipped in between two polls.
    zeroconf.tell("unregister\n");
    if (!platform::test::eventually([&] { return listed(*state).empty(); }, std::chrono::seconds(20)))
      failure = "the goodbye left " + listed(*state);
    else if (state->availability_revision != 1)
      failure = "bridges entered: " + std::to_string(state->availability_revision.load());
  }
  state->closing = true;
  std::filesystem::remove_all(folder);
  return zeroconf.finish("quit\n", failure);
}

TEST(GatewayDiscovery, ZeroconfAcrossVethPair) {
  const auto outcome = platform::testing::run_on_veth_pair(exchange);
  if (outcome.skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.message, "");
}

}  // namespace
}  // namespace network::gateway
