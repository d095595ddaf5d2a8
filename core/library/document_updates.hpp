#pragma once
// The two updates of the library document that other subsystems ask for:
// replacing the band's MIDI role binding and storing a fetched online agenda.
// Both follow the update rule and save only when something changes.

#include <optional>

#include "core/agenda/event.hpp"
#include "core/records/cue_records.hpp"
#include "core/library/save.hpp"
#include "core/result.hpp"

namespace core::library {

// Puts `binding` (or none) in place of the document's binding after checking
// it; setting the binding it already holds writes nothing.
[[nodiscard]] Result<void> set_cue_binding(LibraryState& state, std::optional<records::CueBinding> binding);

// Stores a fetched cache unless it is older than the stored one. Appointments
// of the stored cache that the fetch lacks are kept behind the fetched ones
// with `source_present` false. True when the stored appointments changed.
[[nodiscard]] Result<bool> store_online_agenda(LibraryState& state, agenda::Cache cache);

}  // namespace core::library
