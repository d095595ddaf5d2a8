/*
 * Sends one turn to the service and turns what comes back into events for a handler. The public
 * functions differ in what they hand to read_turn: the requester key, the handler, an optional
 * relay and the treatment of an answer that is no event stream. read_turn checks its arguments,
 * opens the request and looks at the answer head. An event stream then goes through read_events
 * piece by piece, while another answer is dropped or read up to a limit into a single event.
 */
#include "mirl/web/turn_request.hpp"

#include <array>

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "mirl/web/constants.hpp"
#include "mirl/web/messages.hpp"
#include "mirl/web/service_client.hpp"
#include "mirl/web/shapes.hpp"
#include "mirl/web/turn_stream.hpp"
#include "network/https/body_reader.hpp"

namespace mirl::web {
namespace {

using core::json::Value;
using Handler = TurnStreamReader::Handler;

constexpr std::size_t read_buffer = 8 * 1024;

// An answer that is no event stream: its status and its first MiB and one
// byte, and whether its transfer broke off.
struct OtherReading {
  long status = 0;
  std::string body;
  bool broken = false;
};

// What becomes of an answer that is no event stream.
enum class OtherAnswer { dropped, checked, as_json_or_empty };

// The single value that stands for an answer that is no event stream.
Value answer_value(const OtherReading& reading) {
  if (reading.status < 200 || reading.status > 299) return read_response(reading.status, reading.body);
  if (reading.broken) return error_object(messages::answer_interrupted);
  // The body holds at most one byte more than the limit, and that extra byte tells a too large
  // answer from one that fits exactly.
  if (reading.body.size() > answer_limit) return error_object(messages::answer_too_large);
  auto value = core::json::read(reading.body, answer_limit);
  return value ? std::move(*value) : error_object(messages::answer_unreadable);
}

// The desktop's reading: what was read of a success body, cut at 1 MiB, as
// JSON, or else an empty object.
Value lenient_value(const OtherReading& reading) {
  if (reading.status < 200 || reading.status > 299) return read_response(reading.status, reading.body);
  // Ignores the broken flag and cuts off the extra byte, so a body that stops halfway through its
  // JSON gives the empty object rather than an error.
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

OtherReading read_other_answer(network::https::BodyReader& reader) {
  OtherReading reading{reader.head().status, {}, false};
  std::array<char, read_buffer> buffer{};
  while (reading.body.size() <= answer_limit) {
    const auto got = reader.read(buffer);
    if (!got) reading.broken = true;
    if (!got || *got == 0) break;
    // With 5 bytes left to the limit, a read of 100 adds only 6, which makes the size limit plus 1
    // and ends the loop.
    reading.body.append(buffer.data(), std::min(*got, answer_limit + 1 - reading.body.size()));
  }
  return reading;
}

// The next piece of the body; none when `wait` passed without one.
core::Expected<std::optional<std::size_t>, network::https::Error> next_piece(
    network::https::BodyReader& reader, std::span<char> buffer, std::optional<std::chrono::milliseconds> wait) {
  // Only read_for can give none; without a wait the result holds a count, where 0 means the end of
  // the body.
  if (wait) return reader.read_for(buffer, *wait);
  CORE_TRY(const auto n, reader.read(buffer));
  return std::optional<std::size_t>(n);
}

// Reads the event stream to its end or until the handler stops it. Text the
// relay holds back is sent when its time is up, even while the answer is
// silent.
core::Result<void> read_events(network::https::BodyReader& reader, const Handler& handler, TurnRelay* relay) {
  TurnStreamReader events(handler);
  std::array<char, read_buffer> buffer{};
  for (;;) {
    // Asked anew on each round, because feeding events changes what is held and when it is due.
    // With nothing held, or without a relay, the read gets no time limit.
    auto got = next_piece(reader, buffer, relay == nullptr ? std::nullopt : flush_wait(*relay));
    if (!got) return core::fail(messages::connection_interrupted);
    if (!*got) {
      // The relay is set here: none comes back only when a wait was given, and that takes a relay.
      if (!flush_held_text(*relay)) return core::ok();
      continue;
    }
    if (**got == 0) break;
    CORE_TRY(const auto state, events.feed(std::string_view(buffer.data(), **got)));
    // A stop by the handler and the reader's size limit both end here as success, without a finish
    // call.
    if (state != TurnStreamReader::State::reading) return core::ok();
  }
  CORE_CHECK(events.finish());
  return core::ok();
}

core::Result<void> read_turn(std::string_view base_address, std::string_view token,
                             std::optional<std::string_view> requester_key, std::string_view conversation,
                             const Value& body, const Handler& handler, OtherAnswer other, TurnRelay* relay = nullptr) {
  if (requester_key && !is_requester_key(*requester_key)) return core::fail(messages::invalid_web_link);
  if (!is_uuid_text(conversation)) return core::fail(messages::unknown_conversation);
  CORE_TRY(const auto client, service_client(base_address, true));

  auto opened = client.open(turn_request(base_address, token, requester_key, conversation, body));
  if (!opened) return core::fail(messages::unreachable);
  // Refers into opened, which must therefore outlive all the reading below.
  auto& reader = **opened;
  if (is_event_stream(reader.head().status, reader.head().header("Content-Type")))
    return read_events(reader, handler, relay);
  if (other == OtherAnswer::dropped) return core::ok();
  const auto reading = read_other_answer(reader);
  auto value = other == OtherAnswer::checked ? answer_value(reading) : lenient_value(reading);
  // The event name follows the value's shape, not the status: a success body with an error member
  // goes out as error too.
  const bool error = value.is_object() && value.contains("error");
  (void)handler(error ? "error" : "result", std::move(value));
  return core::ok();
}

}  // namespace

core::Result<void> stream_turn_events(std::string_view base_address, std::string_view token,
                                      std::string_view requester_key, std::string_view conversation, const Value& body,
                                      TurnRelay& relay) {
  // The relay goes in twice: through the handler it receives the events, and as a pointer it sets
  // the read timeouts.
  return read_turn(
      base_address, token, requester_key, conversation, body,
      [&](std::string name, Value data) { return relay_turn_event(relay, name, std::move(data)); },
      OtherAnswer::checked, &relay);
}

core::Result<void> drain_turn_events(std::string_view base_address, std::string_view token,
                                     std::string_view requester_key, std::string_view conversation, const Value& body) {
  // The handler accepts everything, so an event stream is read on to its end or size limit instead
  // of being abandoned at the first event.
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
