/*
 * Redacts each line before storing it, so the map never holds raw text and readers get copies made
 * under the lock.
 */
#include "network/diagnostics/log_store.hpp"

#include "network/diagnostics/redact.hpp"

namespace network::diagnostics {

void LogStore::capture(std::string_view line) {
  const std::lock_guard lock(mutex_);
  if (broken_) return;
  try {
    auto& queue = targets_[std::string(own_log_target)];
    std::string redacted = redact(line);
    if (redacted.empty() || (!queue.empty() && queue.back() == redacted)) return;
    // Only one line is added per call, so the trim below removes at most the oldest one: a 31st
    // line pushes out the first.
    queue.push_back(std::move(redacted));
    while (queue.size() > max_log_lines) queue.pop_front();
  } catch (...) {
    broken_ = true;
  }
}

std::vector<std::string> LogStore::lines(std::string_view target) const {
  const std::lock_guard lock(mutex_);
  if (broken_) return {};
  const auto it = targets_.find(target);
  if (it == targets_.end()) return {};
  return {it->second.begin(), it->second.end()};
}

LogStore& log_store() {
  static LogStore store;
  return store;
}

}  // namespace network::diagnostics
