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

// The field list fixes the key order of the logged JSON, which `expected` matches as literal text.
// Without `log_removed=True` the peer would never log our goodbye, and the last wait in `exchange`
// would run out.
constexpr const char* peer_script = R"(
TYPE = '_divadi-test._tcp.local.'
own = service(TYPE, 'Peer Test', 4242, 'peer-test.local.', {'a': '1', 'b': '2'})
browse_and_serve(TYPE, [own], own, ['name', 'server', 'port', 'addresses', 'txt'], log_removed=True)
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
    // Short waits bring the loop back to the deadline check, so the total overruns 20 s by about
    // one slice at most. An event that `wanted` turns down is consumed, and a later call will not
    // see it.
    const auto event = events.receive_for(std::chrono::milliseconds(200));
    if (event && wanted(*event)) return true;
  }
  return false;
}

std::string exchange(const std::string& peer) {
  // The early returns below need no clean-up of the peer: its destructor closes the script's
  // input, which ends its loop, and removes both files.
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
  // Browsing starts before the peer does, so the peer's service appears while we already listen.
  auto events = (*responder)->browse(type);
  if (!events) return "browse: " + events.error().message;

  if (!zeroconf.start(peer)) return "python3 could not start";
  std::string failure;
  const std::string expected =
      R"(resolved {"name": "setlist-7._divadi-test._tcp.local.", "server": "seven.setlist.bridge.local.", )"
      R"("port": 17770, "addresses": ["10.77.0.1"], "txt": ["id=7", "service=setlist", "root=)" +
      std::string(64, 'f') + R"(", "namespace=band"]})";
  // Compared as a whole event, so the TXT entries must also come in the script's order, a before
  // b.
  const ServiceResolved theirs{
      "Peer Test." + type, {core::text::Ipv4{10, 77, 0, 2}}, 4242, "peer-test.local.", {{"a", "1"}, {"b", "2"}}};
  if (!wait_for_line(zeroconf, expected)) {
    failure = "zeroconf did not resolve our service as expected: " + zeroconf.log();
  } else if (!wait_for_event(**events, [&](const BrowseEvent& e) { return e == BrowseEvent(theirs); })) {
    failure = "our browse did not resolve zeroconf's service";
  } else {
    // Withdraws only the peer's record; its browser runs on until "quit", so it can still hear our
    // goodbye.
    zeroconf.tell("unregister\n");
    if (!wait_for_event(**events, [&](const BrowseEvent& e) {
          return e == BrowseEvent(ServiceRemoved{type, theirs.full_name});
        }))
      failure = "our browse did not see zeroconf's goodbye";
  }
  (*responder)->shutdown();
  // An earlier failure skips this wait, which keeps the first cause and saves up to 20 s.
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
