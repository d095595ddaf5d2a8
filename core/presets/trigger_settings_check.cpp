/*
 * Decides whether trigger settings may be used by testing all the rules in one expression, with a
 * single message for every failure, so a caller cannot tell which rule failed.
 */
#include "core/presets/trigger_settings_check.hpp"

#include <algorithm>
#include <set>
#include <string_view>

#include "core/presets/messages.hpp"
#include "core/presets/preset_check.hpp"

namespace core::presets {
namespace {

constexpr std::size_t most_accompany_devices = 128;
constexpr std::uint32_t most_pause_ms = 10'000;

// The set drops repeats, so a smaller size shows that there was one. Its views point into `ids`,
// which outlives it.
bool all_different(const std::vector<std::string>& ids) {
  return std::set<std::string_view>(ids.begin(), ids.end()).size() == ids.size();
}

// Sorting a copy leaves the planning order itself alone. {1, 4, 6, 2, 3, 5} sorts to the full
// list; {1, 1, 2, 3, 4, 5} does not.
bool each_component_once(const std::vector<std::uint8_t>& order) {
  auto sorted = order;
  std::sort(sorted.begin(), sorted.end());
  return sorted == std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6};
}

}  // namespace

Result<void> validate_trigger_settings(const TriggerSettings& s) {
  const bool valid = !(s.devices_only && s.all_presets) && s.accompany_devices.size() <= most_accompany_devices &&
                     !any_invalid_id(s.accompany_devices) && all_different(s.accompany_devices) &&
                     s.between_presets_ms <= most_pause_ms && s.after_component_ms <= most_pause_ms &&
                     each_component_once(s.component_order);
  if (!valid) return fail(messages::invalid_trigger_settings);
  return ok();
}

}  // namespace core::presets
