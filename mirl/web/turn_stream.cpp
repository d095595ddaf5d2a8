#include "mirl/web/turn_stream.hpp"

#include <algorithm>

#include "core/json/reader.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "mirl/web/messages.hpp"

namespace mirl::web {
namespace {

constexpr std::size_t name_limit = 32;

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes a sequence with this first byte takes; 0 for a continuation
// byte or a byte no sequence begins with.
std::size_t sequence_length(char first) {
  const auto c = static_cast<unsigned char>(first);
  if (c < 0x80) return 1;
  if ((c >> 5) == 0x6) return 2;
  if ((c >> 4) == 0xE) return 3;
  if ((c >> 3) == 0x1E) return 4;
  return 0;
}

// The end of `text` or, when its last sequence is incomplete, that
// sequence's start. Malformed text keeps its end: the UTF-8 check refuses it.
std::size_t last_boundary(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && text.size() - start < 3 && is_continuation(text[start - 1])) --start;
  if (start == 0) return text.size();
  --start;
  return sequence_length(text[start]) > text.size() - start ? start : text.size();
}

// The first `most` characters of well-formed text.
std::string_view first_characters(std::string_view text, std::size_t most) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < most && at < text.size(); ++n) (void)core::text::utf8::next(text, at);
  return text.substr(0, at);
}

}  // namespace

bool is_event_stream(long status, std::optional<std::string_view> content_type) {
  if (status < 200 || status > 299 || !content_type) return false;
  const bool printable = std::all_of(content_type->begin(), content_type->end(),
                                     [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
  return printable && content_type->starts_with("text/event-stream");
}

core::Result<TurnStreamReader::State> TurnStreamReader::feed(std::string_view piece) {
  while (state_ == State::reading && !piece.empty()) {
    if (total_ == turn_stream_limit) return finish();
    const auto take = std::min({piece.size(), turn_line_limit - line_.size(), turn_stream_limit - total_});
    const auto end = piece.substr(0, take).find('\n');
    const auto used = end == std::string_view::npos ? take : end + 1;
    line_.append(piece.substr(0, used));
    piece.remove_prefix(used);
    total_ += used;
    if (end != std::string_view::npos) {
      std::string line;
      line.swap(line_);
      CORE_CHECK(take_line(line));
    } else if (line_.size() == turn_line_limit) {
      CORE_CHECK(cut_long_line());
    }
  }
  if (state_ == State::reading && total_ == turn_stream_limit) return finish();
  return state_;
}

core::Result<TurnStreamReader::State> TurnStreamReader::finish() {
  if (state_ != State::reading) return state_;
  if (!line_.empty()) {
    std::string line;
    line.swap(line_);
    CORE_CHECK(take_line(line));
  }
  if (state_ == State::reading) state_ = State::ended;
  return state_;
}

// A full read that found no line feed: the longest start that ends on a
// character boundary is a line of its own, the rest begins the next.
core::Result<void> TurnStreamReader::cut_long_line() {
  const auto keep = last_boundary(line_);
  std::string line = line_.substr(0, keep);
  line_.erase(0, keep);
  return take_line(line);
}

core::Result<void> TurnStreamReader::take_line(std::string_view line) {
  if (!core::text::utf8::is_valid(line)) {
    state_ = State::stopped;
    return core::fail(messages::connection_interrupted);
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (!handle_line(line)) state_ = State::stopped;
  return core::ok();
}

bool TurnStreamReader::handle_line(std::string_view line) {
  if (line.empty()) return dispatch();
  if (line.starts_with(':')) return handler_("ping", core::json::Value::object());
  if (line.size() >= 6 && line.starts_with("event:")) {
    name_ = first_characters(core::text::unicode::trim_white_space(line.substr(6)), name_limit);
  } else if (line.starts_with("data:")) {
    auto rest = line.substr(5);
    if (rest.starts_with(' ')) rest.remove_prefix(1);
    if (!data_.empty()) data_ += '\n';
    data_ += rest;
  }
  return true;
}

bool TurnStreamReader::dispatch() {
  std::string name = name_.empty() ? "message" : std::move(name_);
  name_.clear();
  if (data_.empty()) return true;
  auto value = core::json::read(data_, turn_stream_limit);
  data_.clear();
  return handler_(std::move(name), value ? std::move(*value) : core::json::Value());
}

}  // namespace mirl::web
