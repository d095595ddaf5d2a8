#pragma once
// A python3-zeroconf peer for the tests that run across a veth pair: the
// test gives it its script, starts it inside the peer's namespace, reads
// the log the script writes, sends it lines on its standard input and, at
// the end, hears whether it exited cleanly. The script and its log lie in
// /tmp under the test's process id and go when the peer does.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::test {

class ZeroconfPeer {
 public:
  // Writes `script` to `base`-<pid>.py and clears its log.
  ZeroconfPeer(const std::string& base, const char* script)
      : script_(base + "-" + std::to_string(::getpid()) + ".py"),
        log_(base + "-" + std::to_string(::getpid()) + ".log") {
    std::ofstream(script_) << script;
    std::remove(log_.c_str());
  }
  ZeroconfPeer(const ZeroconfPeer&) = delete;
  ZeroconfPeer& operator=(const ZeroconfPeer&) = delete;
  ~ZeroconfPeer() {
    if (python_ != nullptr) ::pclose(python_);
    std::remove(script_.c_str());
    std::remove(log_.c_str());
  }

  // Runs `python3 script log arguments` in namespace `netns`; false when
  // python3 could not start.
  bool start(const std::string& netns, const std::string& arguments = "") {
    const std::string command = "ip netns exec " + netns + " /usr/bin/python3 " + script_ + " " + log_ +
                                (arguments.empty() ? "" : " " + arguments);
    python_ = ::popen(command.c_str(), "w");
    return python_ != nullptr;
  }

  std::string log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void tell(const char* line) {
    std::fputs(line, python_);
    std::fflush(python_);
  }

  // Tells the peer `last` and waits for it to exit; `failure` when the test
  // already failed, else what went wrong with the peer, or "".
  std::string finish(const char* last, const std::string& failure) {
    tell(last);
    const int status = ::pclose(python_);
    python_ = nullptr;
    if (failure.empty() && status != 0) return "python3-zeroconf failed (exit " + std::to_string(status) + ")";
    return failure;
  }

 private:
  std::string script_;
  std::string log_;
  std::FILE* python_ = nullptr;
};

}  // namespace platform::test
