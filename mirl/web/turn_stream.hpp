#pragma once
// Reading the server-sent events of a streamed assistant turn.
//
// `TurnStreamReader` takes the body of an event-stream answer in pieces as
// they arrive and hands every complete event to the caller as it completes:
// - lines end at LF (trailing CR and LF are removed); a line longer than
//   512 KiB arrives as several lines of at most 512 KiB each (the limit
//   counts the line feed), cut before a UTF-8 sequence that would not fit,
//   so a well-formed stream is never cut inside a character;
// - a line that is not well-formed UTF-8 fails the stream with "Verbinding
//   met Mirl onderbroken";
// - "event:" names the event (trimmed, its first 32 characters), "data:"
//   lines join with LF (one space after the colon dropped), an empty line
//   dispatches: empty data dispatches nothing, data that is not JSON is
//   null, an event without a name is "message"; a comment line (":") is
//   the event "ping" with an empty object, at once, whatever is being built;
//   other lines are ignored;
// - after 8 MiB of body the stream counts as ended; at the end a last line
//   without its line feed is still read, while the data of an event whose
//   empty line never came is dropped.
// The handler answers whether reading goes on; once it said no, or the
// stream failed or ended, the reader takes nothing more.
//
// `is_event_stream` tells an event-stream answer by its status (200 to 299)
// and Content-Type (printable ASCII or tab, beginning "text/event-stream").

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace mirl::web {

inline constexpr std::size_t turn_stream_limit = 8 * 1024 * 1024;
inline constexpr std::size_t turn_line_limit = 512 * 1024;

[[nodiscard]] bool is_event_stream(long status, std::optional<std::string_view> content_type);

class TurnStreamReader {
 public:
  using Handler = std::function<bool(std::string name, core::json::Value data)>;
  enum class State { reading, stopped, ended };

  explicit TurnStreamReader(Handler handler) : handler_(std::move(handler)) {}

  // Reads the next piece of the body.
  core::Result<State> feed(std::string_view piece);
  // The body ended.
  core::Result<State> finish();

 private:
  core::Result<void> take_line(std::string_view line);
  core::Result<void> cut_long_line();
  bool handle_line(std::string_view line);
  bool dispatch();

  Handler handler_;
  State state_ = State::reading;
  std::size_t total_ = 0;
  std::string line_;
  std::string name_;
  std::string data_;
};

}  // namespace mirl::web
