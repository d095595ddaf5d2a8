#pragma once
// The request bodies of the MIDI management actions: the device edit of
// "midi/device/save" and the removal of "midi/device/delete" and
// "midi/preset/delete". Both refuse unknown members and take the array of
// exactly their values as well; the actions answer their own message when a
// body does not read.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/presets/device.hpp"
#include "core/sync/revision.hpp"

namespace core::actions {

struct DeviceEdit {
  std::string id;
  std::string name;  // as sent; the action trims it
  std::uint8_t channel = 0;
  std::string numbering;
  bool enabled = false;
  std::optional<presets::Destination> destination;  // none clears the device's own
  sync::RevisionIds heads;                          // empty for a new device
};

struct ItemRemoval {
  std::string id;
  sync::RevisionIds heads;
};

// Every member but `destination` is required; `heads` must be an array of
// texts (null included, anything else does not read).
[[nodiscard]] json::Read<DeviceEdit> device_edit_from_value(const json::Value& value,
                                                            const json::Annotations* notes = nullptr);
[[nodiscard]] json::Read<ItemRemoval> item_removal_from_value(const json::Value& value,
                                                              const json::Annotations* notes = nullptr);

}  // namespace core::actions
