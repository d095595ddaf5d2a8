/*
 * Derives the key and action of a binding from the source's input name and action number, and
 * accepts controls only when each binding carries exactly those derived values. Because the
 * derived values are stored beside their sources, a change to either derivation makes bindings
 * stored with the old result fail the check.
 */
#include "core/presets/device_controls_check.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "core/presets/messages.hpp"
#include "core/presets/source_number.hpp"
#include "core/text/utf8.hpp"

namespace core::presets {
namespace {

constexpr std::size_t most_bindings = 256;

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> layout_inputs{{
    {"layoutInputLeftSwipe", "gesture:swipe_left"},
    {"layoutInputRightSwipe", "gesture:swipe_right"},
    {"layoutInputSongSelection", "song:select"},
    {"layoutInputSongSecondSelection", "song:second_select"},
    {"layoutInputSongCompletion", "song:complete"},
}};

// Being known takes only the prefix: `layoutInputOther` is accepted although the table above lacks
// it, and its key becomes `legacy:device:layoutInputOther`.
constexpr std::array<std::string_view, 4> input_prefixes{"layoutInput", "bluetoothInput", "midiInput", "flicInput"};

std::optional<std::string> midi_key(std::string_view source_key, std::string_view prefix, std::string_view kind) {
  if (!source_key.starts_with(prefix)) return std::nullopt;
  // What follows the prefix must be a plain number up to 127. `midiInputNote60` gives
  // `midi:note:60`, while `midiInputNote128` gives none here and ends up with a legacy key.
  const auto n = plain_number(source_key.substr(prefix.size()), 127);
  if (!n) return std::nullopt;
  return "midi:" + std::string(kind) + ":" + std::to_string(*n);
}

bool known_input(std::string_view source_key) {
  return std::any_of(input_prefixes.begin(), input_prefixes.end(),
                     [&](std::string_view prefix) { return source_key.starts_with(prefix); });
}

// Two absent actions compare equal, so a binding with number 7, which has no action, is valid only
// when its `action` is absent too.
bool valid_binding(const Binding& b) {
  return text::valid_text(b.source_key, 1, 100) && known_input(b.source_key) &&
         b.key == binding_key_for_source(b.source_key) && b.source_action_id != 0 &&
         b.action == action_for_code(b.source_action_id);
}

// The set holds views into the bindings' own keys, so these must stay in place during the walk.
bool keys_differ(const std::vector<Binding>& bindings) {
  std::set<std::string_view> keys;
  for (const auto& b : bindings)
    if (!keys.insert(b.key).second) return false;
  return true;
}

}  // namespace

std::string binding_key_for_source(std::string_view source_key) {
  for (const auto& [name, key] : layout_inputs)
    if (source_key == name) return std::string(key);
  constexpr std::string_view bluetooth = "bluetoothInput";
  if (source_key.starts_with(bluetooth)) return "keyboard:" + std::string(source_key.substr(bluetooth.size()));
  if (auto key = midi_key(source_key, "midiInputController", "cc")) return *key;
  if (auto key = midi_key(source_key, "midiInputNote", "note")) return *key;
  return "legacy:device:" + std::string(source_key);
}

std::optional<std::string_view> action_for_code(std::uint16_t code) {
  switch (code) {
    case 5: return "song:previous";
    case 6: return "song:next";
    case 98: return "midi:send";
    default: return std::nullopt;
  }
}

Result<void> validate_device_controls(const Controls& c) {
  // The count is tested before the keys and bindings are walked, which bounds that work to 256
  // entries.
  const bool valid = text::valid_text(c.source_device, 0, 80) &&
                     (!c.button_style || *c.button_style == "momentary" || *c.button_style == "latch") &&
                     c.bindings.size() <= most_bindings && keys_differ(c.bindings) &&
                     std::all_of(c.bindings.begin(), c.bindings.end(), valid_binding);
  if (!valid) return fail(messages::local_device_actions_invalid);
  return ok();
}

}  // namespace core::presets
