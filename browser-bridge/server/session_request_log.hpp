#pragma once
// What a browser session keeps to take each request once and in order: the
// highest sequence number accepted, the ids it accepted (at most 100,000)
// and its most recent replies as sent (at most 128 and 32 MiB together,
// oldest dropped first), so a repeated request gets its reply again byte
// for byte and never runs twice.
//
// One session's own record; not shared, no lock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

inline constexpr std::size_t most_stored_replies = 128;
inline constexpr std::size_t most_stored_reply_bytes = 32 * 1024 * 1024;
inline constexpr std::size_t most_request_ids = 100'000;
inline constexpr std::size_t path_limit = 80;  // bytes; a path must be shorter

// The outcome of the checks before a request is dispatched.
struct Intake {
  enum class Kind { end, answer, dispatch } kind;
  // end: the reason; answer: the reply to send as it is; dispatch: the id.
  std::string text;
};

class RequestLog {
 public:
  // Sequence, epoch, id, the stored reply or the "al verwerkt" answer, and
  // the id limit, in that order; path and body are the dispatcher's.
  [[nodiscard]] Intake take(const core::json::Value& message, std::string_view epoch);

  // Keeps `reply`, the exact text sent for `id`.
  void store(std::string id, std::string reply);

  [[nodiscard]] std::size_t stored_replies() const { return replies_.size(); }

 private:
  std::uint64_t last_seq_ = 0;
  std::set<std::string> seen_ids_;
  std::deque<std::pair<std::string, std::string>> replies_;
  std::size_t reply_bytes_ = 0;
};

// A reply as text, written straight from `result` without a copy of its
// value: {"type":"reply","id","ok":true,"value"} or {…,"ok":false,"error"},
// with `endpoints` when given, members in byte order of their keys.
[[nodiscard]] std::string reply_text(std::string_view id, const core::Result<core::json::Value>& result,
                                     const core::json::Value* endpoints = nullptr);

// {"type":"reply","id","ok":false,"error"} as text.
[[nodiscard]] std::string refusal_text(std::string_view id, std::string_view error);

}  // namespace browser_bridge::server
