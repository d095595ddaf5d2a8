#include "core/library/calendar_reader.hpp"

#include <utility>

#include "core/agenda/feed_url.hpp"
#include "core/library/document_updates.hpp"
#include "core/library/messages.hpp"

namespace core::library {

Result<std::vector<agenda::Event>> CalendarReader::import_ics(std::string_view) const {
  return fail(messages::agenda_import_missing);
}

Result<void> CalendarReader::check_feed_url(std::string_view url) const { return agenda::check_feed_url(url); }

Result<bool> refresh_online_agenda(LibraryState& state, const CalendarReader& reader, std::string_view ics,
                                   std::string fetched_at) {
  CORE_TRY(auto events, reader.import_ics(ics));
  return store_online_agenda(state, agenda::Cache{std::move(events), std::move(fetched_at)});
}

}  // namespace core::library
