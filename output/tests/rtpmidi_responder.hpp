#pragma once
// The RTP-MIDI responder of the tests (rtpmidi_responder.py) as a child
// process: its control port and the events it reports, one JSON object each.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/json/value.hpp"
#include "output/rtpmidi/session_engine.hpp"
#include "platform/tests/child_process.hpp"
#include "test_paths/source_dir.hpp"

namespace output::testing {

class Responder {
 public:
  explicit Responder(const std::string& mode)
      : process_({"/usr/bin/python3", DIVADI_SOURCE_DIR "/output/tests/rtpmidi_responder.py", mode}) {
    if (const auto first = next(std::chrono::seconds(10)); first && first->contains("port"))
      port_ = static_cast<std::uint16_t>((*first)["port"].get<int>());
  }

  [[nodiscard]] bool ready() const { return port_ != 0; }
  [[nodiscard]] rtpmidi::Endpoint control() const { return {{127, 0, 0, 1}, port_}; }

  // The next event, none when `timeout` passed first.
  std::optional<core::json::Value> next(std::chrono::milliseconds timeout) {
    const auto line = process_.read_line(timeout);
    if (!line) return std::nullopt;
    return core::json::Value::parse(*line, nullptr, false);
  }

  // Every event until none came for `quiet`, in a short text each:
  // "control IN", "data CK 0", "data MIDI 903c64", "control BY"; the
  // control port's first, each port's in the order they came (the
  // responder's reads of its two ports are not ordered between them).
  std::vector<std::string> events(std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) {
    std::vector<std::string> out;
    while (const auto e = next(quiet)) {
      std::string text = (*e)["port"].get<std::string>() + " ";
      if (e->contains("midi")) text += "MIDI " + (*e)["midi"]["bytes"].get<std::string>();
      else text += (*e)["command"].get<std::string>();
      if (e->contains("count")) text += " " + std::to_string((*e)["count"].get<int>());
      out.push_back(text);
    }
    std::stable_partition(out.begin(), out.end(), [](const std::string& t) { return t.starts_with("control"); });
    return out;
  }

 private:
  platform::testing::ChildProcess process_;
  std::uint16_t port_ = 0;
};

}  // namespace output::testing
