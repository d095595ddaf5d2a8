#pragma once
// A program started for a test, with its standard output on a pipe (and no
// other descriptor of the test passed on); it is ended (SIGTERM) by its own
// process id and waited for when the object goes. It also gets SIGTERM when
// the thread that started it ends, so a test process that dies without its
// destructors (a sanitizer's halt, a timeout's kill) leaves no stand-in
// behind holding the test's output open; start it on a thread that outlives
// it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace platform::testing {

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv) {
    int out[2];
    int failed[2];  // carries errno when the program cannot be started
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    if (::pipe2(failed, O_CLOEXEC) != 0) {
      ::close(out[0]);
      ::close(out[1]);
      return;
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) exec_child(args.data(), out[1], failed[1], parent);
    ::close(out[1]);
    ::close(failed[1]);
    out_ = out[0];
    if (pid_ > 0 && exec_failed(failed[0])) {
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    ::close(failed[0]);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  [[nodiscard]] bool started() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }

  // True once it has ended. It is waited for then, so that its process id,
  // free for the system to give again, is never signalled.
  [[nodiscard]] bool ended() {
    if (!ended_ && pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }

  // The next line of its output without the line break, or none when
  // `timeout` passed first or the output ended.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (const auto end = pending_.find('\n'); end != std::string::npos) {
        auto line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd fd{out_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char buffer[4096];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  // Between fork and exec only async-signal-safe calls: the test runs threads.
  [[noreturn]] static void exec_child(char* const* args, int out, int failed, pid_t parent) {
    // The parent may have died before the death signal was armed.
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && ::getppid() == parent && ::dup2(out, 1) == 1)
      ::execve(args[0], args, environ);
    const int error = errno;
    (void)::write(failed, &error, sizeof error);
    ::_exit(127);
  }

  // The failure pipe closes empty on a successful exec.
  static bool exec_failed(int failed) {
    int error = 0;
    ssize_t n;
    while ((n = ::read(failed, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return n > 0;
  }

  pid_t pid_ = -1;
  bool ended_ = false;
  int out_ = -1;
  std::string pending_;
};

}  // namespace platform::testing
