#pragma once
// The recent problems the user ran into, for the diagnostics report: the
// text of each failed request, redacted, at most 30 lines per app, kept in
// memory only (gone when the process ends).
//
// Lines are compared after redaction, so two messages that differ only in
// what was redacted count as one; a line equal to the newest is dropped, and
// a line that redacts to nothing is not kept. One lock guards the store;
// should a capture fail while it holds the lock (out of memory), the store
// stops for the rest of the process: later captures are dropped and reads
// are empty. Any thread.

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace network::diagnostics {

// The app whose lines this program captures.
inline constexpr std::string_view own_log_target = "zezododa";
inline constexpr std::size_t max_log_lines = 30;

class LogStore {
 public:
  // Keeps `line` redacted as the newest line of this program's target.
  void capture(std::string_view line);
  // The target's lines, oldest first; none for an unknown target.
  [[nodiscard]] std::vector<std::string> lines(std::string_view target) const;

 private:
  mutable std::mutex mutex_;
  bool broken_ = false;
  std::map<std::string, std::deque<std::string>, std::less<>> targets_;
};

// The process-wide store.
[[nodiscard]] LogStore& log_store();

inline void capture_log(std::string_view line) { log_store().capture(line); }
[[nodiscard]] inline std::vector<std::string> captured_lines(std::string_view target) {
  return log_store().lines(target);
}

}  // namespace network::diagnostics
