#include "peer/session/session_hub.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sync/store.hpp"
#include "core/tests/helpers.hpp"
#include "peer/config/settings.hpp"
#include "peer/steps/messages.hpp"
#include "peer/tests/live_seam.hpp"
#include "peer/tests/memory_duplex.hpp"

namespace peer {
namespace {

using core::testing::message_of;
using core::testing::song;
using test::Device;

const std::string dialer_id = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string answerer_id = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";

network::noise::Key band_key() { return *parse_band_key(test::key_text); }

// The steps these tests are about; the live steps have tests of their own.
const std::span<const StepEntry> library_steps = std::span(session_steps).first(2);

struct Session {
  Device dialer{dialer_id};
  Device answerer{answerer_id};
  test::FakeClock clock;
  std::optional<test::MemoryDuplex> duplex = test::open_duplex(band_key(), band_key(), clock);

  test::PairOutcome run() {
    SessionHub d(dialer.context(true, 17001), library_steps);
    SessionHub a(answerer.context(false, 17002), library_steps);
    auto outcome = test::run_pair(d, a, *duplex, clock);
    dialer_peer = d.run().peer_hello;
    answerer_peer = a.run().peer_hello;
    return outcome;
  }
  std::optional<Hello> dialer_peer, answerer_peer;
};

// Two devices of one library reach the same state in one session, from each
// start; a package goes each way only when the digests differ, and only a
// side whose library moved raises `changed` and wakes the cloud worker.
TEST(SessionHub, LibrariesConverge) {
  struct Case {
    const char* what;
    std::vector<int> dialer_songs, answerer_songs;
    bool same_edit;  // both edit song 1 apart after sharing it
    bool dialer_moves, answerer_moves;
  } cases[] = {
      {"both empty", {}, {}, false, false, false},
      {"only the dialer has songs", {1, 2}, {}, false, false, true},
      {"only the answerer has songs", {}, {3}, false, true, false},
      {"each has its own", {1}, {2, 3}, false, true, true},
      {"one song edited on both", {1}, {}, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    for (int i : c.dialer_songs) s.dialer.library.items.put(song(i, "D" + std::to_string(i)));
    for (int i : c.answerer_songs) s.answerer.library.items.put(song(i, "A" + std::to_string(i)));
    if (c.same_edit) {
      // Share song 1 first, then edit it apart on both sides.
      s.answerer.library.items.document.store = s.dialer.library.items.document.store;
      s.dialer.library.items.put(song(1, "Dialer's"));
      s.answerer.library.items.put(song(1, "Answerer's"));
    }
    const bool equal_at_start = s.dialer.library.digest() == s.answerer.library.digest();

    const auto outcome = s.run();
    EXPECT_TRUE(outcome.dialer.ok()) << message_of(outcome.dialer);
    EXPECT_TRUE(outcome.answerer.ok()) << message_of(outcome.answerer);
    EXPECT_EQ(s.dialer.library.digest(), s.answerer.library.digest());
    EXPECT_EQ(core::sync::store_to_text(s.dialer.library.items.document.store),
              core::sync::store_to_text(s.answerer.library.items.document.store));
    // Hello and Reply, and the two packages only when the libraries were apart.
    EXPECT_EQ(s.duplex->dialer.messages_sent, equal_at_start ? 1 : 2);
    EXPECT_EQ(s.duplex->answerer.messages_sent, equal_at_start ? 1 : 2);
    EXPECT_EQ(s.dialer.peer.shared->changed.load(), c.dialer_moves);
    EXPECT_EQ(s.answerer.peer.shared->changed.load(), c.answerer_moves);
    EXPECT_EQ(s.dialer.cloud_wakes, c.dialer_moves ? 1 : 0);
    EXPECT_EQ(s.answerer.cloud_wakes, c.answerer_moves ? 1 : 0);
    ASSERT_TRUE(s.dialer_peer && s.answerer_peer);
    EXPECT_EQ(s.dialer_peer->id, answerer_id);
    EXPECT_EQ(s.dialer_peer->port, 17002);
    EXPECT_EQ(s.answerer_peer->id, dialer_id);
    EXPECT_EQ(s.answerer_peer->name, "Bas");
  }
}

// The dialer takes the answerer's package in unless it is the dialer's own
// again while the dialer's store has not moved: an edit made while its
// package was with the answerer stays, and what the answerer held arrives.
TEST(SessionHub, DialerLeavesItsOwnPackageAnswered) {
  struct Case {
    const char* what;
    bool answerer_own_song, edit_meanwhile;
    int dialer_imports;
  } cases[] = {
      {"the answerer held nothing more", false, false, 0},
      {"the answerer held a song of its own", true, false, 1},
      {"the dialer edited while the answerer merged", false, true, 1},
      {"both", true, true, 1},
  };
  const auto key = [](int i) { return "song:" + core::testing::song_id(i); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.dialer.library.items.put(song(9, "Negen"));
    s.answerer.library.items.document.store = s.dialer.library.items.document.store;
    s.dialer.library.items.put(song(1, "Een"));
    if (c.answerer_own_song) s.answerer.library.items.put(song(3, "Drie"));
    int dialer_imports = 0;
    s.dialer.library.before_action = [&](std::string_view path) { dialer_imports += path == "sync/import"; };
    if (c.edit_meanwhile)
      s.answerer.library.before_action = [&](std::string_view) { s.dialer.library.items.put(song(2, "Twee")); };

    const auto outcome = s.run();
    EXPECT_TRUE(outcome.dialer.ok()) << message_of(outcome.dialer);
    EXPECT_TRUE(outcome.answerer.ok()) << message_of(outcome.answerer);
    EXPECT_EQ(dialer_imports, c.dialer_imports);
    const auto& dialer = s.dialer.library.items.document.store.revisions();
    const auto& answerer = s.answerer.library.items.document.store.revisions();
    for (int i : {1, 9}) {
      EXPECT_EQ(dialer.count(key(i)), 1u) << i;
      EXPECT_EQ(answerer.count(key(i)), 1u) << i;
    }
    EXPECT_EQ(dialer.count(key(3)), c.answerer_own_song ? 1u : 0u);
    EXPECT_EQ(dialer.count(key(2)), c.edit_meanwhile ? 1u : 0u);
    EXPECT_EQ(s.dialer.peer.shared->changed.load(), c.answerer_own_song);
  }
}

// Each failure ends the session on the side where it arises with that
// side's text; the other side sees the connection end. Neither library
// takes anything from a session that failed before its import.
TEST(SessionHub, FailuresEndTheSession) {
  struct Case {
    const char* what;
    void (*arrange)(Session&);
    const char* dialer_text;
    const char* answerer_text;
  } cases[] = {
      {"copied data folder: both have one id", [](Session& s) { s.answerer.library.items.document.actor = dialer_id; },
       "Netwerkverbinding onderbroken", "Apparaatidentiteit of protocol klopt niet (mogelijk gekopieerde appdata)"},
      {"another library",
       [](Session& s) {
         s.dialer.library.items.document.store = core::sync::Store(std::string(core::sync::store_format), "ander");
         s.dialer.library.items.put(song(1, "Een"));
       },
       "Netwerkverbinding onderbroken", "Bibliotheken horen niet bij elkaar"},
      {"the band link moved on the answerer",
       [](Session& s) { s.answerer.peer.shared->band.lock()->link_generation = 8; }, "Netwerkverbinding onderbroken",
       "Netwerkkoppeling is gewijzigd"},
      {"peer sync switched off on the dialer",
       [](Session& s) { s.dialer.peer.shared->band.lock()->settings.enabled = false; }, "Netwerkkoppeling is gewijzigd",
       "Netwerkverbinding onderbroken"},
      {"the dialer's library lock is poisoned", [](Session& s) { s.dialer.library.poisoned = true; },
       "Herstart de bandapp", "Netwerkverbinding onderbroken"},
      {"the answerer's import outlasts the session deadline",
       [](Session& s) {
         s.dialer.library.items.put(song(1, "Een"));
         s.answerer.library.before_action = [&s](std::string_view path) {
           if (path == "sync/import") s.clock.now += std::chrono::seconds(16);
         };
       },
       "Synchronisatie duurde te lang", "Synchronisatie duurde te lang"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.answerer.library.items.put(song(5, "Vijf"));
    c.arrange(s);
    const std::string dialer_before = s.dialer.library.digest();
    const auto outcome = s.run();
    EXPECT_EQ(message_of(outcome.dialer), c.dialer_text);
    EXPECT_EQ(message_of(outcome.answerer), c.answerer_text);
    EXPECT_EQ(s.dialer.library.digest(), dialer_before);
  }
}

// An import that moves the library raises `changed` with or without a wake
// hook; a poisoned hook slot is reported after the import was kept.
TEST(SessionHub, WakeHookAfterImport) {
  for (const bool poisoned : {false, true}) {
    SCOPED_TRACE(poisoned ? "poisoned slot" : "no hook");
    Session s;
    s.dialer.library.items.put(song(1, "Een"));
    *s.answerer.peer.shared->cloud_wake_hook.lock() = nullptr;
    if (poisoned) {
      try {
        auto held = s.answerer.peer.shared->cloud_wake_hook.lock();
        throw 1;
      } catch (int) {
      }
    }
    const auto outcome = s.run();
    EXPECT_EQ(message_of(outcome.answerer), poisoned ? "Herstart de bandapp" : "");
    EXPECT_TRUE(s.answerer.peer.shared->changed.load());
    EXPECT_EQ(s.answerer.cloud_wakes, 0);
    EXPECT_EQ(s.answerer.library.items.document.store.revisions().count("song:" + core::testing::song_id(1)), 1u);
  }
}

// The dialer takes the answerer's verdict as it comes: a reply that calls the
// libraries equal ends the session with no package, whatever the digests.
TEST(SessionHub, DialerTrustsTheVerdict) {
  Device dialer(dialer_id);
  dialer.library.items.put(song(1, "Een"));
  SessionHub hub(dialer.context(true), library_steps);
  const Progress greeted = hub.start();
  ASSERT_EQ(greeted.send.size(), 1u);
  EXPECT_EQ(greeted.send[0].text().rfind(R"({"version":1,"id":")" + dialer_id + R"(","name":"Bas","port":17768,)", 0), 0u);

  Reply reply;
  reply.hello = {1, answerer_id, "Gitaar", 18000, std::string(64, '0'), std::nullopt};
  reply.equal = true;
  std::string text;
  write_reply(text, reply);
  const Progress done = hub.receive(text);
  EXPECT_TRUE(done.finished);
  EXPECT_FALSE(done.failure);
  EXPECT_TRUE(done.send.empty());

  reply.equal = false;
  text.clear();
  write_reply(text, reply);
  SessionHub apart(dialer.context(true), library_steps);
  (void)apart.start();
  const Progress exchange = apart.receive(text);
  EXPECT_FALSE(exchange.finished);
  ASSERT_EQ(exchange.send.size(), 1u);
  EXPECT_EQ(exchange.send[0].text().rfind(R"({"format":"divadi-sync-1","library":"divadi","revisions":{"song:)", 0), 0u);
  EXPECT_EQ(apart.step_name(), "library");
}

// A received package is read by the store's rules: members in any order and
// unknown ones skipped, but a member given twice, a missing one or trailing
// text refuse it before any import.
TEST(SessionHub, ReceivedPackageText) {
  Device answerer(answerer_id);
  auto greet = [&](SessionHub& hub) {
    (void)hub.start();
    Hello hello{1, dialer_id, "Bas", 18000, std::string(64, '0'), std::nullopt};
    std::string text;
    write_hello(text, hello);
    const Progress replied = hub.receive(text);
    ASSERT_EQ(replied.send.size(), 1u);
    ASSERT_FALSE(replied.failure);
  };
  struct Case {
    std::string text;
    const char* failure;  // empty: imported
  } cases[] = {
      {R"({"revisions":{},"library":"divadi","format":"divadi-sync-1","later":1})", ""},
      {"[\"divadi-sync-1\",\"divadi\",{}]\n", ""},
      {R"({"format":"divadi-sync-1","format":"divadi-sync-1","library":"divadi","revisions":{}})",
       "Netwerkgegevens niet herkend"},
      {R"({"format":"divadi-sync-1","library":"divadi"})", "Netwerkgegevens niet herkend"},
      {R"({"format":"divadi-sync-1","library":"divadi","revisions":{}}x)", "Netwerkgegevens niet herkend"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SessionHub hub(answerer.context(false), library_steps);
    greet(hub);
    const Progress after = hub.receive(c.text);
    if (*c.failure == '\0') {
      EXPECT_TRUE(after.finished);
      ASSERT_EQ(after.send.size(), 1u);  // the answerer's own package
    } else {
      ASSERT_TRUE(after.failure);
      EXPECT_EQ(*after.failure, c.failure);
      EXPECT_TRUE(after.send.empty());
    }
  }
}

}  // namespace
}  // namespace peer
