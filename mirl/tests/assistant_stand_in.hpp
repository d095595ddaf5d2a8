#pragma once
// assistant_stand_in.py as a child process: the assistant service on
// loopback, reached through the HTTPS client's test variables, answering
// from a plan the test writes and reporting every request it got.

#include <fstream>
#include <string>

#include "core/json/canonical.hpp"
#include "core/maker_origin.hpp"
#include "network/tests/companion/environment.hpp"
#include "network/tests/https/stand_ins.hpp"
#include "test_paths/source_dir.hpp"

namespace mirl::test {

using core::json::Value;

inline const std::string origin(core::maker_origin);

class AssistantStandIn {
 public:
  AssistantStandIn() {
    network::test::point_service_at(environment_, port_);
    // No gateway-client.json: requests go out directly.
    environment_.set("DIVADI_SHOW_DATA", folder_.path());
    environment_.set("XDG_DATA_HOME", folder_.path());
    plan(Value::object());
  }

  // Replies by "METHOD /path" (the full request path), each a list.
  void plan(const Value& replies) {
    std::ofstream(folder_.file("replies.json.new")) << core::json::canonical_text(replies);
    std::filesystem::rename(folder_.file("replies.json.new"), folder_.file("replies.json"));
  }

  // The next request the stand-in reports; null when none comes.
  Value next_request() {
    for (auto line = child_.json_line(); !line.is_null(); line = child_.json_line())
      if (line.contains("method")) return line;
    return nullptr;
  }

  // Waits for the report that a connection closed; false when none comes.
  bool connection_closed() {
    for (auto line = child_.json_line(); !line.is_null(); line = child_.json_line())
      if (line.contains("closed")) return true;
    return false;
  }

  [[nodiscard]] const network::test::ScratchFolder& folder() const { return folder_; }

 private:
  network::test::ScratchFolder folder_;
  network::test::Child child_{{"/usr/bin/python3", DIVADI_SOURCE_DIR "/mirl/tests/assistant_stand_in.py",
                               network::test::certificate_folder(), folder_.path()}};
  std::uint16_t port_ = static_cast<std::uint16_t>(std::stoi(child_.line().value_or("0")));
  network::test::ScopedEnvironment environment_;
};

// A reply of the plan.
inline Value reply(int status, const std::string& body, const std::string& type = "application/json") {
  return Value{{"status", status},
               {"body", body},
               {"headers", Value::array({Value::array({"Content-Type", type})})},
               {"length", true}};
}

}  // namespace mirl::test
