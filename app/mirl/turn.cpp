/*
 * Carries one streamed turn to the page. mirl_turn gets the access, stream_turn runs the request
 * and hands its events to forward_turn_event, and closing_message turns the stream's outcome into
 * the last message.
 */
#include "app/mirl/turn.hpp"

#include <utility>

#include "app/mirl/service_access.hpp"
#include "core/json/canonical.hpp"
#include "mirl/web/turn_request.hpp"

namespace app::mirl {
namespace {

using core::json::Value;

bool send_message(platform::CallChannel& channel, const Value& message) {
  return channel.send(core::json::canonical_text(message));
}

Value closing_message(const core::Result<void>& ended) {
  Value message = Value::object();
  if (ended) {
    message["event"] = "end";
    return message;
  }
  message["data"] = Value::object();
  message["data"]["error"] = ended.error().message;
  message["event"] = "fail";
  return message;
}

}  // namespace

bool forward_turn_event(platform::CallChannel& channel, std::string_view name, Value data) {
  Value message = Value::object();
  message["data"] = std::move(data);
  message["event"] = std::string(name);
  return send_message(channel, message);
}

void stream_turn(TurnJob job) {
  // The job is taken by value and keeps the channel alive until the closing message is sent; the
  // channel pointer must not be null.
  auto& channel = *job.channel;
  const auto ended = ::mirl::web::stream_desktop_turn(
      job.origin, job.token, job.conversation, job.body,
      [&](std::string name, Value data) { return forward_turn_event(channel, name, std::move(data)); });
  (void)send_message(channel, closing_message(ended));
}

core::Result<Value> mirl_turn(const std::shared_ptr<CloudWorker>& cloud, AppActivity& activity,
                              std::string conversation, Value body, std::shared_ptr<platform::CallChannel> channel) {
  // A failure here returns before stream_turn runs, so the channel then gets no message at all,
  // not even a closing one.
  CORE_TRY(auto access, service_access(cloud, activity));
  stream_turn({std::move(access.origin), std::move(access.token), std::move(conversation), std::move(body),
               std::move(channel)});
  return Value(nullptr);
}

}  // namespace app::mirl
