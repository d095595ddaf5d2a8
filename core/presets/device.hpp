#pragma once
// MIDI devices and their own destinations: the `device:` items of the
// library. Reading takes the shapes and number widths only; the rules of the
// values are the device check's (core/presets/device_check.hpp).

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/records/source_fields.hpp"

namespace core::presets {

// Where a device's messages go when it has an output of its own: an RTP-MIDI
// network session or a Bluetooth or USB MIDI connection of an Android device.
// Several devices may carry equal copies of one destination.
struct Destination {
  std::string id;
  std::string name;
  std::string transport;  // "rtp_midi" or "android_midi" once checked

  bool operator==(const Destination&) const = default;
};

struct Device {
  std::string id;
  std::string name;
  // The default channel for new steps of this device; existing steps keep theirs.
  std::uint8_t channel = 1;
  // How the front end shows program, bank and controller numbers; the stored
  // values are always the wire values.
  std::string numbering;
  // The source port the device came with; empty when it has none.
  std::string port;
  std::optional<Destination> destination;
  std::optional<bool> enabled;  // unset: follows the source field "active"
  std::optional<std::string> source_id;
  records::SourceFields source_fields;

  bool operator==(const Device&) const = default;
};

// The object {id, name, transport} or the array of exactly those three texts;
// unknown members are refused.
[[nodiscard]] json::Read<Destination> destination_from_value(const json::Value& value,
                                                             const json::Annotations* notes = nullptr);
[[nodiscard]] json::Value destination_to_value(const Destination& destination);

// The object of the nine members, each at most once and unknown ones refused,
// or the array of their values of which the first five are required. Null
// for destination, enabled or source_id means none.
[[nodiscard]] json::Read<Device> device_from_value(const json::Value& value, const json::Annotations* notes = nullptr);
// `destination` and `enabled` only when set; `source_id` (null when none) and
// `source_fields` always.
[[nodiscard]] json::Value device_to_value(const Device& device);

}  // namespace core::presets
