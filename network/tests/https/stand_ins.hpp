#pragma once
// The loopback stand-ins of tls_stand_in.py and `openssl s_server -www` as
// child processes: started with a pipe on their output, read line by line,
// and ended (by their own process id) when the test is done.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "network/tests/companion/environment.hpp"
#include "platform/tests/child_process.hpp"
#include "test_paths/source_dir.hpp"

namespace network::test {

inline const std::string stand_in_script = DIVADI_SOURCE_DIR "/network/tests/https/tls_stand_in.py";

// A stand-in's process, read with a generous default wait and as JSON lines.
class Child : public platform::testing::ChildProcess {
 public:
  using ChildProcess::ChildProcess;

  // The next line of output, waiting at most `wait`; none at the end.
  std::optional<std::string> line(std::chrono::milliseconds wait = std::chrono::seconds(30)) { return read_line(wait); }

  // The next line as JSON (null when there is none).
  core::json::Value json_line(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
    const auto text = line(wait);
    if (!text) return nullptr;
    auto value = core::json::read(*text, 1 << 24);
    return value ? std::move(*value) : core::json::Value(nullptr);
  }
};

// The next request head that tls_stand_in.py's server reports (its
// connection notes skipped); empty when none comes.
inline std::string next_head(Child& stand_in) {
  for (auto line = stand_in.json_line(); !line.is_null(); line = stand_in.json_line())
    if (line.contains("head")) return line["head"].get<std::string>();
  return {};
}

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

// Makes tls_stand_in.py answer its samples path with 200 and `body_size`
// bytes announced, cut after half of them; answers that path.
inline std::string cut_sample_reply(int body_size) {
  std::ofstream(certificate_folder() + "/sample-reply")
      << R"({"status": 200, "body_size": )" << body_size << R"(, "length": )" << body_size << R"(, "framing": "cut"})";
  return "/api/bandapp/v1/samples/a.wav";
}

// The test variables that send the web service host to a stand-in.
inline void point_service_at(ScopedEnvironment& environment, std::uint16_t port) {
  environment.set("DIVADI_SHOW_HEADLESS", "1");
  environment.set("DIVADI_SERVICE_TEST_ADDRESS", "127.0.0.1:" + std::to_string(port));
  environment.set("DIVADI_SERVICE_TEST_CA", certificate_folder() + "/ca.pem");
}

}  // namespace network::test
