/*
 * Supplies the default calendar reading and feed address check, both handed on to the agenda code,
 * and a refresh that stores what a reader gives.
 */
#include "core/library/calendar_reader.hpp"

#include <utility>

#include "core/agenda/feed_url.hpp"
#include "core/agenda/ics/import_ics.hpp"
#include "core/library/document_updates.hpp"

namespace core::library {

Result<std::vector<agenda::Event>> CalendarReader::import_ics(std::string_view text) const {
  return agenda::import_ics(text);
}

Result<void> CalendarReader::check_feed_url(std::string_view url) const { return agenda::check_feed_url(url); }

Result<bool> refresh_online_agenda(LibraryState& state, const CalendarReader& reader, std::string_view ics,
                                   std::string fetched_at, std::uint64_t now) {
  // Reading comes first, so its error returns before `state` is handed to anything.
  CORE_TRY(auto events, reader.import_ics(ics));
  return store_online_agenda(state, agenda::Cache{std::move(events), std::move(fetched_at)}, now);
}

}  // namespace core::library
