#include "peer/agenda/agenda_frames.hpp"

#include <gtest/gtest.h>

namespace peer::agenda {
namespace {

core::agenda::Cache cache() {
  core::agenda::Event e;
  e.id = "ev-1";
  e.uid = "u1";
  e.title = "Optreden \"Zaal\"\n";
  e.start = "2026-12-20T20:00:00Z";
  e.end = "2026-12-20T23:00:00Z";
  e.zone = "Europe/Amsterdam";
  e.source_fields = {{"z", "1"}, {"a", "\x01"}};
  return {{e}, "2026-12-15T10:00:00Z"};
}

// The exact text both devices hash: members in declared order, the escapes
// of compact JSON, `null` without a cache; its digest is SHA-256 in lower case.
TEST(AgendaFrames, CacheTextAndDigest) {
  EXPECT_EQ(*agenda_events_to_json(std::nullopt), "null");
  EXPECT_EQ(agenda_digest("null"), "74234e98afe7498fb5daf1f36ac2d78acc339464f950703b8c019892f982b90b");
  EXPECT_EQ(*agenda_events_to_json(cache()),
            R"({"events":[{"id":"ev-1","uid":"u1","title":"Optreden \"Zaal\"\n","location":"","description":"",)"
            R"("start":"2026-12-20T20:00:00Z","end":"2026-12-20T23:00:00Z","all_day":false,"zone":"Europe/Amsterdam",)"
            R"("cancelled":false,"source_present":false,"set_id":null,"source_fields":{"a":"\u0001","z":"1"}}],)"
            R"("fetched_at":"2026-12-15T10:00:00Z"})");
  auto bad = cache();
  bad.events[0].title = "\xff";
  EXPECT_EQ(agenda_events_to_json(bad).error().message, "Agenda ongeldig");
  // What is received reads back to the same text, so a peer can recompute the digest.
  const auto back = read_cache_frame(*agenda_events_to_json(cache()));
  ASSERT_TRUE(back.ok() && *back);
  EXPECT_EQ(**back, cache());
}

// The opening frame: unreadable frames are told apart from readable ones
// that fail the check.
TEST(AgendaFrames, VersionFrame) {
  const std::string hex(64, 'a');
  EXPECT_EQ(version_text(Version{1, hex}), R"({"agenda":1,"digest":")" + hex + R"("})");
  struct Case {
    std::string text;
    bool readable;
    bool passes;
  } cases[] = {
      {R"({"agenda":1,"digest":")" + hex + R"("})", true, true},
      {R"([1,")" + std::string(64, 'F') + R"("])", true, true},
      {R"({"agenda":2,"digest":")" + hex + R"("})", true, false},
      {R"({"agenda":1,"digest":")" + std::string(63, 'a') + R"("})", true, false},
      {R"({"agenda":1,"digest":")" + std::string(65, 'a') + R"("})", true, false},
      {R"({"agenda":1,"digest":")" + std::string(63, 'a') + R"(g"})", true, false},
      {R"({"agenda":256,"digest":")" + hex + R"("})", false, false},
      {R"({"agenda":1})", false, false},
      {R"({"agenda":1,"digest":")" + hex + R"(","x":0})", false, false},
      {R"({"cue_ownership":1,"ownership":null})", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = read_version(c.text);
    ASSERT_EQ(v.ok(), c.readable);
    if (v.ok()) {
      EXPECT_EQ(check_version(*v).ok(), c.passes);
    }
  }
}

// An event without `set_id` reads as none; one without `zone` or with an
// extra member makes the frame unreadable.
TEST(AgendaFrames, CacheFrameReader) {
  std::string text = *agenda_events_to_json(cache());
  const auto without_set = text;
  EXPECT_TRUE(read_cache_frame(std::string(without_set).replace(without_set.find(R"(,"set_id":null)"), 14, "")).ok());
  EXPECT_FALSE(read_cache_frame(std::string(text).replace(text.find(R"(,"zone":"Europe/Amsterdam")"), 26, "")).ok());
  EXPECT_FALSE(read_cache_frame(std::string(text).replace(text.find(R"("uid")"), 0, R"("x":1,)")).ok());
  const auto none = read_cache_frame("null");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(*none);
}

}  // namespace
}  // namespace peer::agenda
