#pragma once
// Device controls: the local inputs of this device (gestures and song buttons
// of the screen, Bluetooth keys, MIDI notes and controllers) bound to show
// actions. Kept in the library document, never synchronised.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/json/value.hpp"

namespace core::presets {

// One input bound to one action. The source's own input name and action
// number are kept beside the key and action derived from them.
struct Binding {
  std::string key;
  std::string source_key;
  std::uint16_t source_action_id = 0;
  std::optional<std::string> action;

  bool operator==(const Binding&) const = default;
};

struct Controls {
  std::string source_device;
  std::optional<std::string> button_style;
  std::vector<Binding> bindings;

  bool operator==(const Controls&) const = default;
};

// The position 0 to 3 of a member name of `Binding` in declared order, or the
// unknown-member error that names the four members.
[[nodiscard]] json::Read<std::size_t> binding_field(std::string_view name);

// An array of bindings, each an object (`key`, `source_key` and
// `source_action_id` required) or an array of exactly its four values.
[[nodiscard]] json::Read<std::vector<Binding>> binding_list_from_value(const json::Value& value,
                                                                       const json::Annotations* notes = nullptr);

// Null gives none. Otherwise the object (every member may be missing) or the
// array of up to three values; unknown members and members given twice are
// refused.
[[nodiscard]] json::Read<std::optional<Controls>> device_controls_from_value(const json::Value& value,
                                                                             const json::Annotations* notes = nullptr);

// Every member, `button_style` and `action` as null when absent.
[[nodiscard]] json::Value device_controls_to_value(const Controls& controls);
// The compact object text in declared member order, as the library file
// holds it.
void append_device_controls_text(std::string& out, const Controls& controls);

}  // namespace core::presets
