// Two bridges of one band in two network namespaces joined by a veth pair,
// each serving on its own port and advertising itself as the program does:
// a withdrawal on one reaches the other through discovery and its pull, and
// then shows in the other's `/v1/revocations`.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "browser-bridge/server/revocation_merge.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "browser-bridge/tests/live_bridge.hpp"
#include "core/text/ipv4.hpp"
#include "platform/tests/veth_pair.hpp"
#include "platform/tests/waiting.hpp"

namespace browser_bridge::server {
namespace {

// Fixed up front because the bridges run in two processes: the parent can only look for ids it
// knew before the fork, as nothing is passed back to it.
const std::string withdrawing_id = "4d1e8f3a-2b5c-4d7e-9f0a-6b7c8d9e0f12";
const std::string withdrawn_grant = "00000000-0000-4000-8000-000000000001";

// Runs the withdrawing bridge in the peer namespace until `stop` closes.
[[noreturn]] void run_withdrawing_bridge(const std::string& peer, const std::shared_ptr<testing::TestBand>& band,
                                         int stop) {
  // Entered before the bridge exists: `setns` moves only the calling thread, and sockets and
  // threads made after it belong to the new namespace. Exit code 2 reaches the parent through
  // `waitpid`.
  const int netns = ::open(("/run/netns/" + peer).c_str(), O_RDONLY | O_CLOEXEC);
  if (netns < 0 || ::setns(netns, CLONE_NEWNET) != 0) ::_exit(2);
  testing::LiveBridge a(std::nullopt, end_at_once(), band, withdrawing_id);
  Revocation withdrawal{withdrawn_grant, a.bridge.id, unix_seconds(), "", a.bridge.certificate, band->intermediate()};
  withdrawal.signature = *sign_with_bridge_key(a.bridge.key, revocation_message(withdrawal));
  a.shared().state.lock()->revoked.push_back(withdrawal);
  // No byte is ever written: the read returns 0 once the write end is closed, so the bridge serves
  // until then. `_exit` ends the child without running destructors or the test framework's exit
  // handlers.
  char byte = 0;
  (void)::read(stop, &byte, 1);
  ::_exit(0);
}

std::string curl_revocations(const testing::LiveBridge& b) {
  const std::string address = b.bridge.host + ":" + std::to_string(b.port());
  const std::string command = "curl -sS --max-time 20 --cacert " + b.root_file + " --resolve " + address +
                              ":10.77.0.1 https://" + address + "/v1/revocations </dev/null 2>&1";
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

// The bridges `b` discovered, for a failure's text.
std::string found(const testing::LiveBridge& b) {
  std::string text;
  for (const auto& [id, endpoint] : *b.shared().discovery.lock()) {
    text += id + " port " + std::to_string(endpoint.port) + " at";
    for (const auto& address : endpoint.addresses) text += " " + core::text::ipv4_text(address);
    text += "; ";
  }
  return (text.empty() ? "none" : text) + " (serving on " + std::to_string(b.shared().server_port) + ": " +
         *b.shared().server_error.lock() + ")";
}

std::string exchange(const std::string& peer) {
  // Made before the fork, so both processes start from the same band root and keys.
  const auto band = testing::band_of_now();
  int stop[2];
  if (::pipe(stop) != 0) return "pipe";
  // Forked before the parent builds its own bridge, as a fork copies only the calling thread.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(stop[1]);
    run_withdrawing_bridge(peer, band, stop[0]);
  }
  ::close(stop[0]);
  std::string failure;
  {
    testing::LiveBridge b(std::nullopt, end_at_once(), band);
    const auto merged = [&] {
      // One lock covers both checks. A size of exactly 1 also means a withdrawal stored twice
      // never passes.
      auto state = b.shared().state.lock();
      return state->revoked.size() == 1 && state->revoked[0].id == withdrawn_grant;
    };
    if (!platform::test::eventually(merged, std::chrono::seconds(40))) {
      failure = "the withdrawal did not reach the other bridge; it found " + found(b);
    } else if (const auto listed = curl_revocations(b);
               listed.find(withdrawn_grant) == std::string::npos || listed.find(withdrawing_id) == std::string::npos) {
      failure = "/v1/revocations does not list it: " + listed;
    }
  }
  ::close(stop[1]);
  // Closing the write end let the child's read end with 0, so the expected status is exit 0; an
  // earlier failure keeps its own text.
  int status = 0;
  ::waitpid(child, &status, 0);
  if (failure.empty() && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) failure = "the withdrawing bridge failed";
  return failure;
}

TEST(RevocationNetns, WithdrawalReachesTheOtherBridge) {
  const auto outcome = platform::testing::run_on_veth_pair(exchange);
  if (outcome.skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.message, "");
}

}  // namespace
}  // namespace browser_bridge::server
