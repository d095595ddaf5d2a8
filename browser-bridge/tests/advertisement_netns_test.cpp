// The bridge's advertisement and discovery against python3-zeroconf across
// a veth pair: zeroconf finds our advertisement (host, port, TXT order) and
// hears it withdrawn; of the bridges zeroconf offers, our table keeps the
// valid one and skips "Mix", a 63-byte root and port 1023, and it holds our
// own advertisement too.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "browser-bridge/server/advertisement.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "platform/tests/veth_pair.hpp"
#include "platform/tests/waiting.hpp"

namespace browser_bridge::server {
namespace {

// The peer script logs only names that start with "setlist-" and this id's first four characters,
// so a change here must be made there too.
const std::string own_id = "3f2a7c1e-5b4d-4e6f-8a9b-0c1d2e3f4a5b";
// Reaches the script as its second argument, for the one offer that our table must keep.
const std::string kept_id = "11111111-2222-4333-8444-555555555555";

// Offers three bridges that must be refused and one that must be kept, then logs what it sees of
// ours until a line arrives on its standard input. The log is line buffered, so the test can read
// each entry while the script still runs. TXT strings are cut from the raw bytes, each led by its
// length (14 before "namespace=band"), because the log must show their order.
constexpr const char* peer_script = R"(
import json, socket, sys
from zeroconf import Zeroconf, ServiceInfo, ServiceBrowser, ServiceStateChange, IPVersion
log = open(sys.argv[1], 'a', buffering=1)
TYPE = '_divadi-web._tcp.local.'
zc = Zeroconf(interfaces=['10.77.0.2'], ip_version=IPVersion.V4Only)
def offer(id, service, host_service, root, port):
    info = ServiceInfo(TYPE, service + '-' + id + '.' + TYPE, addresses=[socket.inet_aton('10.77.0.2')],
                       port=port, server=id + '.' + host_service + '.divadi.local.',
                       properties={'id': id, 'service': service, 'root': root, 'namespace': 'band'})
    zc.register_service(info)
offer('22222222-2222-4333-8444-555555555555', 'Mix', 'Mix', 'r' * 64, 17772)
offer('33333333-2222-4333-8444-555555555555', 'setlist', 'setlist', 'r' * 63, 17770)
offer('44444444-2222-4333-8444-555555555555', 'setlist', 'setlist', 'r' * 64, 1023)
offer(sys.argv[2], 'mix', 'mix', 'k' * 64, 17772)
def changed(zeroconf, service_type, name, state_change):
    if not name.startswith('setlist-3f2a'):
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
    log.write('resolved ' + json.dumps({'server': info.server, 'port': info.port, 'txt': strings}) + '\n')
browser = ServiceBrowser(zc, TYPE, handlers=[changed])
sys.stdin.readline()
browser.cancel()
zc.unregister_all_services()
zc.close()
)";

// Generous: zeroconf resolves and withdraws in its own time.
constexpr std::chrono::seconds wait{30};

std::vector<std::string> table_ids(BridgeShared& bridge) {
  std::vector<std::string> out;
  for (const auto& [id, endpoint] : *bridge.discovery.lock()) out.push_back(id);
  return out;
}

// Runs the whole exchange with the peer's network namespace and returns an empty text on success,
// else the first failure. After the script has started, a failure is stored instead of returned,
// so the steps that stop the script and remove its files still run.
std::string advertise(const std::string& peer) {
  // The process id keeps test runs that go on at the same time out of each other's files.
  const std::string base = "/tmp/divadi-advertisement-" + std::to_string(::getpid());
  const std::string script = base + ".py";
  const std::string log = base + ".log";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before python reads it.
  std::ofstream(script) << peer_script;
  // The script appends to its log, so lines left by an earlier run could otherwise pass for this
  // one's.
  std::remove(log.c_str());

  auto bridge = std::make_shared<BridgeShared>();
  Bundle bundle;
  bundle.root_hash = std::string(64, 'a');
  bundle.namespace_ = "band";
  auto responder = start_advertisement(Identity{own_id, "setlist", "key", bundle}, 17770, bridge);
  if (!responder) return "no responder";
  // Opened for writing, which makes the stream the script's standard input: it keeps running until
  // the newline sent further down.
  std::FILE* python =
      ::popen(("ip netns exec " + peer + " /usr/bin/python3 " + script + " " + log + " " + kept_id).c_str(), "w");
  if (python == nullptr) return "python3 could not start";

  std::string failure;
  // Must match the text json.dumps writes, down to the spaces after commas and colons and the key
  // order server, port, txt.
  const std::string expected = R"(resolved {"server": ")" + own_id + R"(.setlist.divadi.local.", "port": 17770, )" +
                               R"("txt": ["id=)" + own_id + R"(", "service=setlist", "root=)" + std::string(64, 'a') +
                               R"(", "namespace=band"]})";
  // In table order: "1111" sorts before "3f2a". Exact equality also proves that the three other
  // offers were kept out.
  const std::vector<std::string> ids{kept_id, own_id};
  if (!platform::test::eventually([&] { return testing::ScratchFolder::read(log).find(expected) != std::string::npos; },
                                  wait)) {
    failure = "zeroconf did not resolve our advertisement as expected: " + testing::ScratchFolder::read(log);
  } else if (!platform::test::eventually([&] { return table_ids(*bridge) == ids; }, wait)) {
    failure = "the table holds " + std::to_string(table_ids(*bridge).size()) + " bridges";
  } else if (const auto kept = bridge->discovery.lock()->at(kept_id);
             kept.host != kept_id + ".mix.divadi.local" || kept.port != 17772 || kept.root != std::string(64, 'k') ||
             kept.addresses != std::vector<core::text::Ipv4>{{10, 77, 0, 2}}) {
    failure = "the kept bridge was stored as " + kept.host + ":" + std::to_string(kept.port);
  }
  // Must come before the script is told to stop, since the script has to be listening to hear the
  // withdrawal.
  end_advertisement(std::move(responder));
  if (failure.empty() &&
      !platform::test::eventually(
          [&] { return testing::ScratchFolder::read(log).find("removed setlist-" + own_id) != std::string::npos; },
          wait))
    failure = "zeroconf did not hear the advertisement withdrawn";
  // Ends the script's readline; it then withdraws its offers and exits, and pclose waits for that.
  // The files are removed only afterwards.
  std::fputs("\n", python);
  std::fflush(python);
  const int status = ::pclose(python);
  std::remove(script.c_str());
  std::remove(log.c_str());
  // An earlier failure keeps its message, as it says more than the exit status.
  if (failure.empty() && status != 0) failure = "python3-zeroconf failed (exit " + std::to_string(status) + ")";
  return failure;
}

TEST(AdvertisementNetns, ZeroconfFindsAndOffers) {
  const auto outcome = platform::testing::run_on_veth_pair(advertise);
  if (outcome.skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.message, "");
}

}  // namespace
}  // namespace browser_bridge::server
