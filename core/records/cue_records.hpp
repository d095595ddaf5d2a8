#pragma once
// The device-local cue records that the library document keeps beside its
// store: the band's MIDI role binding and the recorded MIDI proof runs. They
// are read from the library file's text (members given twice refuse) and
// written straight into it in declared member order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"

namespace core::records {

// One hand-over of the MIDI role.
struct Transfer {
  std::string id;
  std::string from;
  std::string to;
  bool operator==(const Transfer&) const = default;
};

// Who holds the MIDI role: the first holder and every hand-over since.
struct Ownership {
  std::string root;
  std::vector<Transfer> transfers;
  bool conflict = false;
  bool operator==(const Ownership&) const = default;
};

// The band's MIDI role binding.
struct CueBinding {
  std::string group;  // 32 hexadecimal digits
  Ownership ownership;
  bool operator==(const CueBinding&) const = default;
};

// One MIDI message of a proof run.
struct PlannedStep {
  std::string preset_id;
  std::string preset_name;
  std::string device;
  std::uint32_t at_ms = 0;
  std::vector<std::uint8_t> bytes;
  bool operator==(const PlannedStep&) const = default;
};

// One recorded MIDI proof run.
struct Rehearsal {
  std::string request_id;
  std::string song_id;
  std::string title;
  std::vector<PlannedStep> steps;
  bool operator==(const Rehearsal&) const = default;
};

// Readers of the library file's members; `notes` are the annotations of the
// text the value was read from. Null gives no binding.
[[nodiscard]] json::Read<std::optional<CueBinding>> read_cue_binding(const json::Value& value,
                                                                     const json::Annotations* notes);
[[nodiscard]] json::Read<Ownership> read_ownership(const json::Value& value, const json::Annotations* notes);
[[nodiscard]] json::Read<std::vector<Transfer>> read_transfers(const json::Value& value,
                                                               const json::Annotations* notes);
[[nodiscard]] json::Read<std::vector<Rehearsal>> read_rehearsals(const json::Value& value,
                                                                 const json::Annotations* notes);
[[nodiscard]] json::Read<std::vector<PlannedStep>> read_planned_steps(const json::Value& value,
                                                                      const json::Annotations* notes);

// The JSON value of a MIDI role's ownership.
[[nodiscard]] json::Value ownership_to_value(const Ownership& ownership);

// The JSON value of one proof run for replies and the state view.
[[nodiscard]] json::Value rehearsal_to_value(const Rehearsal& rehearsal);

// Text writers: the value only, compact, members in declared order.
void append_cue_binding_text(std::string& out, const CueBinding& binding);
// "root", "transfers", then "conflict" only when set.
void append_ownership_text(std::string& out, const Ownership& ownership);
void append_rehearsals_text(std::string& out, const std::vector<Rehearsal>& rehearsals);

}  // namespace core::records
