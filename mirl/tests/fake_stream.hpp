#pragma once
// A browser stream that keeps what it was sent, ending as the bridge's
// stream does after "end" or "failed".

#include <string>
#include <vector>

#include "mirl/web/browser_stream.hpp"

namespace mirl::test {

struct SentEvent {
  std::string name;
  core::json::Value data;
  bool operator==(const SentEvent&) const = default;
};

class FakeStream final : public web::BrowserStream {
 public:
  bool closed() const override { return browser_closed; }
  bool send_event(std::string_view name, core::json::Value data) override {
    if (browser_closed || ended) return false;
    events.push_back({std::string(name), std::move(data)});
    ended = name == "end" || name == "failed";
    return true;
  }

  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& event : events) out.push_back(event.name);
    return out;
  }

  std::vector<SentEvent> events;
  bool browser_closed = false;
  bool ended = false;
};

}  // namespace mirl::test
