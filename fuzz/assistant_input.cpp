// What reaches the assistant from outside: the service's event stream of a
// turn, and a LAN browser's assistant request. The first byte picks which;
// the next one, for a stream, where its body is cut into pieces.
//
// A stream gives the same events and the same end however its body is cut,
// and a handler that says stop gets nothing more; a request's verdict is
// the same for its body written canonically, and a body over the size limit
// is refused.

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "fuzz/fuzz_support.hpp"
#include "mirl/web/request_check.hpp"
#include "mirl/web/turn_stream.hpp"

namespace {

using mirl::web::TurnStreamReader;
using Event = std::pair<std::string, core::json::Value>;

struct Reading {
  std::vector<Event> events;
  std::string end;  // the failure's text, or "stopped" or "ended"
  bool operator==(const Reading&) const = default;
};

std::string end_of(const core::Result<TurnStreamReader::State>& state) {
  if (!state) return state.error().message;
  return *state == TurnStreamReader::State::stopped ? "stopped" : "ended";
}

// The body fed in pieces of `step` bytes (all at once for 0), the handler
// stopping after `most` events.
Reading read_stream(std::string_view body, std::size_t step, std::size_t most) {
  Reading out;
  TurnStreamReader reader([&](std::string name, core::json::Value data) {
    fuzz::require(out.events.size() < most, "nothing after the handler said stop");
    out.events.emplace_back(std::move(name), std::move(data));
    return out.events.size() < most;
  });
  const std::size_t piece = step == 0 ? std::max<std::size_t>(body.size(), 1) : step;
  for (std::size_t at = 0; at < body.size(); at += piece) {
    const auto state = reader.feed(body.substr(at, piece));
    if (!state || *state != TurnStreamReader::State::reading) {
      out.end = end_of(state);
      return out;
    }
  }
  out.end = end_of(reader.finish());
  return out;
}

void check_stream(std::string_view body, std::size_t step) {
  const auto whole = read_stream(body, 0, SIZE_MAX);
  fuzz::require(read_stream(body, step, SIZE_MAX) == whole, "the same events however the body is cut");
  if (whole.events.empty()) return;
  const auto stopped = read_stream(body, step, 1);
  fuzz::require(stopped.events.size() == 1 && stopped.events[0] == whole.events[0] && stopped.end == "stopped",
                "a handler's stop ends the reading");
}

void check_request(std::string_view text) {
  const auto line_end = text.find('\n');
  const std::string_view route = text.substr(0, line_end);
  const std::string_view body_text = line_end == std::string_view::npos ? "" : text.substr(line_end + 1);
  const auto body = core::json::read(body_text, body_text.size());
  if (!body) return;
  const auto verdict = mirl::web::check_web_request(route, *body);
  const std::string canonical = core::json::canonical_text(*body);
  if (canonical.size() > mirl::web::web_request_limit) fuzz::require(verdict.has_value(), "a large body is refused");
  const auto again = core::json::read(canonical, canonical.size());
  fuzz::require(again && mirl::web::check_web_request(route, *again) == verdict,
                "the verdict of the body written canonically");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto text = fuzz::text_of(data + 2, size - 2);
  if ((data[0] & 1) == 0) {
    // Some bodies repeated past the line limit, which no input of the
    // engine's usual size reaches.
    std::string long_body(text);
    while ((data[0] & 30) == 30 && !text.empty() && long_body.size() <= mirl::web::turn_line_limit) long_body += text;
    check_stream(long_body, 1 + data[1] % 64 * ((data[0] & 30) == 30 ? 4096 : 1));
  } else {
    check_request(text);
  }
  return 0;
}
