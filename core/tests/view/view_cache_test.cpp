#include "core/view/view_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/actions/run_action.hpp"
#include "core/agenda/event_json.hpp"
#include "core/following/library_digest.hpp"
#include "core/following/show_position.hpp"
#include "core/json/canonical.hpp"
#include "core/records/setlist.hpp"
#include "core/scopes/records.hpp"
#include "core/smartlists/smart_state.hpp"
#include "core/sync/commit.hpp"
#include "core/tests/agenda/sample_event.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/library/library_fixture.hpp"
#include "core/tests/scopes/scope_fixtures.hpp"
#include "core/show/current_song.hpp"
#include "core/view/kept_texts.hpp"
#include "core/view/library_view.hpp"

namespace core {
namespace {

using json::Value;
using testing::song_id;

using scopes::fixtures::profile_id;
using scopes::fixtures::project_id;
constexpr const char* missing_id = "00000000-0000-4000-8000-000000000000";
constexpr std::uint64_t start_ms = 1'714'000'000'000;  // late April 2024

std::string setlist_id(int i) { return "3c5e7a90-1b2d-4e6f-8a9b-" + std::string(11, '0') + std::to_string(i); }

// A library drawn from a seed: songs with variants in both scopes, fixed set
// lists with breaks, smart lists that read the agenda, appointments around
// the clock, conflicts, deleted and unreadable items. Changes are drawn from
// the same seed, as the actions of a device and the merges of its peers.
class RandomLibrary {
 public:
  explicit RandomLibrary(unsigned seed) : rng_(seed) {
    live.library.no_file = true;
    live.library.document = library::first_start_document("pc-1");
    for (int i = 0; i < 4 + pick(30); ++i) put_song(i);
    for (int i = 0; i < pick(5); ++i) put_setlist(i);
    for (int i = 0; i < pick(4); ++i) put_event(i);
    put(document().scopes.store, std::string(scopes::user_prefix) + profile_id,
        scopes::definition_to_value({profile_id, "Ik"}));
    put(document().store, std::string(scopes::project_prefix) + project_id,
        scopes::definition_to_value({project_id, "Band"}));
    for (int i = 0; i < pick(6); ++i) put_layer();
    choose_context();
  }

  // One change, drawn.
  void step() {
    switch (pick(13)) {
      case 0: put_song(pick(songs_ + 2)); break;
      case 1: fork(song_item_key(testing::song(pick(songs_), "")), "song"); break;
      case 2: put(document().store, song_item_key(testing::song(pick(songs_), "")), std::nullopt); break;
      case 3: put_setlist(pick(4)); break;
      case 4: put_event(pick(4)); break;
      case 5: put_layer(); break;
      case 6: choose_context(); break;
      case 7: clock.move_clock_ms(static_cast<std::uint64_t>(pick(4)) * 86'400'000); break;
      case 8: run("song/select", Value{{"id", song_id(pick(songs_))}}); break;
      case 9: run("song/step", Value{{"direction", pick(2) == 0 ? "next" : "previous"}}); break;
      case 10: run("set/select", Value{{"id", pick(3) == 0 ? std::string() : setlist_id(pick(4))}}); break;
      case 11: edit_song(); break;
      default: fork(std::string(scopes::personal_layer_prefix) + variant_of(scopes::personal_word), "layer"); break;
    }
  }

  [[nodiscard]] library::Data& document() { return live.document(); }
  [[nodiscard]] std::uint64_t now() { return clock.wall_clock_ms() / 1000; }

  live::LiveLibrary live;
  testing::FakeInputs clock{start_ms};

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void put(sync::Store& store, const std::string& key, std::optional<Value> value) {
    const auto heads = item_heads(store.revisions(), key);
    ASSERT_TRUE(sync::commit_change(store, key, document().actor, std::move(value), heads, ++change_).ok());
  }

  // Two heads over the item's current one, as two devices' merged edits.
  void fork(const std::string& key, const char* what) {
    sync::Store& store = key.starts_with(scopes::personal_layer_prefix) ? document().scopes.store : document().store;
    const auto found = store.revisions().find(key);
    if (found == store.revisions().end()) return;
    auto item = found->second;
    const auto parents = item_heads(store.revisions(), key);
    const Value* base = item.find(*parents.begin())->second.value();
    if (base == nullptr) return;
    for (const char* device : {"pc-1", "tab-1"}) {
      Value value = *base;
      if (value.is_object()) value["notes"] = std::string(what) + " van " + device;
      sync::Revision revision(key, std::string(device) + ":w" + std::to_string(++change_) + "-0", parents,
                              std::move(value));
      item.emplace(revision.revision_id(), revision);
    }
    store.set_item(key, std::move(item));
  }

  void put_song(int i) {
    songs_ = std::max(songs_, i + 1);
    static constexpr const char* titles[] = {"Een", "een", "Zee", "\xc3\x89\xc3\xa9n", "Twee", "Avond"};
    records::Song song = testing::song(i, titles[pick(6)]);
    song.bpm = pick(2) == 0 ? std::nullopt : std::optional<std::uint16_t>(80 + pick(80));
    song.notes = pick(2) == 0 ? "" : "noot " + std::to_string(pick(100));
    song.lyrics = std::string(static_cast<std::size_t>(pick(40)), 'l');
    Value value = records::song_to_value(song);
    if (pick(12) == 0) value["bpm"] = "snel";  // does not read as a song
    put(document().store, records::song_item_key(song), std::move(value));
  }

  void edit_song() {
    const std::string key = song_item_key(testing::song(pick(songs_), ""));
    const auto heads = sync::item_heads(document().store.revisions(), key);
    if (heads.size() != 1) return;
    const Value* stored = document().store.revisions().find(key)->second.find(*heads.begin())->second.value();
    if (stored == nullptr) return;
    auto song = records::song_from_value(*stored);
    if (!song) return;
    // Half keep the title, and so the play order the cache sorted before.
    if (pick(2) == 0) song->title += " bis";
    else song->notes += " bis";
    run("song/edit", Value{{"song", records::song_to_value(*song)}, {"heads", Value(heads)}});
  }

  void put_setlist(int i) {
    records::Setlist set;
    set.id = setlist_id(i);
    set.name = "Lijst " + std::to_string(pick(3));
    for (int n = pick(6); n > 0; --n) set.songs.push_back(song_id(pick(songs_ + 1)));
    if (!set.songs.empty() && pick(2) == 0) set.breaks.push_back({pick(2) == 0 ? 0u : 1u, "pause", "Pauze", 600});
    switch (pick(5)) {
      case 0:
        set.source_fields[std::string(smartlists::spec_field)] =
            R"({"rules":[{"field":12,"operator":5,"value":"0"}],"seed":"x"})";
        break;
      case 1:
        set.source_fields[std::string(smartlists::spec_field)] =
            R"({"rules":[{"field":1,"operator":1,"value":"e"}],"sort_field":11,"seed":"y"})";
        break;
      case 2: set.source_fields[std::string(smartlists::spec_field)] = "[1"; break;
      default: break;
    }
    put(document().store, std::string(records::setlist_key_prefix) + set.id, records::setlist_to_value(set));
  }

  void put_event(int i) {
    agenda::Event event = agenda::testing::sample_event("gig-" + std::to_string(i) + "@example.org");
    static constexpr const char* starts[] = {"2024-04-20T20:00:00Z", "2024-04-26T20:00:00Z", "2024-04-28",
                                             "2024-05-02T20:00:00+02:00", "2024-06-01T20:00:00Z"};
    event.start = starts[pick(5)];
    event.end.clear();
    event.set_id = setlist_id(pick(4));
    event.cancelled = pick(5) == 0;
    put(document().store, agenda::item_key(event), agenda::event_to_json(event));
  }

  std::string variant_of(std::string_view word) {
    return scopes::variant_id(word, word == scopes::project_word ? project_id : profile_id, song_id(pick(songs_)));
  }

  void put_layer() {
    const bool project = pick(2) == 0;
    const std::string_view word = project ? scopes::project_word : scopes::personal_word;
    const std::string song = song_id(pick(songs_));
    const std::string owner = project ? project_id : profile_id;
    Value fields = pick(2) == 0 ? Value{{"key", "G"}} : Value{{"bpm", 90 + pick(9)}, {"notes", "eigen"}};
    if (pick(8) == 0) fields = Value{{"bpm", "snel"}};  // a variant that cannot be laid over
    Value value = scopes::layer_to_value({scopes::variant_id(word, owner, song), song, owner, std::move(fields)});
    const std::string key =
        std::string(scopes::scope_keys(project).layer_prefix) + scopes::variant_id(word, owner, song);
    put(project ? document().store : document().scopes.store, key, pick(6) == 0 ? std::nullopt : std::optional(value));
  }

  void choose_context() {
    static constexpr const char* users[] = {nullptr, profile_id, missing_id};
    static constexpr const char* projects[] = {nullptr, project_id, missing_id};
    const char* user = users[pick(3)];
    const char* project = projects[pick(3)];
    document().scopes.context = {user ? std::optional<std::string>(user) : std::nullopt,
                                 project ? std::optional<std::string>(project) : std::nullopt};
  }

  void run(std::string_view path, Value body) { (void)run_action(live, path, std::move(body), inputs_); }

  std::mt19937 rng_;
  live::ActionInputs inputs_{clock};
  int songs_ = 0;
  std::uint64_t change_ = 100;
};

std::string oracle_text(const live::LiveLibrary& live, std::uint64_t now) {
  return json::canonical_text(view::library_view(live, now));
}

// Where two view texts part, with some text around it: the whole views are
// too long for a failure message.
std::string first_difference(const std::string& got, const std::string& expected) {
  const auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
  const auto from = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, at - 60));
  return "at byte " + std::to_string(at) + ": got ..." + got.substr(from, 160) + "\nexpected ..." +
         expected.substr(from, 160);
}

// On libraries drawn from many seeds, and after every change of a drawn
// sequence, the view put together from kept texts is byte for byte the
// canonical text of the plain view (and the kept song list and digest are
// those of the plain functions); the cache lives through the sequence,
// so a kept text that outlives its inputs shows up as a difference.
TEST(ViewCache, EqualsPlainViewAfterEveryChange) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    RandomLibrary library(seed);
    view::ViewCache cache;
    for (int step = 0; step < 40; ++step) {
      const std::string expected = oracle_text(library.live, library.now());
      const std::string got = view::view_pieces(library.live, library.now(), cache).text();
      ASSERT_TRUE(got == expected) << "seed " << seed << " step " << step << " " << first_difference(got, expected);
      ASSERT_EQ(view::cached_library_digest(library.document(), cache), following::library_digest(library.document()))
          << "seed " << seed << " step " << step;
      ASSERT_EQ(view::cached_song_position(library.document(), library.now(), cache),
                show::current_song_position(library.document(), library.now()))
          << "seed " << seed << " step " << step;
      ASSERT_EQ(view::cached_show_position(library.document(), library.now(), cache),
                following::show_position(library.document(), library.now()))
          << "seed " << seed << " step " << step;
      library.step();
    }
  }
}

// The show position reads the play order without the song texts, which the
// next view makes: with positions asked after every change and a view only
// after some of them, every view still equals the plain view.
TEST(ViewCache, ViewAfterChangesSeenOnlyByPositions) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    RandomLibrary library(seed);
    view::ViewCache cache;
    for (int step = 0; step < 30; ++step) {
      ASSERT_EQ(view::cached_show_position(library.document(), library.now(), cache),
                following::show_position(library.document(), library.now()))
          << "seed " << seed << " step " << step;
      if (step % 4 == 3) {
        const std::string got = view::view_pieces(library.live, library.now(), cache).text();
        const std::string expected = oracle_text(library.live, library.now());
        ASSERT_TRUE(got == expected) << "seed " << seed << " step " << step << " " << first_difference(got, expected);
      }
      library.step();
    }
  }
}

// In a library of many songs, one cache through edits of the first, a
// middle and the last song (with and without a new title, which moves the
// play order), songs added between others and removed, and an edit while a
// song is current: every view equals the plain view's text.
TEST(ViewCache, FollowsSingleSongChangesInALargeLibrary) {
  live::LiveLibrary live;
  live.library.no_file = true;
  live.library.document = library::first_start_document("pc-1");
  testing::FakeInputs clock{start_ms};
  live::ActionInputs inputs{clock};
  sync::Store& store = live.document().store;
  std::uint64_t change = 100;
  const auto put = [&](int i, const std::string& title, const std::string& notes) {
    records::Song song = testing::song(i, title);
    song.notes = notes;
    const std::string key = records::song_item_key(song);
    ASSERT_TRUE(sync::commit_change(store, key, "pc-1", records::song_to_value(song),
                                    item_heads(store.revisions(), key), ++change)
                    .ok());
  };
  for (int i = 0; i < 300; i += 2) put(i, "Nummer " + std::to_string(1000 - i), "");
  view::ViewCache cache;
  const auto check = [&](const std::string& what) {
    const std::uint64_t now = clock.wall_clock_ms() / 1000;
    ASSERT_EQ(view::view_pieces(live, now, cache).text(), oracle_text(live, now)) << what;
    ASSERT_EQ(view::cached_song_position(live.document(), now, cache),
              show::current_song_position(live.document(), now))
        << what;
  };
  check("start");
  for (const int i : {0, 150, 298}) {
    put(i, "Nummer " + std::to_string(1000 - i), "andere noot");
    check("notes of song " + std::to_string(i));
    put(i, "Aaa " + std::to_string(i), "andere noot");
    check("title of song " + std::to_string(i));
  }
  put(151, "Tussen", "");
  check("a song added between two others");
  put(1, "Vooraan", "");
  check("a song added near the start");
  ASSERT_TRUE(sync::commit_change(store, song_item_key(testing::song(150, "")), "pc-1", std::nullopt,
                                  item_heads(store.revisions(), song_item_key(testing::song(150, ""))), ++change)
                  .ok());
  check("a song removed");
  (void)run_action(live, "song/select", Value{{"id", song_id(298)}}, inputs);
  check("a song chosen");
  put(298, "Nummer 702", "op het podium");
  check("the current song edited");
}

// A cache keeps only what the last build used: once every song is deleted,
// no song text is kept.
TEST(ViewCache, KeepsOnlyWhatTheLastBuildUsed) {
  RandomLibrary library(7);
  view::ViewCache cache;
  (void)view::view_pieces(library.live, library.now(), cache);
  EXPECT_GT(cache.kept().songs.size(), 0u);
  sync::Store& store = library.document().store;
  std::vector<std::string> keys;
  for (const auto& item : store.revisions())
    if (item.first.starts_with(records::song_key_prefix)) keys.push_back(item.first);
  std::uint64_t clock = 10'000;
  for (const auto& key : keys)
    ASSERT_TRUE(
        sync::commit_change(store, key, "pc-1", std::nullopt, item_heads(store.revisions(), key), ++clock).ok());
  (void)view_pieces(library.live, library.now(), cache);
  EXPECT_EQ(cache.kept().songs.size(), 0u);
}

}  // namespace
}  // namespace core
