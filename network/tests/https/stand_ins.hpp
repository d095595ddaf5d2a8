#pragma once
// The loopback stand-ins of tls_stand_in.py and `openssl s_server -www` as
// child processes: started with a pipe on their output, read line by line,
// and ended (by their own process id) when the test is done.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "network/tests/companion/environment.hpp"

extern char** environ;

namespace network::test {

inline const std::string stand_in_script = DIVADI_SOURCE_DIR "/network/tests/https/tls_stand_in.py";

class Child {
 public:
  explicit Child(std::vector<std::string> arguments) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    out_ = pipe_ends[0];
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // The next line of output, waiting at most `wait`; none at the end.
  std::optional<std::string> line(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string text = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return text;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{out_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      const auto n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // The next line as JSON (null when there is none).
  core::json::Value json_line(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
    const auto text = line(wait);
    if (!text) return nullptr;
    auto value = core::json::read(*text, 1 << 24);
    return value ? std::move(*value) : core::json::Value(nullptr);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

// A folder with the test CA, an unrelated CA and the service host's
// certificate, made once per test binary and removed at its exit.
inline const std::string& certificate_folder() {
  struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("divadi-https-certs-" + std::to_string(::getpid()));
    Folder() {
      std::filesystem::create_directories(path);
      Child maker({"/usr/bin/python3", stand_in_script, "certs", path.string()});
      maker.line();  // the end of its output: it has finished
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string text = path.string();
  };
  static const Folder folder;
  return folder.text;
}

// tls_stand_in.py's HTTPS server on loopback.
struct ServiceStandIn {
  Child child{{"/usr/bin/python3", stand_in_script, "serve", certificate_folder()}};
  std::uint16_t port = static_cast<std::uint16_t>(std::stoi(child.line().value_or("0")));
};

// `openssl s_server -www` with the same certificate.
struct OpensslServer {
  // Line-buffered, so that its ACCEPT line arrives while it runs.
  Child child{{"/usr/bin/stdbuf", "-oL", "/usr/bin/openssl", "s_server", "-www", "-accept", "127.0.0.1:0", "-cert",
               certificate_folder() + "/server.pem", "-key", certificate_folder() + "/server.key"}};
  std::uint16_t port = read_port();

  std::uint16_t read_port() {
    while (const auto text = child.line())
      if (text->starts_with("ACCEPT 127.0.0.1:")) return static_cast<std::uint16_t>(std::stoi(text->substr(17)));
    return 0;
  }
};

// The test variables that send the web service host to a stand-in.
inline void point_service_at(ScopedEnvironment& environment, std::uint16_t port) {
  environment.set("DIVADI_SHOW_HEADLESS", "1");
  environment.set("DIVADI_SERVICE_TEST_ADDRESS", "127.0.0.1:" + std::to_string(port));
  environment.set("DIVADI_SERVICE_TEST_CA", certificate_folder() + "/ca.pem");
}

}  // namespace network::test
