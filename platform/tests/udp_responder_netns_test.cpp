// Our mDNS responder against python3-zeroconf across a veth pair: zeroconf
// finds our service with its host, port, address and TXT entries in order,
// and hears its goodbye at shutdown; our responder's browse resolves
// zeroconf's service and sees it go.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/mdns/udp_responder.hpp"
#include "platform/tests/veth_pair.hpp"
#include "platform/tests/waiting.hpp"
#include "platform/tests/zeroconf_peer.hpp"

namespace platform::mdns {
namespace {

constexpr const char* peer_script = R"(
import json, socket, sys, time
from zeroconf import Zeroconf, ServiceInfo, ServiceBrowser, ServiceStateChange, IPVersion
log = open(sys.argv[1], 'a', buffering=1)
TYPE = '_divadi-test._tcp.local.'
zc = Zeroconf(interfaces=['10.77.0.2'], ip_version=IPVersion.V4Only)
own = ServiceInfo(TYPE, 'Peer Test.' + TYPE, addresses=[socket.inet_aton('10.77.0.2')], port=4242,
                  server='peer-test.local.', properties={'a': '1', 'b': '2'})
zc.register_service(own)
def changed(zeroconf, service_type, name, state_change):
    if name == own.name:
        return
    if state_change is ServiceStateChange.Removed:
        log.write('removed ' + name + '\n')
        return
    info = zeroconf.get_service_info(service_type, name, timeout=5000)
    if info is None:
        return
    raw, strings = info.text, []
    while raw:
        strings.append(raw[1:1 + raw[0]].decode())
        raw = raw[1 + raw[0]:]
    log.write('resolved ' + json.dumps({'name': name, 'server': info.server, 'port': info.port,
              'addresses': info.parsed_addresses(), 'txt': strings}) + '\n')
browser = ServiceBrowser(zc, TYPE, handlers=[changed])
for line in sys.stdin:
    if line.strip() == 'unregister':
        zc.unregister_service(own)
    if line.strip() == 'quit':
        break
browser.cancel()
zc.close()
)";

const std::string type = "_divadi-test._tcp.local.";

// Waits up to 20 s for the peer's log to hold `line`.
bool wait_for_line(const test::ZeroconfPeer& peer, const std::string& line) {
  return test::eventually([&] { return peer.log().find(line) != std::string::npos; }, std::chrono::seconds(20));
}

// Waits up to 20 s for an event that `wanted` accepts.
template <class Wanted>
bool wait_for_event(EventChannel& events, Wanted wanted) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    const auto event = events.receive_for(std::chrono::milliseconds(200));
    if (event && wanted(*event)) return true;
  }
  return false;
}

std::string exchange(const std::string& peer) {
  test::ZeroconfPeer zeroconf("/tmp/divadi-responder", peer_script);

  auto responder = make_udp_responder();
  if (!responder) return "responder: " + responder.error().message;
  const ServiceRecord ours{
      "setlist-7",
      type,
      "seven.setlist.bridge.local.",
      17770,
      {{"id", "7"}, {"service", "setlist"}, {"root", std::string(64, 'f')}, {"namespace", "band"}}};
  if (auto registered = (*responder)->register_service(ours); !registered) return registered.error().message;
  auto events = (*responder)->browse(type);
  if (!events) return "browse: " + events.error().message;

  if (!zeroconf.start(peer)) return "python3 could not start";
  std::string failure;
  const std::string expected =
      R"(resolved {"name": "setlist-7._divadi-test._tcp.local.", "server": "seven.setlist.bridge.local.", )"
      R"("port": 17770, "addresses": ["10.77.0.1"], "txt": ["id=7", "service=setlist", "root=)" +
      std::string(64, 'f') + R"(", "namespace=band"]})";
  const ServiceResolved theirs{
      "Peer Test." + type, {core::text::Ipv4{10, 77, 0, 2}}, 4242, "peer-test.local.", {{"a", "1"}, {"b", "2"}}};
  if (!wait_for_line(zeroconf, expected)) {
    failure = "zeroconf did not resolve our service as expected: " + zeroconf.log();
  } else if (!wait_for_event(**events, [&](const BrowseEvent& e) { return e == BrowseEvent(theirs); })) {
    failure = "our browse did not resolve zeroconf's service";
  } else {
    zeroconf.tell("unregister\n");
    if (!wait_for_event(**events, [&](const BrowseEvent& e) {
          return e == BrowseEvent(ServiceRemoved{type, theirs.full_name});
        }))
      failure = "our browse did not see zeroconf's goodbye";
  }
  (*responder)->shutdown();
  if (failure.empty() && !wait_for_line(zeroconf, "removed " + ours.full_name()))
    failure = "zeroconf did not hear our goodbye";
  return zeroconf.finish("quit\n", failure);
}

TEST(UdpResponder, ZeroconfAcrossVethPair) {
  const auto outcome = testing::run_on_veth_pair(exchange);
  if (outcome.skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.message, "");
}

}  // namespace
}  // namespace platform::mdns
