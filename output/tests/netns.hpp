#pragma once
// Runs a test body in a child process inside a network namespace of its
// own, with only the loopback interface, up and taking multicast, so that
// whatever the body multicasts never leaves it.

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace output::testing {

struct NetnsOutcome {
  bool skipped = false;  // no namespace could be made; `message` says why
  std::string message;   // the body's failure, empty when it passed
};

// `body` runs in the child and returns its failure text, empty for success.
inline NetnsOutcome run_in_network_namespace(const std::function<std::string()>& body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {false, "pipe: " + std::string(std::strerror(errno))};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::string report;
    if (::unshare(CLONE_NEWNET) != 0) {
      report = "skip:cannot make a network namespace: " + std::string(std::strerror(errno));
    } else if (std::system("ip link set lo up && ip link set lo multicast on && "
                           "ip addr add 10.0.0.5/32 dev lo && ip route add 224.0.0.0/4 dev lo") != 0) {
      report = "fail:ip could not set up the namespace's loopback";
    } else {
      report = "fail:" + body();
    }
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

}  // namespace output::testing
