// The agenda actions with core's own iCalendar import, as the app and the
// browser core run them: preview, import, re-import, the online agenda and
// the feed request, with every refusal leaving library.json as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "core/agenda/event.hpp"
#include "core/agenda/event_json.hpp"
#include "core/agenda/ics/import_ics.hpp"
#include "core/library/feed_request.hpp"
#include "core/library/item_values.hpp"
#include "core/sync/store.hpp"
#include "core/constants.hpp"
#include "core/text/derived_id.hpp"
#include "core/tests/file_text.hpp"
#include "core/tests/live_fixture.hpp"

namespace core {
namespace {

using testing::file_text;
using testing::LiveFixture;
using testing::message_of;

std::string calendar_of(std::initializer_list<std::string_view> uids) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  for (const auto uid : uids)
    text += "BEGIN:VEVENT\r\nUID:" + std::string(uid) +
            "\r\nDTSTART;TZID=Europe/Amsterdam:20240501T200000\r\nSUMMARY:Optreden " + std::string(uid) +
            "\r\nEND:VEVENT\r\n";
  return text + "END:VCALENDAR\r\n";
}

// One appointment "lang" whose properties carry `padding` letters in all.
std::string padded_calendar(std::size_t padding) {
  std::string text = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:lang\r\nDTSTART:20240501T200000Z\r\n";
  for (int i = 0; i < 3; ++i) {
    const std::size_t n = padding / 3 + (i == 0 ? padding % 3 : 0);
    text += "X-PAD" + std::to_string(i) + ":" + std::string(n, 'x') + "\r\n";
  }
  return text + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

std::size_t text_size(const agenda::Event& event) {
  std::string text;
  agenda::event_to_text(event, text);
  return text.size();
}

// The calendar whose appointment "lang" is `bytes` long in its text form
// (each letter of padding adds one byte).
std::string calendar_of_size(std::size_t bytes) {
  const auto small = agenda::import_ics(padded_calendar(3));
  return padded_calendar(3 + bytes - text_size(small->front()));
}

class CalendarActions : public ::testing::Test {
 protected:
  void SetUp() override { h.save_to(folder.path() / "library.json"); }

  json::Value body(std::string ics) {
    const auto request = agenda::feed_request(with_feed());
    return agenda::feed_import_body(*request, std::move(ics), "2024-04-20T10:00:00Z");
  }

  // The document with a feed linked, for feed_request's heads.
  library::Data with_feed() {
    library::Data copy = library::clone_library_document(h.document);
    copy.agenda_feed_url = "https://divadi.nl/agenda.ics";
    return copy;
  }

  std::size_t agenda_items() const {
    std::size_t n = 0;
    for (const auto& [key, item] : h.document.store.revisions()) n += key.starts_with(agenda::item_key_prefix);
    return n;
  }

  testing::TemporaryFolder folder{"calendar-actions"};
  LiveFixture h;
};

TEST_F(CalendarActions, PreviewImportAndReimport) {
  const auto preview = h.run("agenda/preview_ics", body(calendar_of({"a", "b"})));
  ASSERT_TRUE(preview.ok()) << message_of(preview);
  EXPECT_EQ(*preview, (json::Value{{"events", 2}, {"validated", true}}));
  EXPECT_EQ(agenda_items(), 0u);

  ASSERT_TRUE(h.run("agenda/import_ics", body(calendar_of({"a", "b"}))).ok());
  EXPECT_EQ(agenda_items(), 2u);
  EXPECT_EQ(h.document.agenda_refreshed_at, "2024-04-20T10:00:00Z");
  const std::size_t revisions = h.document.store.revision_count();
  // A head named twice is still the item's one head.
  auto again = body(calendar_of({"a", "b"}));
  for (auto& [key, ids] : again["heads"].items()) ids.push_back(ids[0]);
  ASSERT_TRUE(h.run("agenda/import_ics", again).ok());
  EXPECT_EQ(h.document.store.revision_count(), revisions);

  // An appointment the calendar dropped stays, no longer listed by it.
  ASSERT_TRUE(h.run("agenda/import_ics", body(calendar_of({"a"}))).ok());
  EXPECT_EQ(agenda_items(), 2u);
  const auto refusal =
      h.run("agenda/import_ics", agenda::feed_import_body({}, calendar_of({"a"}), "2024-04-20T10:00:00Z"));
  EXPECT_EQ(message_of(refusal), "Agenda is intussen gewijzigd; probeer opnieuw");
}

TEST_F(CalendarActions, RefusalsLeaveTheFile) {
  ASSERT_TRUE(h.run("agenda/import_ics", body(calendar_of({"a"}))).ok());
  const std::string before = file_text(folder.path() / "library.json");
  ASSERT_FALSE(before.empty());
  std::string recurring = calendar_of({"b"});
  recurring.insert(recurring.find("END:VEVENT"), "RRULE:FREQ=WEEKLY\r\n");
  const std::string cases[] = {
      "",
      recurring,
      calendar_of({"b", "b"}),
      calendar_of({"a"}) + calendar_of({"c"}),
      std::string(agenda::max_ics_bytes + 1, ' '),
  };
  for (const auto& ics : cases) {
    for (const char* path : {"agenda/import_ics", "agenda/cache_ics"}) {
      EXPECT_FALSE(h.run(path, body(ics)).ok()) << path;
      EXPECT_EQ(file_text(folder.path() / "library.json"), before) << path;
    }
  }
  EXPECT_FALSE(h.document.online_agenda);
}

// The import checks again what it changes of the calendar's appointments:
// a set list link taken over, or a listing the calendar dropped, makes the
// text longer, which may take it past the 60,000 bytes an appointment has.
TEST_F(CalendarActions, ChangedAppointmentsAreCheckedAgain) {
  const agenda::Event small = agenda::import_ics(padded_calendar(3))->front();
  agenda::Event linked = small;
  linked.set_id = "5e1a0c2b-7d3e-4f60-9a1b-000000000001";
  const std::size_t link_bytes = text_size(linked) - text_size(small);
  const std::size_t drop_bytes = 1;  // "false" for "true"
  const struct {
    const char* name;
    bool dropped;         // linked to a set list before the import, or left out by a later calendar
    std::size_t bytes;    // the appointment's text form as the calendar gives it
    const char* message;  // empty: the import passes
  } cases[] = {
      {"linked, at the limit", false, 60'000 - link_bytes, ""},
      {"linked, past it", false, 60'001 - link_bytes, "Agenda-afspraak is te groot"},
      {"dropped, at the limit", true, 60'000 - drop_bytes, ""},
      {"dropped, past it", true, 60'001 - drop_bytes, "Agenda-afspraak is te groot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(text_size(agenda::import_ics(calendar_of_size(c.bytes))->front()), c.bytes);
    const auto file = folder.path() / (std::string(c.name) + ".json");
    LiveFixture fresh;
    fresh.save_to(file);
    const auto import = [&](const std::string& ics) {
      library::Data linked_feed = library::clone_library_document(fresh.document);
      linked_feed.agenda_feed_url = "https://divadi.nl/agenda.ics";
      const auto request = agenda::feed_request(linked_feed);
      return fresh.run("agenda/import_ics", agenda::feed_import_body(*request, ics, "2024-04-20T10:00:00Z"));
    };
    ASSERT_TRUE(import(c.dropped ? calendar_of_size(c.bytes) : padded_calendar(3)).ok());
    if (!c.dropped) fresh.put(agenda::item_key(linked), agenda::event_to_json(linked));
    const std::string before = file_text(file);
    EXPECT_EQ(message_of(import(c.dropped ? calendar_of({"ander"}) : calendar_of_size(c.bytes))), c.message);
    EXPECT_EQ(file_text(file) == before, *c.message != '\0');
  }
}

// A refresh with an empty calendar keeps every appointment, unlisted, with
// its link; a calendar that brings an appointment back takes the link of
// the appointment as it stood, a library one's or, without a library item,
// the online agenda's; a text that is not UTF-8 changes nothing.
TEST_F(CalendarActions, LinksAcrossRefreshes) {
  const std::string link = "5e1a0c2b-7d3e-4f60-9a1b-000000000001";
  const std::string online_link = "5e1a0c2b-7d3e-4f60-9a1b-000000000002";
  const auto stored = [&](std::string_view uid) {
    const auto key = "agenda:" + text::derived_id(agenda_kind, uid);
    const auto item = h.document.store.revisions().find(key);
    const json::Value* value = item != h.document.store.revisions().end() ? library::current_value(item->second) : nullptr;
    return value != nullptr ? agenda::event_from_json(*value).value() : agenda::Event{};
  };
  ASSERT_TRUE(h.run("agenda/import_ics", body(calendar_of({"a", "b"}))).ok());
  agenda::Event linked = stored("a");
  linked.set_id = link;
  h.put(agenda::item_key(linked), agenda::event_to_json(linked));

  const auto empty = h.run("agenda/preview_ics", body("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
  EXPECT_EQ(*empty, (json::Value{{"events", 0}, {"validated", true}}));
  ASSERT_TRUE(h.run("agenda/import_ics", body("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n")).ok());
  EXPECT_EQ(agenda_items(), 2u);
  for (const char* uid : {"a", "b"}) EXPECT_FALSE(stored(uid).source_present) << uid;
  EXPECT_EQ(stored("a").set_id, link);

  agenda::Event online = agenda::import_ics(calendar_of({"c"}))->front();
  online.set_id = online_link;
  h.document.online_agenda = agenda::Cache{{online}, "2024-04-19T10:00:00Z"};
  ASSERT_TRUE(h.run("agenda/import_ics", body(calendar_of({"a", "c"}))).ok());
  EXPECT_TRUE(stored("a").source_present);
  EXPECT_EQ(stored("a").set_id, link);
  EXPECT_EQ(stored("c").set_id, online_link);
  EXPECT_EQ(stored("b").set_id, std::nullopt);

  const std::string before = file_text(folder.path() / "library.json");
  std::string broken = calendar_of({"d"});
  broken.replace(broken.find("Optreden d"), 10, "Optreden \xff");
  EXPECT_EQ(message_of(h.run("agenda/import_ics", body(broken))), "ICS-agenda ongeldig");
  EXPECT_EQ(file_text(folder.path() / "library.json"), before);
}

// A refresh commits the appointments that changed and only those: one
// whose title changed gets a new head, its neighbour keeps its own.
TEST_F(CalendarActions, RefreshCommitsOnlyChangedAppointments) {
  ASSERT_TRUE(h.run("agenda/import_ics", body(calendar_of({"a", "b"}))).ok());
  const auto head_of = [&](std::string_view uid) {
    const auto key = "agenda:" + text::derived_id(agenda_kind, uid);
    return sync::item_heads(h.document.store.revisions(), key);
  };
  const auto a = head_of("a");
  const auto b = head_of("b");
  const std::size_t revisions = h.document.store.revision_count();
  std::string renamed = calendar_of({"a", "b"});
  renamed.replace(renamed.find("Optreden b"), 10, "Optreden B");
  ASSERT_TRUE(h.run("agenda/import_ics", body(renamed)).ok());
  EXPECT_EQ(h.document.store.revision_count(), revisions + 1);
  EXPECT_EQ(head_of("a"), a);
  EXPECT_NE(head_of("b"), b);
  const auto key = "agenda:" + text::derived_id(agenda_kind, "b");
  const json::Value* value = library::current_value(h.document.store.revisions().find(key)->second);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(agenda::event_from_json(*value)->title, "Optreden B");
}

// An appointment deleted in the library comes back with a calendar that
// still lists it, written over its deletion.
TEST_F(CalendarActions, DeletedAppointmentComesBack) {
  ASSERT_TRUE(h.run("agenda/import_ics", body(calendar_of({"a", "b"}))).ok());
  const std::string key = "agenda:" + text::derived_id(agenda_kind, "a");
  h.put(key, std::nullopt);
  const std::size_t revisions = h.document.store.revision_count();
  ASSERT_TRUE(h.run("agenda/import_ics", body(calendar_of({"a", "b"}))).ok());
  EXPECT_EQ(h.document.store.revision_count(), revisions + 1);
  const json::Value* value = library::current_value(h.document.store.revisions().find(key)->second);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(agenda::event_from_json(*value)->title, "Optreden a");
}

// The body's heads are matched with the calendar's appointments by key,
// whatever else they list: keys of other kinds and of appointments the
// calendar lacks pass by; a listing that is missing, stale or names a head
// for an appointment without one refuses the whole refresh. (A preview
// leaves the library as it was, so each case meets the same heads.)
TEST_F(CalendarActions, ListedHeadsMeetTheirAppointments) {
  ASSERT_TRUE(h.run("agenda/import_ics", body(calendar_of({"a", "b", "c"}))).ok());
  const auto key_of = [](std::string_view uid) { return "agenda:" + text::derived_id(agenda_kind, uid); };
  const auto stale = body(calendar_of({"a", "b", "c", "d"}));
  h.put(key_of("b"), agenda::event_to_json(agenda::import_ics(calendar_of({"b"}))->front()));
  const std::string lowest = std::min({key_of("a"), key_of("b"), key_of("c")});
  const struct {
    const char* name;
    std::function<void(json::Value&)> change;
    bool passes;
  } cases[] = {
      {"as requested", [](json::Value&) {}, true},
      {"other keys listed",
       [&](json::Value& heads) {
         for (const char* key : {"agenda", "agenda:", "agenda:!", "agenda:!!", "agenda:zz", "agenda;", "song:x", "!"})
           heads[key] = json::Value::array();
       },
       true},
      {"one made before a change", [&](json::Value& heads) { heads[key_of("b")] = stale["heads"][key_of("b")]; },
       false},
      {"the lowest left out", [&](json::Value& heads) { heads.erase(lowest); }, false},
      {"a head for a new one", [&](json::Value& heads) { heads[key_of("d")] = heads[key_of("a")]; }, false},
  };
  const std::string calendar = calendar_of({"c", "d", "a", "b"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto changed = body(calendar);
    c.change(changed["heads"]);
    const auto previewed = h.run("agenda/preview_ics", changed);
    EXPECT_EQ(message_of(previewed), c.passes ? "" : "Agenda is intussen gewijzigd; probeer opnieuw");
  }
}

TEST_F(CalendarActions, OnlineAgendaFromText) {
  ASSERT_TRUE(h.run("agenda/cache_ics", body(calendar_of({"a", "b"}))).ok());
  ASSERT_TRUE(h.document.online_agenda);
  EXPECT_EQ(h.document.online_agenda->events.size(), 2u);
  EXPECT_EQ(agenda_items(), 0u);  // the online agenda is no library item
  // The calendar is read before the fetch time is checked.
  auto undated = body(calendar_of({"a"}));
  undated["fetched_at"] = "gisteren";
  EXPECT_EQ(message_of(h.run("agenda/cache_ics", undated)), "Agendaversie ongeldig");
  undated["ics"] = "BEGIN:VCALENDAR";
  EXPECT_EQ(message_of(h.run("agenda/cache_ics", undated)), "Kies een compleet ICS-agendabestand");
  // The device's clock is 2024-04-24T23:06:40Z: a day later passes, more not.
  auto ahead = body(calendar_of({"a"}));
  ahead["fetched_at"] = "2024-04-26T00:00:00Z";
  EXPECT_EQ(message_of(h.run("agenda/cache_ics", ahead)), "Agendaversie ongeldig");
  ahead["fetched_at"] = "2024-04-25T23:00:00Z";
  ASSERT_TRUE(h.run("agenda/cache_ics", ahead).ok());
  EXPECT_FALSE(h.document.online_agenda->events[1].source_present);
  auto older = body(calendar_of({"c"}));
  older["fetched_at"] = "2024-04-21T00:00:00Z";
  ASSERT_TRUE(h.run("agenda/cache_ics", older).ok());
  EXPECT_EQ(h.document.online_agenda->fetched_at, "2024-04-25T23:00:00Z");
}

// The request lists every agenda item's heads, an item in conflict with
// both of its own, in the body's form.
TEST_F(CalendarActions, FeedRequest) {
  EXPECT_EQ(message_of(agenda::feed_request(h.document)), "Koppel eerst de DIVADI-agendafeed");
  ASSERT_TRUE(h.run("agenda/import_ics", body(calendar_of({"a", "b"}))).ok());
  const std::string forked = "agenda:" + text::derived_id(agenda_kind, "b");
  h.fork(forked, json::Value("links"), json::Value("rechts"));
  const auto request = agenda::feed_request(with_feed());
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(request->url, "https://divadi.nl/agenda.ics");
  EXPECT_EQ(request->heads[forked].size(), 2u);
  ASSERT_EQ(request->heads.size(), 2u);
  for (const auto& [key, ids] : request->heads.items()) {
    EXPECT_TRUE(key.starts_with("agenda:"));
    sync::RevisionIds listed;
    for (const auto& id : ids) listed.insert(id.get_ref<const std::string&>());
    EXPECT_EQ(listed.size(), ids.size());
    EXPECT_EQ(listed, sync::item_heads(h.document.store.revisions(), key));
  }
}

}  // namespace
}  // namespace core
