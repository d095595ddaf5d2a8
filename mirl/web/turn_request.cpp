#include "mirl/web/turn_request.hpp"

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "mirl/web/constants.hpp"
#include "mirl/web/messages.hpp"
#include "mirl/web/service_client.hpp"
#include "mirl/web/shapes.hpp"
#include "mirl/web/turn_stream.hpp"

namespace mirl::web {
namespace {

using core::json::Value;
using Handler = TurnStreamReader::Handler;

// What came back besides the events of a stream.
struct TurnReading {
  bool answered = false;
  bool stream = false;
  long status = 0;
  std::string body;  // another answer's first MiB and one byte
  std::optional<std::string> failure;
};

// What becomes of an answer that is no event stream.
enum class OtherAnswer { dropped, checked, as_json_or_empty };

// The single value that stands for an answer that is no event stream.
Value answer_value(const TurnReading& reading, bool broken) {
  if (reading.status < 200 || reading.status > 299) return read_response(reading.status, reading.body);
  if (broken) return error_object(messages::answer_interrupted);
  if (reading.body.size() > answer_limit) return error_object(messages::answer_too_large);
  auto value = core::json::read(reading.body, answer_limit);
  return value ? std::move(*value) : error_object(messages::answer_unreadable);
}

// The desktop's reading: what was read of a success body, cut at 1 MiB, as
// JSON, or else an empty object.
Value lenient_value(const TurnReading& reading) {
  if (reading.status < 200 || reading.status > 299) return read_response(reading.status, reading.body);
  auto value = core::json::read(std::string_view(reading.body).substr(0, answer_limit), answer_limit);
  return value ? std::move(*value) : Value::object();
}

network::https::Request turn_request(std::string_view base_address, std::string_view token,
                                     std::optional<std::string_view> requester_key, std::string_view conversation,
                                     const Value& body) {
  network::https::Request request;
  request.method = "POST";
  request.url =
      std::string(base_address) + std::string(base_path) + "/conversations/" + std::string(conversation) + "/turn";
  request.headers = {{"Authorization", "Bearer " + std::string(token)},
                     {"Accept", "text/event-stream"},
                     {"Content-Type", "application/json"}};
  if (requester_key) request.headers.push_back({std::string(requester_header), std::string(*requester_key)});
  request.body = core::json::canonical_text(body);
  return request;
}

core::Result<void> read_turn(std::string_view base_address, std::string_view token,
                             std::optional<std::string_view> requester_key, std::string_view conversation,
                             const Value& body, const Handler& handler, OtherAnswer other) {
  if (requester_key && !is_requester_key(*requester_key)) return core::fail(messages::invalid_web_link);
  if (!is_uuid_text(conversation)) return core::fail(messages::unknown_conversation);
  CORE_TRY(const auto client, service_client(base_address, true));

  TurnReading reading;
  TurnStreamReader reader(handler);
  auto request = turn_request(base_address, token, requester_key, conversation, body);
  request.on_head = [&](const network::https::Response& head) {
    reading.answered = true;
    reading.status = head.status;
    reading.stream = is_event_stream(head.status, head.header("Content-Type"));
    return true;
  };
  request.on_body = [&](long, std::string_view piece) {
    if (!reading.stream) {
      reading.body.append(piece.substr(0, answer_limit + 1 - std::min(answer_limit + 1, reading.body.size())));
      return reading.body.size() <= answer_limit;
    }
    auto fed = reader.feed(piece);
    if (!fed) reading.failure = fed.error().message;
    return fed && *fed == TurnStreamReader::State::reading;
  };
  const auto response = client.send(request);
  if (!reading.answered) return core::fail(messages::unreachable);
  const bool stopped = !response && response.error().kind == network::https::ErrorKind::stopped;
  if (!reading.stream) {
    if (other != OtherAnswer::dropped) {
      auto value =
          other == OtherAnswer::checked ? answer_value(reading, !response && !stopped) : lenient_value(reading);
      const bool error = value.is_object() && value.contains("error");
      (void)handler(error ? "error" : "result", std::move(value));
    }
    return core::ok();
  }
  if (reading.failure) return core::fail(*reading.failure);
  if (stopped) return core::ok();
  if (!response) return core::fail(messages::connection_interrupted);
  auto finished = reader.finish();
  if (!finished) return core::fail(finished.error().message);
  return core::ok();
}

}  // namespace

core::Result<void> stream_turn_events(std::string_view base_address, std::string_view token,
                                      std::string_view requester_key, std::string_view conversation, const Value& body,
                                      TurnRelay& relay) {
  return read_turn(
      base_address, token, requester_key, conversation, body,
      [&](std::string name, Value data) { return relay_turn_event(relay, name, std::move(data)); },
      OtherAnswer::checked);
}

core::Result<void> drain_turn_events(std::string_view base_address, std::string_view token,
                                     std::string_view requester_key, std::string_view conversation, const Value& body) {
  return read_turn(
      base_address, token, requester_key, conversation, body, [](std::string, Value) { return true; },
      OtherAnswer::dropped);
}

core::Result<void> stream_desktop_turn(std::string_view base_address, std::string_view token,
                                       std::string_view conversation, const Value& body,
                                       const TurnStreamReader::Handler& handler) {
  return read_turn(base_address, token, std::nullopt, conversation, body, handler, OtherAnswer::as_json_or_empty);
}

}  // namespace mirl::web
