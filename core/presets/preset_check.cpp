#include "core/presets/preset_check.hpp"

#include <algorithm>

#include "core/presets/messages.hpp"
#include "core/presets/midi_message_check.hpp"
#include "core/presets/osc_check.hpp"
#include "core/presets/preset_links.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"

namespace core::presets {

bool any_invalid_id(std::span<const std::string> ids) {
  return std::any_of(ids.begin(), ids.end(), [](const std::string& id) { return !text::is_uuid_text(id); });
}

namespace {

constexpr std::size_t most_links = 128;
constexpr std::size_t most_steps = 128;
constexpr std::uint16_t most_delay_ms = 10'000;

// valid_text has checked the UTF-8, which is_blank would check again for
// every preset and step; a name that starts with a visible ASCII character,
// as most do, is no blank without a look for white space at both its ends.
bool valid_name(const std::string& name, std::size_t most) {
  if (!text::valid_text(name, 1, most)) return false;
  return (name.front() > ' ' && name.front() < 0x7F) || !text::unicode::trim_white_space(name).empty();
}

Result<void> check_links(const PresetOptions& trigger) {
  if (trigger.attached.size() > most_links || any_invalid_id(trigger.attached) || trigger.osc.size() > most_links)
    return fail(messages::preset_links_invalid);
  for (const auto& osc : trigger.osc) CORE_CHECK(validate_osc(osc));
  return ok();
}

bool valid_own_fields(const Preset& p) {
  return valid_name(p.name, 80) && p.steps.size() <= most_steps &&
         records::validate_source_fields(p.source_id, p.source_fields) &&
         (!p.blocked_reason || text::valid_text(*p.blocked_reason, 1, 300));
}

Result<void> check_step(const Step& step) {
  if (!valid_name(step.device, 80) || step.delay_ms > most_delay_ms)
    return fail(messages::preset_target_or_wait_invalid);
  CORE_CHECK(check_midi_message(step.message));
  return ok();
}

}  // namespace

Result<void> validate_preset(const Preset& preset) {
  CORE_CHECK(check_links(preset.trigger));
  CORE_CHECK(paired_preset_id(preset));
  if (!valid_own_fields(preset)) return fail(messages::midi_preset_invalid);
  for (const auto& step : preset.steps) CORE_CHECK(check_step(step));
  return ok();
}

}  // namespace core::presets
