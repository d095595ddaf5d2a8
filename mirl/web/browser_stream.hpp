#pragma once
// The sending end of one LAN browser's assistant stream, as the assistant
// uses it; the browser bridge's stream channel implements it.
//
// `closed`: the browser side closed the stream or its receiver is gone.
// `send_event`: queues one event ("end", "text", "done", "wait", "start",
// "error", "status", "notice", "result" or "failed") for the browser and
// answers true, waiting for room while the stream is full; false, with
// nothing queued, once the stream is closed or ended ("end" and "failed"
// end it), for any other name, or when the event is too large (the browser
// then gets "failed" instead).

#include <string_view>

#include "core/json/value.hpp"

namespace mirl::web {

class BrowserStream {
 public:
  virtual ~BrowserStream() = default;
  [[nodiscard]] virtual bool closed() const = 0;
  virtual bool send_event(std::string_view name, core::json::Value data) = 0;
};

}  // namespace mirl::web
