#include "core/actions/calendar_import.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/actions/messages.hpp"
#include "core/live/action_call.hpp"
#include "core/actions/item_commit.hpp"
#include "core/agenda/check.hpp"
#include "core/library/collect_events.hpp"
#include "core/agenda/event_json.hpp"
#include "core/json/canonical.hpp"
#include "core/json/equal.hpp"
#include "core/sync/store_check.hpp"
#include "core/text/date_time.hpp"

namespace core::actions {
namespace {

// RFC 3339 lets a space part the date from the time. The text is kept with
// a "T" there, the form that every reader of the stored time accepts, so
// that the library's start-up check reads it back.
std::optional<std::string> date_time_text(std::string text) {
  if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
  if (!text::parse_date_time(text)) return std::nullopt;
  return text;
}

using Ids = std::vector<std::string_view>;

// The events' ids in ascending order, each once: a list looked up by
// halving, rather than a set of a thousand nodes made for one import.
Ids ids_of(const std::vector<agenda::Event>& events) {
  Ids ids;
  ids.reserve(events.size());
  for (const auto& event : events) ids.push_back(event.id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// The calendar's appointments with the set list links of the agenda as it
// stands, then the agenda's appointments that the calendar no longer holds.
std::vector<agenda::Event> merged_agenda(std::vector<agenda::Event> fresh, library::GatheredAgenda current) {
  for (auto& event : fresh) {
    const auto found = current.links.find(event.id);
    event.set_id = found != current.links.end() ? std::optional<std::string>(found->second) : std::nullopt;
  }
  for (auto& event : current.rest) {
    event.source_present = false;
    fresh.push_back(std::move(event));
  }
  return fresh;
}

// An item has no head only when it has no revisions: a revision id is the
// digest of a text that names the revision's parents, so parents never
// form a ring. More than one head the store knows as a conflict.
Result<void> no_agenda_conflicts(const sync::Store& store) {
  const auto& revisions = store.revisions();
  for (auto it = revisions.lower_bound(agenda::item_key_prefix);
       it != revisions.end() && it->first.starts_with(agenda::item_key_prefix); ++it)
    if (it->second.empty() || store.conflicted().contains(it->first)) return fail(messages::agenda_has_conflicts);
  return ok();
}

// The body's heads are read where an appointment is written rather than
// gathered into a map first: a feed refresh names every appointment.
bool is_heads_object(const json::Value& heads) {
  if (!heads.is_object()) return false;
  return std::all_of(heads.begin(), heads.end(), [](const json::Value& ids) {
    return ids.is_array() && std::all_of(ids.begin(), ids.end(), [](const json::Value& id) { return id.is_string(); });
  });
}

// What `expected` lists for `key`; null when it has no such member.
const json::Value* listed_for(const json::Value& expected, std::string_view key) {
  const auto& members = expected.get_ref<const json::Object&>();
  const auto listed = members.find(key);
  return listed != members.end() ? &listed->second : nullptr;
}

// What `expected` lists for each of `ids` by place, null where it lists
// none: one walk of both in key order, rather than a search for each
// appointment. An agenda key is the prefix and the id, so both orders agree.
std::vector<const json::Value*> listed_by_place(const json::Value& expected, const Ids& ids) {
  const auto& members = expected.get_ref<const json::Object&>();
  const auto agenda_id = [&](json::Object::const_iterator at) {  // none past the agenda's keys
    if (at == members.end() || !at->first.starts_with(agenda::item_key_prefix))
      return std::optional<std::string_view>();
    return std::optional(std::string_view(at->first).substr(agenda::item_key_prefix.size()));
  };
  std::vector<const json::Value*> listed(ids.size(), nullptr);
  auto member = members.lower_bound(agenda::item_key_prefix);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    while (agenda_id(member) && *agenda_id(member) < ids[i]) ++member;
    const auto id = agenda_id(member);
    if (!id) break;
    if (*id == ids[i]) listed[i] = &member->second;
  }
  return listed;
}

// Whether the ids `listed` (none when null) are the item's one head `head`,
// or none when `head` is null; an id may be listed twice.
bool listed_heads_are(const json::Value* listed, const sync::Revision* head) {
  if (listed == nullptr) return head == nullptr;
  const auto& ids = listed->get_ref<const json::Array&>();
  if (head == nullptr) return ids.empty();
  return !ids.empty() && std::all_of(ids.begin(), ids.end(), [&](const json::Value& v) {
    return v.get_ref<const std::string&>() == sync::revision_id(*head);
  });
}

// What every appointment's write shares.
struct AgendaWrite {
  library::Data& working;
  std::uint64_t wall_clock_ms;
};

// What an appointment writes over: the one head of its item (none without
// the item; no agenda item is in conflict, so one that has revisions has one
// head) and what the body lists for it (null when nothing).
struct Current {
  std::optional<sync::Revision> head;
  const json::Value* listed = nullptr;
};

Current stored_current(const sync::Store& store, const json::Value& expected, std::string_view key) {
  const sync::Revision* head = store.sole_head(key);
  return {head != nullptr ? std::optional<sync::Revision>(*head) : std::nullopt, listed_for(expected, key)};
}

// What the calendar's appointments write over, in the calendar's order:
// the gathered heads and the listed ones, by place in `ids`, the ids of
// `events`, each once, in ascending order.
std::vector<Current> current_in_order(const std::vector<agenda::Event>& events, const Ids& ids,
                                      std::vector<std::optional<sync::Revision>>& heads, const json::Value& expected) {
  const auto listed = listed_by_place(expected, ids);
  std::vector<Current> current;
  current.reserve(events.size());
  for (const auto& event : events) {
    const auto at = static_cast<std::size_t>(std::lower_bound(ids.begin(), ids.end(), event.id) - ids.begin());
    current.push_back({std::move(heads[at]), listed[at]});
  }
  return current;
}

// Whether the item's head `head` (null without the item) holds `value`,
// whose canonical text is `text`. An agenda value holds texts, flags, null
// and objects of texts, no numbers, so the same canonical text is the same
// value.
bool unchanged(const sync::Revision* head, const json::Value& value, std::string_view text) {
  if (head == nullptr || head->value() == nullptr) return false;
  const auto held = sync::value_text(*head);
  return held ? *held == text : json::same_value(*head->value(), value);
}

// `checked`: the event is known to pass the event check already. The event
// is used up: its texts move into the value that is stored. `current` is
// what the item `key` holds and the body lists for it.
Result<void> write_event(const AgendaWrite& to, const std::string& key, const Current& current, agenda::Event event,
                         bool checked) {
  if (!checked) CORE_CHECK(agenda::validate_event(event));
  const sync::Revision* head = current.head ? &*current.head : nullptr;
  if (!listed_heads_are(current.listed, head)) return fail(messages::agenda_changed_meanwhile);
  json::Value value = agenda::moved_event_to_json(std::move(event));
  // Written once: compared with the head's, then the new revision's text.
  thread_local std::string text;
  text.clear();
  json::append_canonical(text, value);
  if (unchanged(head, value, text)) return ok();
  const auto heads = head != nullptr ? sync::RevisionIds{sync::revision_id(*head)} : sync::RevisionIds();
  return commit_written_item(to.working, key, std::move(value), text, heads, to.wall_clock_ms);
}

}  // namespace

Result<std::size_t> import_calendar(library::Data& working, const json::Value& body,
                                    const library::CalendarReader& reader, std::uint64_t wall_clock_ms) {
  const json::Value* ics = live::body_member(body, "ics");
  if (ics == nullptr || !ics->is_string()) return fail(messages::ics_missing);
  CORE_TRY(auto events, reader.import_ics(ics->get_ref<const std::string&>()));
  const json::Value* fetched_at = live::body_member(body, "fetched_at");
  if (fetched_at == nullptr || !fetched_at->is_string()) return fail(messages::fetched_at_missing);
  auto refreshed_at = date_time_text(fetched_at->get_ref<const std::string&>());
  if (!refreshed_at) return fail(messages::fetched_at_invalid);
  const json::Value* expected = live::body_member(body, "heads");
  if (expected == nullptr || !is_heads_object(*expected)) return fail(messages::revisions_missing);

  const std::size_t read = events.size();
  const Ids ids = ids_of(events);  // views of the calendar's ids, not used once the appointments move
  const std::size_t count = ids.size();
  auto gathered = library::gather_agenda(working, ids);
  // The calendar's events write over the heads that gathering found for
  // them. Were two to share an id (a reader must not give such), the second
  // would have to meet the first one's new head: then every appointment
  // looks its head up where it is written, as those after the calendar's do.
  auto current = count == read ? current_in_order(events, ids, gathered.heads, *expected) : std::vector<Current>();
  auto appointments = merged_agenda(std::move(events), std::move(gathered));
  CORE_CHECK(no_agenda_conflicts(working.store));
  const AgendaWrite to{working, wall_clock_ms};
  std::string key;  // room kept from one appointment to the next
  for (std::size_t i = 0; i < appointments.size(); ++i) {
    // The reader's events passed the event check. One that took no set list
    // link is such an event unchanged; a link adds to its text, which can
    // then pass the size limit, and gathered events changed their flags.
    const bool checked = i < read && !appointments[i].set_id;
    key.assign(agenda::item_key_prefix);
    key += appointments[i].id;
    const auto held = i < current.size() ? std::move(current[i]) : stored_current(working.store, *expected, key);
    CORE_CHECK(write_event(to, key, held, std::move(appointments[i]), checked));
  }
  working.agenda_refreshed_at = std::move(refreshed_at);
  // What the item check would look at beyond the store check are the
  // revisions written above, each the value form of an event that passed
  // the event check under its own key, which reads back as that event: the
  // item check cannot fail on them, and the store check is what is left.
  CORE_CHECK(sync::validate_store(working.store));
  return count;
}

}  // namespace core::actions
