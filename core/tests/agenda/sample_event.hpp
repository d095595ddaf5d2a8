#pragma once
// Small valid agenda events for the agenda tests.

#include <string>

#include "core/agenda/event.hpp"
#include "core/constants.hpp"
#include "core/text/derived_id.hpp"

namespace core::agenda::testing {

// Gives the event `uid` and the id that belongs to it.
inline void set_uid(Event& event, std::string uid) {
  event.id = text::derived_id(agenda_kind, uid);
  event.uid = std::move(uid);
}

// A timed gig that passes the event check.
inline Event sample_event(std::string uid = "20240501T200000Z-gig@example.org") {
  Event e;
  set_uid(e, std::move(uid));
  e.title = "Optreden Paradiso";
  e.location = "Weteringschans 6\nAmsterdam";
  e.description = "Soundcheck om 17:00";
  e.start = "2024-05-01T20:00:00+02:00";
  e.end = "2024-05-01T23:30:00+02:00";
  e.zone = "Europe/Amsterdam";
  e.source_present = true;
  e.source_fields = {{"CATEGORIES", "Optreden"}, {"STATUS", "CONFIRMED"}};
  return e;
}

}  // namespace core::agenda::testing
