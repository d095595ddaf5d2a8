#pragma once
// The two updates of the library document that other subsystems ask for:
// replacing the band's MIDI role binding and storing a fetched online agenda.
// Both follow the update rule and save only when something changes.

#include <cstdint>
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
// with `source_present` false; when they would take the cache past 1,000
// events, those that ended longest ago are dropped (never a fetched one).
// A `fetched_at` more than 24 hours after `now` (this device's clock, whole
// seconds since 1970) is refused with "Agendaversie ongeldig", so that a
// wrong clock elsewhere cannot keep every later fetch out. True when the
// stored appointments changed.
[[nodiscard]] Result<bool> store_online_agenda(LibraryState& state, agenda::Cache cache, std::uint64_t now);

}  // namespace core::library
