/*
 * Checks that agenda events and caches of them keep their content on the way to JSON and back, and
 * that the readers refuse malformed input. A fixed event goes through a writer, and the result is
 * compared with literal text or read back and compared with the event. Text passes through
 * read_text, which gives a value and its notes; read_cache and read_events take both, the
 * from_json functions a value alone. sample_text and declared_order both spell out an event's
 * members, so a new member has to go into both.
 */
#include "core/agenda/event_json.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/json/canonical.hpp"
#include "core/tests/agenda/sample_event.hpp"
#include "core/tests/read_text.hpp"

namespace core::agenda {
namespace {

using testing::sample_event;

// as_array picks values by these names, so position matters: counting from 0, set_id is 11 and
// source_fields 12, and ArrayForm relies on that 11.
constexpr std::string_view declared_order[] = {
    "id",      "uid",  "title",     "location",       "description", "start",         "end",
    "all_day", "zone", "cancelled", "source_present", "set_id",      "source_fields",
};

// The literals are raw, so the \n in the location is a backslash and an n, the JSON escape, and
// not a line break.
const char* const sample_text =
    R"({"id":"21057deb-0596-5ed2-9f50-1ffbd627fc96","uid":"20240501T200000Z-gig@example.org",)"
    R"("title":"Optreden Paradiso","location":"Weteringschans 6\nAmsterdam",)"
    R"("description":"Soundcheck om 17:00","start":"2024-05-01T20:00:00+02:00",)"
    R"("end":"2024-05-01T23:30:00+02:00","all_day":false,"zone":"Europe/Amsterdam",)"
    R"("cancelled":false,"source_present":true,"set_id":null,)"
    R"("source_fields":{"CATEGORIES":"Optreden","STATUS":"CONFIRMED"}})";

// Every field set to something a writer could get wrong: escapes, non-ASCII
// names in byte order, a set id, flags flipped, all-day dates.
Event awkward_event() {
  Event e = sample_event("uid \"quoted\" \\ back");
  // The literal is split after \x9c because a hex escape takes every hex digit that follows:
  // unsplit, the D and e of De would join it.
  e.title =
      "Caf\xc3\xa9 \xe2\x80\x9c"
      "De Kroeg\xe2\x80\x9d";
  e.location = "a\tb\r\nc\x7f";
  e.description = "";
  e.start = "2024-05-01";
  e.end = "2024-05-03";
  e.all_day = true;
  e.cancelled = true;
  e.source_present = false;
  e.set_id = "0B8E6F1C-3A1D-4E2B-9F00-AABBCCDDEEFF";
  // The name that sorts last comes first: by bytes Z is 0x5A, a is 0x61 and é starts with 0xC3.
  e.source_fields = {{"\xc3\xa9t\xc3\xa9", "x"}, {"Z", ""}, {"a", "line\u2028sep"}};
  return e;
}

// Together their flags tell every flag apart from the others.
std::vector<Event> varied_events() {
  // In the other two events all_day and cancelled are equal, both false and then both true, so a
  // reader that swapped them would pass. This one sets cancelled alone.
  Event cancelled = sample_event("cancelled");
  cancelled.cancelled = true;
  return {sample_event(), awkward_event(), cancelled};
}

// Text that does not parse fails the test but still yields an empty document. ASSERT would not
// compile here, as it returns without a value.
json::Document read_text(const std::string& text) {
  auto doc = json::read_document(text, core::testing::fixture_json_bytes);
  EXPECT_TRUE(doc.ok()) << text;
  return doc.ok() ? std::move(doc).value() : json::Document{json::Value(), json::Annotations()};
}

// The library-file text form: declaration order, compact, null set id.
TEST(EventText, DeclaredOrder) {
  std::string text;
  event_to_text(sample_event(), text);
  EXPECT_EQ(text, sample_text);
}

// The online agenda's text form: events, then fetched_at, appended to the sink.
TEST(EventText, Cache) {
  std::string text = "x";
  cache_to_text(Cache{{sample_event()}, "2024-04-30T12:00:00Z"}, text);
  EXPECT_EQ(text, std::string("x{\"events\":[") + sample_text + "],\"fetched_at\":\"2024-04-30T12:00:00Z\"}");
  text.clear();
  cache_to_text(Cache{{}, "2024-04-30T12:00:00Z"}, text);
  EXPECT_EQ(text, R"({"events":[],"fetched_at":"2024-04-30T12:00:00Z"})");
}

// The value form holds all 13 members, so as text they come in byte order.
TEST(EventJson, ValueFormMembers) {
  EXPECT_EQ(json::canonical_text(event_to_json(sample_event())),
            R"({"all_day":false,"cancelled":false,"description":"Soundcheck om 17:00",)"
            R"("end":"2024-05-01T23:30:00+02:00","id":"21057deb-0596-5ed2-9f50-1ffbd627fc96",)"
            R"("location":"Weteringschans 6\nAmsterdam","set_id":null,)"
            R"("source_fields":{"CATEGORIES":"Optreden","STATUS":"CONFIRMED"},"source_present":true,)"
            R"("start":"2024-05-01T20:00:00+02:00","title":"Optreden Paradiso",)"
            R"("uid":"20240501T200000Z-gig@example.org","zone":"Europe/Amsterdam"})");
}

// Both forms read back to the same event, whatever it holds.
TEST(EventJson, RoundTrips) {
  for (const Event& event : varied_events()) {
    const auto from_value = event_from_json(event_to_json(event));
    ASSERT_TRUE(from_value.ok()) << from_value.error().describe();
    EXPECT_EQ(*from_value, event);

    // The second event makes the text hold a separator. The fraction and offset of fetched_at must
    // come back as written.
    const Cache cache{{event, sample_event("second")}, "2024-04-30T12:00:00.25+02:00"};
    std::string text;
    cache_to_text(cache, text);
    const auto doc = read_text(text);
    const auto from_text = read_cache(doc.value, &doc.notes);
    ASSERT_TRUE(from_text.ok()) << from_text.error().describe();
    // read_cache gives a result around an optional, because null is valid there; hence the two
    // stars below, one for each layer.
    ASSERT_TRUE(from_text->has_value());
    EXPECT_EQ(**from_text, cache);
    const auto from_cache_value = cache_from_json(doc.value);
    ASSERT_TRUE(from_cache_value.ok());
    EXPECT_EQ(*from_cache_value, cache);
  }
}

// Wrong types, missing and unknown members fail the read; a missing or null
// set_id reads as absent.
TEST(EventJson, MemberRules) {
  // Each change is made to a good event's value, so a refusal comes from that change. The sample's
  // set_id is null, so the unchanged case covers null.
  const struct {
    const char* what;
    std::function<void(json::Value&)> change;
    bool reads;
  } cases[] = {
      {"unchanged", [](json::Value&) {}, true},
      {"no set_id", [](json::Value& v) { v.erase("set_id"); }, true},
      {"no source_fields", [](json::Value& v) { v.erase("source_fields"); }, false},
      {"no description", [](json::Value& v) { v.erase("description"); }, false},
      {"extra member", [](json::Value& v) { v["colour"] = "red"; }, false},
      {"all_day as 1", [](json::Value& v) { v["all_day"] = 1; }, false},
      {"cancelled null", [](json::Value& v) { v["cancelled"] = nullptr; }, false},
      {"title as number", [](json::Value& v) { v["title"] = 5; }, false},
      {"id null", [](json::Value& v) { v["id"] = nullptr; }, false},
      {"set_id as number", [](json::Value& v) { v["set_id"] = 7; }, false},
      {"source_fields as array", [](json::Value& v) { v["source_fields"] = json::Value::array(); }, false},
      {"source field as number", [](json::Value& v) { v["source_fields"]["n"] = 1; }, false},
      {"source field null", [](json::Value& v) { v["source_fields"]["n"] = nullptr; }, false},
      {"a string", [](json::Value& v) { v = "event"; }, false},
  };
  for (const auto& c : cases) {
    json::Value v = event_to_json(sample_event());
    c.change(v);
    const auto event = event_from_json(v);
    EXPECT_EQ(event.ok(), c.reads) << c.what;
    if (event.ok()) {
      EXPECT_FALSE(event->set_id.has_value()) << c.what;
    }
  }
  // An empty string counts as a set id that is present, unlike null.
  json::Value empty_set_id = event_to_json(sample_event());
  empty_set_id["set_id"] = "";
  EXPECT_EQ(event_from_json(empty_set_id)->set_id, std::optional<std::string>(""));
}

// Turns the object form into the array form by looking up each name in declared order. The lookups
// rely on event_to_json writing an absent set_id as null instead of leaving it out.
json::Value as_array(const Event& event) {
  const json::Value object = event_to_json(event);
  json::Value array = json::Value::array();
  for (auto name : declared_order) array.push_back(*object.find(name));
  return array;
}

// An array of exactly 13 values in declaration order reads as the event.
TEST(EventJson, ArrayForm) {
  for (const Event& event : varied_events()) {
    const auto read = event_from_json(as_array(event));
    ASSERT_TRUE(read.ok()) << read.error().describe();
    EXPECT_EQ(*read, event);
  }
  const Event event = sample_event();
  json::Value short_array = as_array(event);
  short_array.erase(short_array.size() - 1);
  EXPECT_FALSE(event_from_json(short_array).ok());
  json::Value long_array = as_array(event);
  long_array.push_back(nullptr);
  EXPECT_FALSE(event_from_json(long_array).ok());
  // An object may lack set_id, an array may not: removing position 11 moves source_fields from 12
  // into its place and leaves 12 values.
  json::Value no_set_id = as_array(event);
  no_set_id.erase(11);
  EXPECT_FALSE(event_from_json(no_set_id).ok());
  // Confirms that the 11 erased above was set_id, the sample's one null member.
  EXPECT_TRUE(as_array(event)[11].is_null());
}

// A cache needs both members and nothing else; one bad event fails it whole.
TEST(CacheJson, Rules) {
  const auto cache = [](json::Value events, json::Value fetched_at) {
    json::Value v = json::Value::object();
    v["events"] = std::move(events);
    v["fetched_at"] = std::move(fetched_at);
    return v;
  };
  const json::Value good = event_to_json(sample_event());
  json::Value bad = good;
  bad.erase("zone");
  const json::Value when = "2024-04-30T12:00:00Z";

  EXPECT_TRUE(cache_from_json(cache(json::Value::array({good}), when)).ok());
  EXPECT_FALSE(cache_from_json(cache(json::Value::array({good, bad}), when)).ok());
  EXPECT_FALSE(cache_from_json(cache(good, when)).ok());
  EXPECT_FALSE(cache_from_json(cache(json::Value::array(), 5)).ok());
  json::Value extra = cache(json::Value::array(), when);
  extra["source"] = "web";
  EXPECT_FALSE(cache_from_json(extra).ok());
  json::Value no_time = cache(json::Value::array(), when);
  no_time.erase("fetched_at");
  EXPECT_FALSE(cache_from_json(no_time).ok());
  // Null is refused here, while read_cache takes it as no cache (see NullIsNone).
  EXPECT_FALSE(cache_from_json(nullptr).ok());

  // A cache can be an array too, events first and then fetched_at, while the event inside it keeps
  // its object form.
  const auto as_array = cache_from_json(json::Value::array({json::Value::array({good}), when}));
  ASSERT_TRUE(as_array.ok());
  // The extra parentheses keep the macro from taking the commas inside the braces as argument
  // separators.
  EXPECT_EQ(*as_array, (Cache{{sample_event()}, "2024-04-30T12:00:00Z"}));
  EXPECT_FALSE(cache_from_json(json::Value::array({json::Value::array()})).ok());
  EXPECT_FALSE(cache_from_json(json::Value::array({json::Value::array(), when, when})).ok());

  EXPECT_EQ(events_from_json(json::Value::array({good, good}))->size(), 2u);
  EXPECT_FALSE(events_from_json(json::Value::array({good, bad})).ok());
  EXPECT_FALSE(events_from_json(good).ok());
}

// In the library file a null online agenda is none.
TEST(CacheText, NullIsNone) {
  const auto doc = read_text("null");
  const auto cache = read_cache(doc.value, &doc.notes);
  ASSERT_TRUE(cache.ok());
  EXPECT_FALSE(cache->has_value());
}

// Changes the first match only, in a copy of the text. When from is missing, replace throws
// std::out_of_range at npos, so an outdated pattern cannot go unnoticed.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// A member given twice in the file's text, at any level, fails the read at
// its position; the same text without the repeat reads.
TEST(CacheText, DuplicatesRefused) {
  std::string cache_text;
  cache_to_text(Cache{{sample_event()}, "2024-04-30T12:00:00Z"}, cache_text);
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"event member", replaced(cache_text, R"("all_day":false,)", R"("all_day":false,"all_day":false,)")},
      {"source field", replaced(cache_text, R"("STATUS")", R"("CATEGORIES":"x","STATUS")")},
      {"cache member", replaced(cache_text, R"("fetched_at")", R"("fetched_at":"x","fetched_at")")},
  };
  for (const auto& c : cases) {
    // read_text expects this to parse, so the repeat gets past the JSON parser and it is
    // read_cache that refuses it.
    const auto doc = read_text(c.text);
    const auto cache = read_cache(doc.value, &doc.notes);
    ASSERT_FALSE(cache.ok()) << c.what;
    EXPECT_NE(cache.error().describe().find("duplicate"), std::string::npos) << cache.error().describe();
    EXPECT_EQ(cache.error().at.line, 1u) << c.what;
    EXPECT_GT(cache.error().at.column, 1u) << c.what;
  }
  const auto doc = read_text(cache_text);
  EXPECT_TRUE(read_cache(doc.value, &doc.notes).ok());
}

// The events reader of the file refuses an unknown member and says where.
TEST(CacheText, UnknownMemberPosition) {
  std::string text = "[\n";
  event_to_text(sample_event(), text);
  text = replaced(text + "]", R"("cancelled")", R"("colour":"red","cancelled")");
  const auto doc = read_text(text);
  const auto events = read_events(doc.value, &doc.notes);
  ASSERT_FALSE(events.ok());
  EXPECT_EQ(events.error().at.line, 2u);
  EXPECT_EQ(events.error().at.column, 1u);
}

}  // namespace
}  // namespace core::agenda
