// From a join request's announcement to its listing: a peer across a veth
// pair announces requests one after the other (python3-zeroconf), and the
// time until our onboarding discovery lists each is set beside the time
// python3-zeroconf's own browser, on our side of the pair, takes to resolve
// it. `ratio` is the median over the requests of ours over zeroconf's;
// `floor_ms` zeroconf's median. Needs network namespaces (root); without
// them the bench says so and sets no counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "browser-bridge/onboarding_discovery/discovery.hpp"
#include "browser-bridge/unix_milliseconds.hpp"
#include "network/tests/companion/environment.hpp"
#include "platform/tests/veth_pair.hpp"

namespace {

using namespace browser_bridge::onboarding_discovery;

// Races two listeners for the same mDNS announcements. A Python announcer in the peer's namespace
// stamps each request just before registering it; a Python browser and our polling loop each stamp
// when they have it. The stamps are joined by request id, and the medians travel back as one line
// of text, which the benchmark parses into counters.
constexpr int requests = 9;

// Ids repeat a hex number and are cut to 64 characters: i = 0 gives 64 times "a", i = 6 gives
// "1010..." cut from 128. This keeps the nine ids distinct. The first sleep gives the browsers
// time to start, and each line is flushed at once.
constexpr const char* announcer = R"(
import socket, sys, time
from zeroconf import Zeroconf, ServiceInfo, IPVersion
TYPE = '_divadi-onboard._udp.local.'
zc = Zeroconf(interfaces=['10.77.0.2'], ip_version=IPVersion.V4Only)
time.sleep(1)
expires = str(int(time.time() * 1000) + 300000)
for i in range(int(sys.argv[1])):
    request = ('%x' % (i + 10)) * 64
    info = ServiceInfo(TYPE, 'toestel-' + request[:12] + '.' + TYPE, addresses=[socket.inet_aton('10.77.0.2')],
                       port=5353, server='toestel-' + request[:12] + '.local.',
                       properties={'request': request[:64], 'name': 'Toestel', 'proof': 'cafe0123', 'expires': expires})
    print(request[:64], time.monotonic_ns(), flush=True)
    zc.register_service(info)
    time.sleep(1.5)
zc.close()
)";

// Stamps a request only after its service info is resolved, not when its name first appears. It
// runs until a line arrives on standard input.
constexpr const char* listener = R"(
import sys, time
from zeroconf import Zeroconf, ServiceBrowser, ServiceStateChange, IPVersion
zc = Zeroconf(interfaces=['10.77.0.1'], ip_version=IPVersion.V4Only)
def changed(zeroconf, service_type, name, state_change):
    if state_change is not ServiceStateChange.Added:
        return
    info = zeroconf.get_service_info(service_type, name, timeout=5000)
    if info is not None:
        print(info.properties[b'request'].decode(), time.monotonic_ns(), flush=True)
browser = ServiceBrowser(zc, '_divadi-onboard._udp.local.', handlers=[changed])
sys.stdin.readline()
zc.close()
)";

// On Linux steady_clock and Python's time.monotonic_ns read the same system-wide monotonic clock,
// so stamps from the three processes can be subtracted from each other.
std::uint64_t monotonic_ns() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// "<request> <ns>" lines of a file.
std::map<std::string, std::uint64_t> stamps(const std::string& path) {
  std::map<std::string, std::uint64_t> out;
  std::istringstream lines(network::test::file_text(path));
  std::string request;
  std::uint64_t at = 0;
  while (lines >> request >> at) out.emplace(request, at);
  return out;
}

// Takes a copy because nth_element reorders it. The list must not be empty; nine values give index
// 4, and an even count gives the upper of the middle two.
double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Runs in the namespace; gives "ratio floor_ms" or a failure.
std::string measure(const std::string& peer) {
  const std::string base = "/tmp/divadi-discovery-bench-" + std::to_string(::getpid());
  std::ofstream(base + "-a.py") << announcer;
  std::ofstream(base + "-l.py") << listener;
  // Our browse starts before the announcer, so no request is announced before we listen.
  auto handle = start_browse();
  if (!handle) return "fail " + handle.error().message;
  std::FILE* zeroconf = ::popen(("/usr/bin/python3 " + base + "-l.py > " + base + "-l.log").c_str(), "w");
  std::FILE* announcing = ::popen(("ip netns exec " + peer + " /usr/bin/python3 " + base + "-a.py " +
                                   std::to_string(requests) + " > " + base + "-a.log")
                                      .c_str(),
                                  "w");
  std::map<std::string, std::uint64_t> ours;
  // For nine requests this is 28 seconds, a bound on the wait if some request is never listed.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10 + 2 * requests);
  while (ours.size() < static_cast<std::size_t>(requests) && std::chrono::steady_clock::now() < until) {
    // Each poll returns requests seen before as well; emplace keeps the first stamp. The 500
    // microsecond sleep adds about that much at most to our time.
    for (const auto& entry : discovered_requests((*handle)->found(), browser_bridge::unix_milliseconds_now()))
      ours.emplace(entry["request"].get<std::string>(), monotonic_ns());
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  ::pclose(announcing);
  // The announcer has exited by now, so the listener may stop. The newline ends its readline, and
  // pclose waits for it, so both logs are complete before they are read.
  std::fputs("\n", zeroconf);
  ::pclose(zeroconf);
  const auto announced = stamps(base + "-a.log"), theirs = stamps(base + "-l.log");
  for (const char* suffix : {"-a.py", "-l.py", "-a.log", "-l.log"}) std::remove((base + suffix).c_str());
  std::vector<double> ratios, floors;
  for (const auto& [request, at] : announced) {
    // Only requests that both sides listed count, so a miss on either side leaves the medians to
    // the rest.
    if (!ours.contains(request) || !theirs.contains(request)) continue;
    const double floor = static_cast<double>(theirs.at(request) - at);
    // Announced at 1000 ms, ours at 1300 and zeroconf's at 1400 gives 300 / 400 = 0.75, with a
    // floor of 400 ms.
    ratios.push_back(static_cast<double>(ours.at(request) - at) / floor);
    floors.push_back(floor / 1e6);
  }
  if (ratios.empty()) return "fail no request was listed by both";
  return std::to_string(median(ratios)) + " " + std::to_string(median(floors));
}

void BM_OnboardingDiscoveryListing(benchmark::State& state) {
  std::string result;
  for (auto _ : state) result = platform::testing::run_on_veth_pair(measure).message;
  std::istringstream figures(result);
  double ratio = 0, floor_ms = 0;
  // A failure text does not start with a number, so parsing fails and the text becomes the skip
  // message.
  if (!(figures >> ratio >> floor_ms)) {
    state.SkipWithError(result.c_str());
    return;
  }
  state.counters["ratio"] = ratio;
  state.counters["floor_ms"] = floor_ms;
}
// One iteration is enough, as a single run already takes its medians over nine requests.
BENCHMARK(BM_OnboardingDiscoveryListing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
