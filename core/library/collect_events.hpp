#pragma once
// The agenda the band sees: the library's own appointments (which carry the
// set list links) merged with the cached online agenda.

#include <vector>

#include "core/agenda/event.hpp"
#include "core/library/document.hpp"

namespace core::library {

// The library's appointments in item-key order, each replaced in place by
// its online version (keeping the library's `set_id`) when the online agenda
// holds it, then the online appointments without a library item in the
// online agenda's order. While an online agenda is stored, library
// appointments it lacks show `source_present` false. An appointment whose
// library item is in conflict is left out, online version included.
[[nodiscard]] std::vector<agenda::Event> collect_events(const Data& document);

}  // namespace core::library
