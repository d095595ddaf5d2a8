// An iCalendar text as a file, the agenda feed or the online agenda brings
// it. What the import takes passes the event check, comes sorted, and reads
// back from its JSON form unchanged.

#include "core/agenda/check.hpp"
#include "core/agenda/event_json.hpp"
#include "core/agenda/ics/import_ics.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto events = core::agenda::import_ics(fuzz::text_of(data, size));
  if (!events) return 0;
  fuzz::require(events->size() <= core::agenda::max_ics_events, "at most 1,000 events");
  for (std::size_t i = 0; i < events->size(); ++i) {
    const auto& event = (*events)[i];
    fuzz::require(core::agenda::validate_event(event).ok(), "every event passes the event check");
    const auto back = core::agenda::event_from_json(core::agenda::event_to_json(event));
    fuzz::require(back && *back == event, "an event reads back from its JSON form");
    if (i > 0) fuzz::require((*events)[i - 1].start <= event.start, "events come sorted by start");
  }
  return 0;
}
