#pragma once
// What the agenda actions need of iCalendar texts and feed addresses, behind
// one interface, so tests can stand in. This class itself reads calendars
// with core's iCalendar import (the same in the native and the browser
// build) and checks feed addresses with the feed rules.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/library/save.hpp"
#include "core/result.hpp"

namespace core::library {

class CalendarReader {
 public:
  virtual ~CalendarReader() = default;

  // The appointments of one iCalendar text in import order (ids unique, each
  // passing agenda::validate_event), or the import's message. Reads nothing
  // else; by default agenda::import_ics.
  [[nodiscard]] virtual Result<std::vector<agenda::Event>> import_ics(std::string_view text) const;

  // Nothing when `url` may be linked as the band's agenda feed, else the
  // message that says why not; by default the feed rules of feed_url.hpp.
  [[nodiscard]] virtual Result<void> check_feed_url(std::string_view url) const;
};

// Reads `ics` with `reader` and stores its appointments as the online agenda
// fetched at `fetched_at`, with store_online_agenda's rules at the clock
// `now` (an older fetch never replaces a newer one). True when the stored
// appointments changed; a calendar that does not read leaves the document
// untouched.
[[nodiscard]] Result<bool> refresh_online_agenda(LibraryState& state, const CalendarReader& reader,
                                                 std::string_view ics, std::string fetched_at, std::uint64_t now);

}  // namespace core::library
