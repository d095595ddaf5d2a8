#pragma once
// Runs a test body in a child process inside a network namespace of its
// own, so that nothing the body sends, multicast included, leaves it. The
// child reports through a pipe; a machine that cannot make a namespace
// skips the test instead of failing it.

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace platform::testing {

struct NamespaceOutcome {
  bool skipped = false;  // no namespace could be made; `message` says why
  std::string message;   // the body's failure, empty when it passed
};

// `set_up` and `body` run in the child, each returning its failure text
// (empty for success); `clean_up`, when given, runs there at the end.
inline NamespaceOutcome run_in_new_namespace(const std::function<std::string()>& set_up,
                                             const std::function<std::string()>& body,
                                             const std::function<void()>& clean_up = {}) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {false, "pipe: " + std::string(std::strerror(errno))};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::string report;
    if (::unshare(CLONE_NEWNET) != 0) {
      report = "skip:cannot make a network namespace: " + std::string(std::strerror(errno));
    } else if (const auto failed = set_up(); !failed.empty()) {
      report = "fail:" + failed;
    } else {
      report = "fail:" + body();
    }
    if (clean_up) clean_up();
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
