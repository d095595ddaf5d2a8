#pragma once
// The cue of one BandHelper preset row: its program, controller and raw MIDI
// texts as preset steps, its OSC texts as OSC messages. A message here does
// not end the import; the caller blocks that one preset with it.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bandhelper/context.hpp"
#include "core/bandhelper/tables.hpp"
#include "core/presets/device.hpp"
#include "core/presets/message.hpp"
#include "core/presets/osc.hpp"
#include "core/result.hpp"

namespace core::bandhelper {

struct PresetMessages {
  std::vector<presets::Step> steps;  // programs, then controllers, then at most one raw step
  std::vector<presets::Osc> osc;
  std::vector<std::string> warnings;  // without the preset's prefix
};

// The first device whose source id is `source` and whose source row is not
// marked inactive; null when there is none. The pointer points into `devices`.
[[nodiscard]] const presets::Device* find_source_device(std::string_view source,
                                                        const std::vector<presets::Device>& devices);

// The fields the cue is read from, by slot; a caller that reads more of a
// row in the same walk names its own fields after these (FieldNames with
// cue_field_names leading), from after_cue_fields on.
inline constexpr std::array<std::string_view, 7> cue_field_names = {
    "midiPrograms", "port", "midiControllers", "midiRaw", "midiDevice", "oscMessages", "midiFile"};
enum CueField : std::size_t {
  programs_field = own_fields,
  port_field,
  controllers_field,
  raw_field,
  raw_device_field,
  osc_field,
  file_field,
  after_cue_fields
};

// Reads `midiPrograms`, `midiControllers`, `midiRaw` (to `midiDevice` or
// `port`), `oscMessages` (to the `osc_device` rows) and `midiFile` of a row
// whose fields were read with cue_field_names leading, in that order; the
// first failure is the answer. Entries for devices or OSC targets that are
// not imported, inactive or of another project are left out; an OSC target
// the export lacks gives a warning. A set `midiFile` always gives
// "SMF-bestand bewaard; afspeelondersteuning ontbreekt".
[[nodiscard]] Result<PresetMessages> convert_preset_messages(const RowFields& fields,
                                                             const std::vector<presets::Device>& devices,
                                                             const Rows& osc_devices, const Context& context);

}  // namespace core::bandhelper
