#include "app/show_api/agenda_refresh_time.hpp"

#include <cstdint>

#include "core/text/date_time.hpp"

namespace app {
namespace {

// The digits after the point: none, or the shortest group of three that
// holds every non-zero digit of the nanoseconds.
std::string fraction_text(std::int64_t nanoseconds) {
  if (nanoseconds == 0) return {};
  std::string digits = std::to_string(nanoseconds);
  digits.insert(0, 9 - digits.size(), '0');
  while (digits.size() > 3 && digits.ends_with("000")) digits.resize(digits.size() - 3);
  return "." + digits;
}

}  // namespace

std::string fetched_at_text(std::chrono::system_clock::time_point at) {
  const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch());
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  std::string text = core::text::utc_date_time_text(seconds.count());
  text.pop_back();  // the "Z"
  return text + fraction_text((since - seconds).count()) + "+00:00";
}

}  // namespace app
