// The real RTP-MIDI session discovery: our own mDNS browser and the session
// table against python3-zeroconf announcing a session, inside a network
// namespace that the test makes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "output/routes/limits.hpp"
#include "output/rtpmidi/session_browser.hpp"
#include "output/tests/netns.hpp"
#include "platform/mdns/udp_browser.hpp"

namespace output::rtpmidi {
namespace {

constexpr const char* announcer = R"(
import socket, sys
from zeroconf import Zeroconf, ServiceInfo, IPVersion
zc = Zeroconf(interfaces=['127.0.0.1'], ip_version=IPVersion.V4Only)
info = ServiceInfo('_apple-midi._udp.local.', 'Studio Test._apple-midi._udp.local.',
                   addresses=[socket.inet_aton('127.0.0.1'), socket.inet_aton('10.0.0.5')],
                   port=5004, server='studio-test.local.')
zc.register_service(info)
sys.stdin.readline()
zc.unregister_service(info)
zc.close()
)";

const std::string studio = "Studio Test._apple-midi._udp.local.";

// Absorbs events until `done` holds or 20 s pass.
template <class Done>
bool absorb_until(SessionBrowser& browser, Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    absorb_discoveries(browser);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

std::string discover() {
  const std::string script = "/tmp/divadi-announcer-" + std::to_string(::getpid()) + ".py";
  std::ofstream(script) << announcer;
  std::FILE* python = ::popen(("/usr/bin/python3 " + script).c_str(), "w");
  if (python == nullptr) return "python3 could not start";

  auto browser = platform::mdns::make_udp_browser();
  auto events = browser->browse(apple_midi_service);
  if (!events) return "browse: " + events.error().message;
  SessionBrowser sessions(std::move(browser), *events);
  std::string failure;
  const bool found = absorb_until(sessions, [&] { return sessions.table.contains(studio); });
  if (!found) {
    failure = "the announced session was not found";
  } else if (sessions.table.at(studio) != DiscoveredSession{studio, {10, 0, 0, 5}, 5004}) {
    failure = "found with host " + core::text::ipv4_text(sessions.table.at(studio).host) + " port " +
              std::to_string(sessions.table.at(studio).port);
  }
  std::fputs("\n", python);
  std::fflush(python);
  if (failure.empty() && !absorb_until(sessions, [&] { return sessions.table.empty(); }))
    failure = "the session's goodbye did not remove it";
  const int status = ::pclose(python);
  std::remove(script.c_str());
  if (failure.empty() && status != 0) failure = "python3-zeroconf failed (exit " + std::to_string(status) + ")";
  return failure;
}

// A session that zeroconf announces is entered with its lowest local
// address and its port, and its goodbye takes it out again.
TEST(SessionDiscovery, FindsZeroconfSession) {
  const auto outcome = testing::run_in_network_namespace(discover);
  if (outcome.skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.message, "");
}

}  // namespace
}  // namespace output::rtpmidi
