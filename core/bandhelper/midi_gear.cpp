/*
 * Turns the export's device and preset rows into checked library records. The devices are made
 * first, since converting a preset's cue needs them; import_presets then settles the ids of all
 * taken rows before it makes the first preset, so that links and pairings can point forward as
 * well as back. Each row is moved into its record's source fields and read from there. A device or
 * preset that fails its check ends the import, while a cue that does not convert or a pairing that
 * does not resolve only blocks that preset and adds a warning.
 */
#include "core/bandhelper/midi_gear.hpp"

#include <map>

#include "core/bandhelper/messages.hpp"
#include "core/bandhelper/preset_messages.hpp"
#include "core/presets/device_check.hpp"
#include "core/presets/preset_check.hpp"
#include "core/presets/source_number.hpp"
#include "core/text/derived_id.hpp"
#include "core/text/utf8.hpp"

namespace core::bandhelper {
namespace {

constexpr std::size_t max_port_name_chars = 160;

std::string device_warning(std::string_view key, std::string_view rest) {
  return std::string(messages::source_device_prefix) + std::string(key) + std::string(rest);
}

// The row goes into the device's source fields, and is read there.
Result<presets::Device> device_of(const std::string& key, Row&& taken, const Context& context) {
  presets::Device device;
  device.source_fields = std::move(taken);
  const Row& row = device.source_fields;
  const std::string_view numbering = row_field(row, "numbering");
  // Compared as text: empty counts as "1", and anything else, such as "3" or "01", is refused.
  if (numbering.empty() || numbering == "1") device.numbering = "0..127";
  else if (numbering == "2") device.numbering = "1..128";
  else return fail(messages::numbering_unknown);
  CORE_TRY(const std::int64_t channel, presets::parse_numbers(row_field(row, "channel")));
  // Tested before the value is narrowed to eight bits; otherwise a channel of 257 would be stored
  // as 1.
  if (channel < 1 || channel > 16) return fail(messages::source_channel_range);
  // Made from the row key alone, so the device's name and port have no part in its id.
  device.id = text::derived_id("device", key);
  device.name = std::string(row_field(row, "name"));
  device.channel = static_cast<std::uint8_t>(channel);
  device.port = std::string(row_field(row, "port"));
  // Without a match the destination stays empty, which import_devices reports as a warning for a
  // named port.
  if (const auto it = context.port_destinations.find(device.port); it != context.port_destinations.end())
    device.destination = it->second;
  device.source_id = key;
  CORE_CHECK(presets::validate_device(device));
  return device;
}

// After the cue's, which the same walk over the row reads.
enum PresetField : std::size_t {
  // Counts on from the cue's fields, so the positions of both groups fit in one list of names.
  name_field = after_cue_fields,
  pinned_field,
  pinned_breaks_field,
  pinned_pauses_field,
  midi_presets_field,
  paired_preset_field
};

// The names here must stand in the order of PresetField, because fields are fetched by position: a
// name added in only one of the two places would shift the reads after it. The list is built on
// the first call and then shared.
const FieldNames& preset_fields() {
  static const FieldNames names(cue_field_names,
                                {"name", "pinned", "pinnedBreaks", "pinnedPauses", "midiPresets", "pairedPreset"});
  return names;
}

// The row's paired preset into its source fields, or the warning and block.
// `paired` is a view into the source fields, read before they change.
void pair_preset(presets::Preset& preset, const std::string& key, std::string_view paired, const IdIndex& preset_map,
                 std::vector<std::string>& warnings) {
  // Empty and "0" both mean no pairing, and give neither a warning nor a block.
  if (paired.empty() || paired == "0") return;
  // A pairing counts only with another taken row. What is stored is that row's preset id, not its
  // key.
  if (const std::string* found = preset_map.find(paired); paired != key && found != nullptr) {
    preset.source_fields["divadi.paired_preset"] = *found;
    return;
  }
  warnings.push_back(std::string(messages::preset_prefix) + key + ": " +
                     std::string(messages::paired_preset_unresolved));
  // A reason set earlier by a failed cue is kept; the pairing still shows up through its own
  // warning above.
  if (!preset.blocked_reason) preset.blocked_reason = std::string(messages::paired_preset_unresolved);
}

// Makes `preset` (a default-made one, in its place in the list) the preset
// of the row. The row goes into the preset's source fields, and is read
// there: the paired preset is the only field added, after every read.
Result<void> make_preset(presets::Preset& preset, const std::string& key, const std::string& id, Row&& taken,
                         const std::vector<presets::Device>& devices, const Rows& osc_devices,
                         const IdIndex& preset_map, const Context& context, std::vector<std::string>& warnings) {
  preset.source_fields = std::move(taken);
  const Row& row = preset.source_fields;
  const RowFields fields(row, preset_fields());
  preset.id = id;
  preset.name = std::string(fields[name_field]);
  preset.source_id = key;
  preset.trigger.active = row_is_active(fields, context);
  // Only the exact text "1" sets these three flags; an empty field or any other text leaves them
  // off.
  preset.trigger.pinned = fields[pinned_field] == "1";
  preset.trigger.pinned_breaks = fields[pinned_breaks_field] == "1";
  preset.trigger.pinned_pauses = fields[pinned_pauses_field] == "1";
  preset.trigger.attached = linked_preset_ids(fields[midi_presets_field], preset_map);
  // The error is handled here instead of returned: the preset stays in the list with its name and
  // links but without steps, and the reason goes both to the warnings and to the preset.
  auto cue = convert_preset_messages(fields, devices, osc_devices, context);
  if (cue) {
    preset.steps = std::move(cue->steps);
    preset.trigger.osc = std::move(cue->osc);
    add_preset_warnings(cue->warnings, key, warnings);
  } else {
    const std::string& reason = cue.error().message;
    warnings.push_back(std::string(messages::preset_prefix) + key + std::string(messages::blocked_infix) + reason);
    preset.blocked_reason = reason;
  }
  pair_preset(preset, key, fields[paired_preset_field], preset_map, warnings);
  // Checked last, with the pairing and any block in place. A blocked preset has to pass too, since
  // a failure here ends the import.
  return presets::validate_preset(preset);
}

}  // namespace

Result<void> check_port_destinations(const Context& context) {
  if (context.port_destinations.size() > max_port_destinations) return fail(messages::too_many_port_links);
  // Holds views and pointers into `context`, which stays unchanged throughout, so nothing is
  // copied.
  std::map<std::string_view, const presets::Destination*> seen;
  for (const auto& [port, destination] : context.port_destinations) {
    if (!text::valid_text(port, 1, max_port_name_chars) || port == "All Ports" || port == "0")
      return fail(messages::link_named_port);
    CORE_CHECK(presets::check_own_midi_destination(destination));
    // An id already seen keeps its first destination, and the new one is compared with that. Two
    // ports may thus share one destination if its data are equal throughout.
    const auto [earlier, added] = seen.emplace(destination.id, &destination);
    if (!added && !(*earlier->second == destination)) return fail(messages::destination_conflict);
  }
  return ok();
}

Result<std::vector<presets::Device>> import_devices(json::Value& exported, const Context& context,
                                                    std::vector<std::string>& warnings) {
  CORE_TRY(RowList rows, take_table(exported, "midi_device"));
  std::vector<presets::Device> devices;
  for (auto& [key, row] : rows) {
    if (!row_taken(row, context)) continue;
    CORE_TRY(presets::Device device, device_of(key, std::move(row), context));
    // An empty port cannot have a destination, as check_port_destinations asks for at least one
    // character, so the two warnings exclude each other.
    if (device.port.empty()) warnings.push_back(device_warning(key, messages::all_ports_used));
    else if (!device.destination) warnings.push_back(device_warning(key, messages::port_unlinked));
    devices.push_back(std::move(device));
  }
  // Runs after all rows, as any device may be the one that uses a port. A skipped row does not
  // count, so a link to its port alone is refused.
  for (const auto& [port, destination] : context.port_destinations) {
    bool used = false;
    for (const presets::Device& device : devices) used = used || device.port == port;
    if (!used) return fail(messages::port_link_without_device);
  }
  return devices;
}

Result<ImportedPresets> import_presets(json::Value& exported, const std::vector<presets::Device>& devices,
                                       const Context& context, std::vector<std::string>& warnings) {
  CORE_TRY(RowList rows, take_table(exported, "midi_preset"));
  CORE_TRY(const Rows osc_devices, read_table(exported, "osc_device"));
  ImportedPresets out;
  // Done before the rows are moved into presets, since it reads them to decide which are taken.
  out.preset_map = taken_row_ids(rows, context, "preset");
  const IdIndex preset_index(out.preset_map);
  out.presets.reserve(out.preset_map.size());
  // The taken keys are some of the rows' keys, in the same order.
  auto id = out.preset_map.begin();
  for (auto& [key, row] : rows) {
    // Walks rows and ids in step. With rows 1, 2 and 3 of which 2 is not taken, the map holds 1
    // and 3: row 2 is compared with 3 and skipped, then row 3 matches. `id` moves on only after a
    // match.
    if (id == out.preset_map.end() || id->first != key) continue;
    CORE_CHECK(make_preset(out.presets.emplace_back(), key, id->second, std::move(row), devices, osc_devices,
                           preset_index, context, warnings));
    ++id;
  }
  return out;
}

void add_preset_warnings(const std::vector<std::string>& found, std::string_view key,
                         std::vector<std::string>& warnings) {
  for (const std::string& warning : found)
    warnings.push_back(std::string(messages::preset_prefix) + std::string(key) + ": " + warning);
}

// A piece that is no known key is dropped without a warning, unlike an unresolved pairing. If only
// 9 is known, "5,9" gives one id, and "5, 9" none because of the space.
std::vector<std::string> linked_preset_ids(std::string_view list, const IdIndex& presets) {
  std::vector<std::string> ids;
  if (list.empty()) return ids;
  for (const std::string_view piece : Pieces(list, ','))
    if (const std::string* found = presets.find(piece)) ids.push_back(*found);
  return ids;
}

}  // namespace core::bandhelper
