/*
 * Reads the bodies of device edits and removals into typed structs, through a record reader opened
 * with a fixed shape. The name arrays give the members their positions, and the reads refer to
 * members by those positions. The first member that does not read ends the function with its
 * error, so a caller never gets a half-filled struct.
 */
#include "core/actions/management_requests.hpp"

#include <array>
#include <string_view>

#include "core/sync/store_reader.hpp"

namespace core::actions {
namespace {

// The order matters: the reads below use these positions, 0 for "id" up to 6 for "heads". Moving a
// name means renumbering its read.
constexpr std::array<std::string_view, 7> edit_names{"id",      "name",        "channel", "numbering",
                                                     "enabled", "destination", "heads"};
constexpr json::RecordShape edit_shape{"Edit", edit_names, json::Unknown::refuse, edit_names.size()};

constexpr std::array<std::string_view, 2> removal_names{"id", "heads"};
constexpr json::RecordShape removal_shape{"Delete", removal_names, json::Unknown::refuse, removal_names.size()};

}  // namespace

json::Read<DeviceEdit> device_edit_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, edit_shape, notes));
  DeviceEdit edit;
  CORE_TRY(edit.id, r.text(0));
  CORE_TRY(edit.name, r.text(1));
  CORE_TRY(const auto channel, r.unsigned_number(2, UINT8_MAX));
  // The read is bounded by UINT8_MAX, so this narrowing keeps the value: 200 stays 200, while 300,
  // which would wrap to 44, does not get here.
  edit.channel = static_cast<std::uint8_t>(channel);
  CORE_TRY(edit.numbering, r.text(3));
  CORE_TRY(edit.enabled, r.flag(4));
  CORE_TRY(edit.destination, r.optional_nested<presets::Destination>(5, presets::destination_from_value));
  CORE_TRY(edit.heads, r.nested<sync::RevisionIds>(6, sync::revision_ids_from_value));
  return edit;
}

json::Read<ItemRemoval> item_removal_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, removal_shape, notes));
  ItemRemoval removal;
  CORE_TRY(removal.id, r.text(0));
  CORE_TRY(removal.heads, r.nested<sync::RevisionIds>(1, sync::revision_ids_from_value));
  return removal;
}

}  // namespace core::actions
