#pragma once
// `mirl_turn`: one turn of a conversation of the app's own front end with
// the assistant service, its events carried to the page through the call's
// channel as they arrive.
//
// Channel messages (canonical JSON): {"data": value, "event": name} for each
// event of the service (a comment line is "ping" with {}), then exactly one
// closing message: {"event": "end"}, or {"data": {"error": message},
// "event": "fail"} when the turn did not start ("Onbekend gesprek", the
// service client's refusal, the offline message) or its stream broke
// ("Verbinding met Mirl onderbroken"). An answer that is no event stream is
// one "error" or "result" event, then "end". Once the page stops listening
// the reading stops; the closing message is still tried.
//
// The reply is null once the turn is over, whatever the channel saw; it is a
// user message only when the turn could not begin (`service_access`). No
// retry, no reconnect, nothing kept between turns.
//
// Threads: blocks its (pool) thread for the whole turn and holds no lock
// while it reads the stream.

#include <memory>
#include <string>
#include <string_view>

#include "app/activity/activity.hpp"
#include "app/services/cloud_worker.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "platform/call.hpp"

namespace app::mirl {

struct TurnJob {
  std::string origin;
  std::string token;
  std::string conversation;
  core::json::Value body;
  std::shared_ptr<platform::CallChannel> channel;
};

// The event as a channel message; false when the channel refused it (the
// page is gone). The canonical writer always gives a text.
[[nodiscard]] bool forward_turn_event(platform::CallChannel& channel, std::string_view name, core::json::Value data);

// The whole turn and its closing message.
void stream_turn(TurnJob job);

[[nodiscard]] core::Result<core::json::Value> mirl_turn(const std::shared_ptr<CloudWorker>& cloud,
                                                        AppActivity& activity, std::string conversation,
                                                        core::json::Value body,
                                                        std::shared_ptr<platform::CallChannel> channel);

}  // namespace app::mirl
