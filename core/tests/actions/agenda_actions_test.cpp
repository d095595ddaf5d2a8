#include "core/actions/agenda_actions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/agenda/event_json.hpp"
#include "core/tests/live_fixture.hpp"
#include "core/tests/agenda/sample_event.hpp"

namespace core {
namespace {

using agenda::Event;
using agenda::testing::sample_event;
using testing::LiveFixture;
using testing::message_of;

const std::string set_id = "5e1a0c2b-7d3e-4f60-9a1b-000000000001";

// Reads every calendar text as the events it was given ("kapot" as a broken
// one) and takes every https address as a feed.
class FakeReader : public library::CalendarReader {
 public:
  std::vector<Event> events;

  Result<std::vector<Event>> import_ics(std::string_view text) const override {
    if (text == "kapot") return fail("ICS-agenda ongeldig");
    return events;
  }
  Result<void> check_feed_url(std::string_view url) const override {
    if (url.starts_with("https://")) return ok();
    return fail("Agenda-adres ongeldig");
  }
};

class AgendaActions : public ::testing::Test {
 protected:
  void SetUp() override {
    records::Setlist s;
    s.id = set_id;
    s.name = "Zaterdag";
    h.put(std::string(records::setlist_key_prefix) + s.id, records::setlist_to_value(s));
  }

  void put(const Event& e) { h.put(agenda::item_key(e), agenda::event_to_json(e)); }

  [[nodiscard]] std::optional<Event> stored(const Event& e) const {
    const json::Value* value = h.current(agenda::item_key(e));
    if (value == nullptr) return std::nullopt;
    auto read = agenda::event_from_json(*value);
    return read ? std::optional<Event>(std::move(read).value()) : std::nullopt;
  }

  [[nodiscard]] json::Value heads_of(const Event& e) const {
    return json::Value(sync::item_heads(h.document.store.revisions(), agenda::item_key(e)));
  }

  // The heads of every agenda item, as the state view lists them.
  [[nodiscard]] json::Value agenda_heads() const {
    json::Value heads = json::Value::object();
    for (const auto& [key, item] : h.document.store.revisions())
      if (key.starts_with(agenda::item_key_prefix)) heads[key] = json::Value(sync::heads(item));
    return heads;
  }

  json::Value link(const Event& e, json::Value set, json::Value heads) {
    return json::Value{{"id", e.id}, {"set_id", std::move(set)}, {"heads", std::move(heads)}};
  }

  LiveFixture h;
  FakeReader reader;
};

// Linking sets the library item's `set_id`, null removes it again, and an
// appointment known only from the online agenda becomes a library item with
// the online details.
TEST_F(AgendaActions, LinkSetAndRemove) {
  const Event own = sample_event("eigen@example.org");
  put(own);
  Event online = sample_event("online@example.org");
  online.title = "Online optreden";
  h.document.online_agenda = agenda::Cache{{online}, "2024-04-01T10:00:00Z"};

  ASSERT_TRUE(h.run("agenda/link_set", link(own, set_id, heads_of(own))).ok());
  EXPECT_EQ(stored(own)->set_id, set_id);
  EXPECT_FALSE(stored(own)->source_present);  // the online agenda lacks it
  ASSERT_TRUE(h.run("agenda/link_set", link(own, nullptr, heads_of(own))).ok());
  EXPECT_EQ(stored(own)->set_id, std::nullopt);

  EXPECT_FALSE(stored(online));
  const auto created = h.run("agenda/link_set", json::Value{{"id", online.id}, {"heads", json::Value::array()}});
  ASSERT_TRUE(created.ok()) << message_of(created);
  EXPECT_EQ(stored(online)->title, "Online optreden");
  EXPECT_EQ(stored(online)->set_id, std::nullopt);
}

// Each refusal answers its message and leaves the library as it was.
TEST_F(AgendaActions, LinkSetRefusals) {
  const Event own = sample_event("eigen@example.org");
  put(own);
  const Event forked = sample_event("conflict@example.org");
  put(forked);
  h.fork(agenda::item_key(forked), agenda::event_to_json(forked), agenda::event_to_json(sample_event("x@y")));
  records::Setlist gone;
  gone.id = "5e1a0c2b-7d3e-4f60-9a1b-000000000002";
  gone.name = "Weg";
  h.put(std::string(records::setlist_key_prefix) + gone.id, records::setlist_to_value(gone));
  h.put(std::string(records::setlist_key_prefix) + gone.id, std::nullopt);
  const std::string before = h.document_text();
  const json::Value no_heads = json::Value::array();
  const struct {
    json::Value body;
    const char* message;
  } cases[] = {
      {json::Value{{"set_id", set_id}, {"heads", heads_of(own)}}, "Afspraak ontbreekt"},
      {json::Value{{"id", 5}, {"heads", heads_of(own)}}, "Afspraak ontbreekt"},
      {json::Value{{"id", "onbekend"}, {"heads", no_heads}}, "Afspraak ontbreekt of heeft een conflict"},
      {link(forked, set_id, heads_of(forked)), "Afspraak ontbreekt of heeft een conflict"},
      {link(own, 5, heads_of(own)), "Zezododa ongeldig"},
      {link(own, gone.id, heads_of(own)), "Zezododa ontbreekt of heeft een conflict"},
      {json::Value{{"id", own.id}, {"set_id", set_id}}, "Revisies ontbreken"},
      {link(own, set_id, no_heads), "Dit item is gewijzigd. Lees de versies opnieuw."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(h.run("agenda/link_set", c.body)), c.message) << c.body.dump();
    EXPECT_EQ(h.document_text(), before);
  }
  h.break_saves();
  EXPECT_EQ(message_of(h.run("agenda/link_set", link(own, set_id, heads_of(own)))), "Opslagmap ontbreekt");
  EXPECT_EQ(h.document_text(), before);
}

// The feed address: an empty one unlinks without any check; any other goes
// through the reader's check (by default the feed rules) and is stored as
// given.
TEST_F(AgendaActions, Feed) {
  h.document.agenda_feed_url = "https://oud.example/agenda.ics";
  EXPECT_EQ(message_of(h.run("agenda/feed", json::Value{{"url", "https://nieuw.example/a.ics"}})),
            "Gebruik de HTTPS-agendafeed van divadi.nl");
  EXPECT_EQ(message_of(h.run("agenda/feed", json::Value{{"url", 5}})), "Agenda-adres ontbreekt");
  EXPECT_EQ(h.document.agenda_feed_url, "https://oud.example/agenda.ics");
  ASSERT_TRUE(h.run("agenda/feed", json::Value{{"url", ""}}).ok());
  EXPECT_EQ(h.document.agenda_feed_url, std::nullopt);
  ASSERT_TRUE(h.run("agenda/feed", json::Value{{"url", " https://divadi.nl/band.ics"}}).ok());
  EXPECT_EQ(h.document.agenda_feed_url, " https://divadi.nl/band.ics");

  h.inputs.calendar_reader = &reader;
  EXPECT_EQ(message_of(h.run("agenda/feed", json::Value{{"url", "ftp://x"}})), "Agenda-adres ongeldig");
  ASSERT_TRUE(h.run("agenda/feed", json::Value{{"url", "https://nieuw.example/a.ics "}}).ok());
  EXPECT_EQ(h.document.agenda_feed_url, "https://nieuw.example/a.ics ");
}

// The cached online agenda, given as a cache or as a calendar text.
TEST_F(AgendaActions, Cache) {
  const Event online = sample_event("online@example.org");
  const json::Value cache{{"events", json::Value::array({agenda::event_to_json(online)})},
                          {"fetched_at", "2024-04-01T10:00:00Z"}};
  EXPECT_EQ(message_of(h.run("agenda/cache", json::Value{{"cache", 5}})), "Online agenda ongeldig");
  EXPECT_EQ(message_of(h.run("agenda/cache", json::Value::object())), "Online agenda ongeldig");
  ASSERT_TRUE(h.run("agenda/cache", json::Value{{"cache", cache}}).ok());
  ASSERT_TRUE(h.document.online_agenda);
  EXPECT_EQ(h.document.online_agenda->events, (std::vector<Event>{online}));

  const json::Value ics{{"ics", "BEGIN:VCALENDAR"}, {"fetched_at", "2024-04-02T10:00:00Z"}};
  // Without a reader of its own the action reads with core's import.
  EXPECT_EQ(message_of(h.run("agenda/cache_ics", ics)), "Kies een compleet ICS-agendabestand");
  h.inputs.calendar_reader = &reader;
  EXPECT_EQ(message_of(h.run("agenda/cache_ics", json::Value{{"fetched_at", "x"}})), "ICS-agenda ontbreekt");
  EXPECT_EQ(message_of(h.run("agenda/cache_ics", json::Value{{"ics", ""}})), "Bijwerktijd ontbreekt");
  reader.events = {sample_event("nieuw@example.org")};
  ASSERT_TRUE(h.run("agenda/cache_ics", ics).ok());
  EXPECT_EQ(h.document.online_agenda->fetched_at, "2024-04-02T10:00:00Z");
  EXPECT_EQ(h.document.online_agenda->events.size(), 2u);  // the vanished one is kept
}

// A calendar import keeps set list links, keeps appointments that left the
// calendar with `source_present` false, and commits nothing for unchanged
// appointments while still noting the fetch time (a space before the time
// stored as "T"); the preview counts and stores nothing.
TEST_F(AgendaActions, ImportCalendar) {
  h.inputs.calendar_reader = &reader;
  Event linked = sample_event("eerste@example.org");
  linked.set_id = set_id;
  put(linked);
  const Event second = sample_event("tweede@example.org");
  reader.events = {sample_event("eerste@example.org"), second};
  const auto body = [&](const char* fetched_at) {
    return json::Value{{"ics", "BEGIN:VCALENDAR"}, {"fetched_at", fetched_at}, {"heads", agenda_heads()}};
  };

  const std::string before = h.document_text();
  const auto preview = h.run("agenda/preview_ics", body("2024-04-01T10:00:00Z"));
  ASSERT_TRUE(preview.ok()) << message_of(preview);
  EXPECT_EQ(*preview, (json::Value{{"events", 2}, {"validated", true}}));
  EXPECT_EQ(h.document_text(), before);

  ASSERT_TRUE(h.run("agenda/import_ics", body("2024-04-01T10:00:00Z")).ok());
  EXPECT_EQ(stored(linked)->set_id, set_id);
  EXPECT_TRUE(stored(second));
  const std::size_t revisions = h.document.store.revision_count();
  ASSERT_TRUE(h.run("agenda/import_ics", body("2024-04-02 10:00:00+02:00")).ok());
  EXPECT_EQ(h.document.store.revision_count(), revisions);
  EXPECT_EQ(h.document.agenda_refreshed_at, "2024-04-02T10:00:00+02:00");

  reader.events = {second};
  ASSERT_TRUE(h.run("agenda/import_ics", body("2024-04-03T10:00:00Z")).ok());
  ASSERT_TRUE(stored(linked));
  EXPECT_FALSE(stored(linked)->source_present);
  EXPECT_EQ(stored(linked)->set_id, set_id);
}

// The body's checks in order, stale heads and agenda conflicts refuse the
// whole import, and nothing changes.
TEST_F(AgendaActions, ImportCalendarRefusals) {
  const Event own = sample_event("eigen@example.org");
  put(own);
  reader.events = {sample_event("nieuw@example.org")};
  const json::Value heads = agenda_heads();
  const auto body = [&](json::Value ics, json::Value fetched_at, json::Value with_heads) {
    return json::Value{
        {"ics", std::move(ics)}, {"fetched_at", std::move(fetched_at)}, {"heads", std::move(with_heads)}};
  };
  const std::string own_key = agenda::item_key(own);
  const std::string own_head = heads[own_key][0];
  // Heads compare as sets: each must be the item's, and each of the item's listed.
  const auto heads_with = [&](json::Value own_heads) {
    json::Value changed = heads;
    changed[own_key] = std::move(own_heads);
    return changed;
  };
  // Heads listed for the calendar's appointment that the library lacks.
  const auto with_new_item = [&](json::Value new_heads) {
    json::Value changed = heads;
    changed[agenda::item_key(reader.events.front())] = std::move(new_heads);
    return changed;
  };
  const std::string before = h.document_text();
  EXPECT_EQ(message_of(h.run("agenda/import_ics", body("x", "2024-04-01T10:00:00Z", heads))),
            "Kies een compleet ICS-agendabestand");
  h.inputs.calendar_reader = &reader;
  const struct {
    json::Value body;
    const char* message;
  } cases[] = {
      {body(5, "2024-04-01T10:00:00Z", heads), "ICS-agenda ontbreekt"},
      {body("kapot", 5, heads), "ICS-agenda ongeldig"},
      {body("x", nullptr, heads), "Bijwerktijd ontbreekt"},
      {body("x", "2024-04-01", heads), "Bijwerktijd ongeldig"},
      {body("x", "2024-04-01T10:00:00", heads), "Bijwerktijd ongeldig"},
      {body("x", "2024-04-01T10:00:00Z", json::Value::array()), "Revisies ontbreken"},
      {body("x", "2024-04-01T10:00:00Z", json::Value{{"agenda:x", 5}}), "Revisies ontbreken"},
      {body("x", "2024-04-01T10:00:00Z", heads_with({own_head, 5})), "Revisies ontbreken"},
      {body("x", "2024-04-01T10:00:00Z", heads_with(nullptr)), "Revisies ontbreken"},
      {body("x", "2024-04-01T10:00:00Z", json::Value::object()), "Agenda is intussen gewijzigd; probeer opnieuw"},
      {body("x", "2024-04-01T10:00:00Z", heads_with(json::Value::array())),
       "Agenda is intussen gewijzigd; probeer opnieuw"},
      {body("x", "2024-04-01T10:00:00Z", heads_with({own_head, std::string(64, 'a')})),
       "Agenda is intussen gewijzigd; probeer opnieuw"},
      {body("x", "2024-04-01T10:00:00Z", with_new_item({own_head})), "Agenda is intussen gewijzigd; probeer opnieuw"},
  };
  for (const auto& c : cases)
    for (const char* path : {"agenda/preview_ics", "agenda/import_ics"}) {
      EXPECT_EQ(message_of(h.run(path, c.body)), c.message) << path << " " << c.body.dump();
      EXPECT_EQ(h.document_text(), before);
    }

  // A reader that gives one id twice: the second appointment meets the
  // first one's new head, not the heads the body lists.
  Event again = reader.events.front();
  again.title = "Nog eens";
  reader.events.push_back(again);
  EXPECT_EQ(message_of(h.run("agenda/import_ics", body("x", "2024-04-01T10:00:00Z", heads))),
            "Agenda is intussen gewijzigd; probeer opnieuw");
  EXPECT_EQ(h.document_text(), before);
  reader.events.pop_back();

  h.break_saves();
  EXPECT_EQ(message_of(h.run("agenda/import_ics", body("x", "2024-04-01T10:00:00Z", heads))), "Opslagmap ontbreekt");
  EXPECT_EQ(h.document_text(), before);
  h.fork(agenda::item_key(own), agenda::event_to_json(own), std::nullopt);
  EXPECT_EQ(message_of(h.run("agenda/import_ics", body("x", "2024-04-01T10:00:00Z", agenda_heads()))),
            "Agenda heeft conflicten; werk die eerst af");
}

}  // namespace
}  // namespace core
