#pragma once
// Runs a test body in a child process inside a network namespace of its
// own, joined by a veth pair to a second, named namespace where the body can
// start a peer (`ip netns exec <peer> ...`). This side is 10.77.0.1/24 on
// "dv0", the peer 10.77.0.2/24 on "dv1"; loopback takes no multicast, so
// whatever is multicast crosses the pair and never leaves the two.

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace platform::testing {

struct VethOutcome {
  bool skipped = false;  // no namespace could be made; `message` says why
  std::string message;   // the body's failure, empty when it passed
};

inline std::string set_up_pair(const std::string& peer) {
  const std::string in_peer = "ip netns exec " + peer + " ";
  const std::string steps =
      "ip link set lo up && ip netns add " + peer + " && ip link add dv0 type veth peer name dv1 netns " + peer +
      " && ip addr add 10.77.0.1/24 dev dv0 && ip link set dv0 up && " + in_peer + "ip link set lo up && " + in_peer +
      "ip addr add 10.77.0.2/24 dev dv1 && " + in_peer + "ip link set dv1 up";
  return std::system(steps.c_str()) == 0 ? "" : "ip could not set up the veth pair";
}

// `body` gets the peer namespace's name and returns its failure text, empty
// for success.
inline VethOutcome run_on_veth_pair(const std::function<std::string(const std::string&)>& body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {false, "pipe: " + std::string(std::strerror(errno))};
  const std::string peer = "divadi-peer-" + std::to_string(::getpid());
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::string report;
    if (::unshare(CLONE_NEWNET) != 0) {
      report = "skip:cannot make a network namespace: " + std::string(std::strerror(errno));
    } else if (const auto failed = set_up_pair(peer); !failed.empty()) {
      report = "fail:" + failed;
    } else {
      report = "fail:" + body(peer);
    }
    (void)std::system(("ip netns delete " + peer + " 2>/dev/null").c_str());
    (void)::write(pipe_fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (report.starts_with("skip:")) return {true, report.substr(5)};
  if (!report.starts_with("fail:")) return {false, "the child ended without a report"};
  return {false, report.substr(5)};
}

}  // namespace platform::testing
