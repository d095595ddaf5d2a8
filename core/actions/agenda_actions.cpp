/*
 * Request handlers for the agenda: each reads its fields from the call's body and returns the
 * first problem as a failure. The feed, cache and import handlers change the live library and then
 * answer with `state_view`, while linking a set list hands one edited event to `save_item`. The
 * preview runs the same `import_calendar` as the import, but on a clone. Where calendar text or a
 * feed address needs a reader, `reader_of` picks it for that call.
 */
#include "core/actions/agenda_actions.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/actions/calendar_import.hpp"
#include "core/actions/item_save.hpp"
#include "core/actions/messages.hpp"
#include "core/actions/request_readers.hpp"
#include "core/actions/state_reply.hpp"
#include "core/library/calendar_reader.hpp"
#include "core/agenda/check.hpp"
#include "core/library/collect_events.hpp"
#include "core/agenda/event_json.hpp"
#include "core/library/document_updates.hpp"
#include "core/show/set_display.hpp"

namespace core::actions {
namespace {

using json::text_member;

// The application's reader, or `refusing` in a build that has none.
const library::CalendarReader& reader_of(const live::ActionCall& call, const library::CalendarReader& refusing) {
  // The result is a reference to one of the two, so each caller keeps its `refusing` local alive
  // for as long as it uses the reader.
  return call.inputs.calendar_reader != nullptr ? *call.inputs.calendar_reader : refusing;
}

// The set list link as the body gives it: absent or null removes it.
Result<std::optional<std::string>> linked_set(live::ActionCall& call) {
  const json::Value* member = live::body_member(call.body, "set_id");
  if (member == nullptr || member->is_null()) return std::optional<std::string>();
  // `get_ptr` gives null for a member that is not a string, so a number or an object ends in a
  // message here.
  const auto* id = member->get_ptr<const std::string*>();
  if (id == nullptr) return fail(messages::setlist_invalid);
  const auto setlists = show::active_setlist(call.document(), live::unix_time_now(call.inputs.platform));
  if (std::none_of(setlists.begin(), setlists.end(), [&](const records::Setlist& s) { return s.id == *id; }))
    return fail(messages::setlist_missing_or_conflict);
  return std::optional<std::string>(*id);
}

}  // namespace

live::ActionResult agenda_feed(live::ActionCall& call) {
  const std::string* url = text_member(call.body, "url");
  if (url == nullptr) return fail(messages::feed_address_missing);
  const library::CalendarReader refusing;
  // An empty address skips the reader's check, because it is the request to clear the feed. Any
  // other address is checked before the library update starts.
  if (!url->empty()) CORE_CHECK(reader_of(call, refusing).check_feed_url(*url));
  CORE_CHECK(library::update_library(call.live.library, [&](library::Data& copy) -> Result<void> {
    copy.agenda_feed_url = url->empty() ? std::nullopt : std::optional<std::string>(*url);
    return ok();
  }));
  return state_view(call);
}

live::ActionResult agenda_cache(live::ActionCall& call) {
  const json::Value* member = live::body_member(call.body, "cache");
  if (member == nullptr) return fail(messages::online_agenda_invalid);
  auto cache = agenda::cache_from_json(*member);
  if (!cache) return fail(messages::online_agenda_invalid);
  CORE_CHECK(library::store_online_agenda(call.live.library, std::move(cache).value(),
                                          live::unix_time_now(call.inputs.platform)));
  return state_view(call);
}

live::ActionResult agenda_cache_ics(live::ActionCall& call) {
  const std::string* ics = text_member(call.body, "ics");
  if (ics == nullptr) return fail(messages::ics_missing);
  const std::string* fetched_at = text_member(call.body, "fetched_at");
  if (fetched_at == nullptr) return fail(messages::fetched_at_missing);
  const library::CalendarReader refusing;
  CORE_CHECK(library::refresh_online_agenda(call.live.library, reader_of(call, refusing), *ics, *fetched_at,
                                            live::unix_time_now(call.inputs.platform)));
  return state_view(call);
}

// An appointment that so far stood only in the online agenda becomes a
// library item here, with empty heads.
live::ActionResult agenda_link_set(live::ActionCall& call) {
  const std::string* id = text_member(call.body, "id");
  if (id == nullptr) return fail(messages::event_missing);
  auto events = library::collect_events(call.document());
  // `event` points into the local `events`, so the edits below touch the library only through
  // `save_item`.
  const auto event = std::find_if(events.begin(), events.end(), [&](const agenda::Event& e) { return e.id == *id; });
  if (event == events.end()) return fail(messages::event_missing_or_conflict);
  CORE_TRY(event->set_id, linked_set(call));
  // Checked after the link is set, since the link adds to the event's text and can push it past
  // the size limit.
  CORE_CHECK(agenda::validate_event(*event));
  CORE_TRY(const auto heads, read_heads(call.body));
  return save_item(call, agenda::item_key(*event), agenda::event_to_json(*event), heads);
}

live::ActionResult agenda_preview_ics(live::ActionCall& call) {
  const library::CalendarReader refusing;
  library::Data working = library::clone_library_document(call.document());
  CORE_TRY(const auto events,
           import_calendar(working, call.body, reader_of(call, refusing), call.wall_clock_ms()));
  // `events` is a count of distinct ids: three appointments of which two share an id give 2.
  return json::Value{{"events", events}, {"validated", true}};
}

live::ActionResult agenda_import_ics(live::ActionCall& call) {
  const library::CalendarReader refusing;
  // The body also needs `heads`: an appointment with a stored head must have that one listed, and
  // a new one must have none, or the whole import fails.
  CORE_CHECK(library::update_library(call.live.library, [&](library::Data& copy) {
    return import_calendar(copy, call.body, reader_of(call, refusing), call.wall_clock_ms());
  }));
  return state_view(call);
}

}  // namespace core::actions
