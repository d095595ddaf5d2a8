#include "core/actions/selection_actions.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/show/current_song.hpp"
#include "core/smartlists/smart_state.hpp"
#include "core/tests/actions/file_at_start.hpp"
#include "core/tests/live_fixture.hpp"
#include "core/text/uuid.hpp"

namespace core {
namespace {

using testing::FileAtStart;
using testing::set_id;
using testing::slurp_file;
using testing::LiveFixture;
using testing::song_id;
using testing::warning_of;

// Songs 1 to 5 (Alpha to Echo), song 6 in conflict; set lists 1 [1 2 3],
// 2 [4 2 4], 3 [1 and a missing song], 4 empty.
void fill(LiveFixture& show) {
  const char* titles[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
  for (int i = 1; i <= 5; ++i) show.put(testing::song(i, titles[i - 1]));
  const records::Song conflicted = testing::song(6, "Foxtrot");
  show.put(conflicted);
  show.fork(records::song_item_key(conflicted), records::song_to_value(conflicted),
            records::song_to_value(testing::song(6, "Golf")));
  show.put(testing::setlist(set_id(1), {song_id(1), song_id(2), song_id(3)}));
  show.put(testing::setlist(set_id(2), {song_id(4), song_id(2), song_id(4)}));
  show.put(testing::setlist(set_id(3), {song_id(1), song_id(99)}));
  show.put(testing::setlist(set_id(4), {}));
}

// Where the show stands: set list, current song and index by number.
void stand(LiveFixture& show, std::optional<int> set, std::optional<int> song, std::optional<std::uint64_t> index) {
  library::Data& d = show.document;
  d.active_set = set ? std::optional(set_id(*set)) : std::nullopt;
  d.current = song ? std::optional(song_id(*song)) : std::nullopt;
  d.current_index = index;
}

class Selection : public ::testing::Test {
 protected:
  void SetUp() override {
    fill(show);
    stand(show, 1, 1, 0);
  }
  // Marks the preset navigation of the current song as in use.
  void navigate_presets() {
    show.live.preset_cursor = 1;
    show.live.preset_sends.last_sent = 1;
    show.live.preset_sends.pair_sides = {{"preset-1", true}};
  }
  [[nodiscard]] bool navigation_cleared() const {
    return !show.live.preset_cursor && !show.live.preset_sends.last_sent && show.live.preset_sends.pair_sides.empty();
  }

  LiveFixture show;
};

// Requests that do not read, or name what is not there, answer their
// message and change neither the document nor the show-time fields.
TEST_F(Selection, RefusedRequestsChangeNothing) {
  struct Case {
    const char* path;
    json::Value body;
    const char* message;
  };
  const Case cases[] = {
      {"song/select", {{"id", song_id(2)}, {"index", -1}}, "Nummerpositie ongeldig"},
      {"song/select", {{"id", song_id(2)}, {"index", 0.5}}, "Nummerpositie ongeldig"},
      {"song/select", {{"id", song_id(2)}, {"index", 1.0}}, "Nummerpositie ongeldig"},
      {"song/select", {{"id", song_id(2)}, {"index", "1"}}, "Nummerpositie ongeldig"},
      {"song/select", {{"index", -1}}, "Nummerpositie ongeldig"},
      {"song/select", json::Value::object(), "Nummer-id ontbreekt"},
      {"song/select", {{"id", 2}}, "Nummer-id ontbreekt"},
      {"song/select", json::Value::array({song_id(2)}), "Nummer-id ontbreekt"},
      {"song/select", {{"id", "onbekend"}}, "Nummer ontbreekt of heeft een conflict"},
      {"song/select", {{"id", song_id(6)}}, "Nummer ontbreekt of heeft een conflict"},
      {"song/select", {{"id", song_id(4)}, {"index", 0}}, "Nummerpositie is gewijzigd; kies opnieuw"},
      {"song/select", {{"id", song_id(1)}, {"index", 3}}, "Nummerpositie is gewijzigd; kies opnieuw"},
      {"song/step", json::Value::object(), "Ongeldige nummerstap"},
      {"song/step", {{"direction", 1.0}}, "Ongeldige nummerstap"},
      {"song/step", {{"direction", 2}}, "Ongeldige nummerstap"},
      {"song/step", {{"direction", 0}}, "Ongeldige nummerstap"},
      {"song/step", {{"direction", "1"}}, "Ongeldige nummerstap"},
      // Wraps to -1 when taken as a signed number.
      {"song/step", {{"direction", UINT64_MAX}}, "Ongeldige nummerstap"},
      {"set/select", json::Value::object(), "Zezododa ontbreekt"},
      {"set/select", {{"id", nullptr}}, "Zezododa ontbreekt"},
      {"set/select", {{"id", "onbekend"}}, "Zezododa ontbreekt of heeft een conflict"},
  };
  const std::string before = library::library_document_to_text(show.document);
  for (const auto& c : cases) {
    const auto reply = show.run(c.path, c.body);
    ASSERT_FALSE(reply.ok()) << c.path << " " << c.body.dump();
    EXPECT_EQ(reply.error().message, c.message) << c.path << " " << c.body.dump();
  }
  EXPECT_EQ(library::library_document_to_text(show.document), before);
  EXPECT_TRUE(show.live.events.empty());
  EXPECT_EQ(show.live.selection_counter, 0u);
  EXPECT_EQ(show.live.position_sequence, 0u);
}

// A new choice is stored with its index, counted, clears the preset
// navigation, becomes an event with a fresh UUID and goes to the title link.
TEST_F(Selection, NewChoiceIsAnEvent) {
  show.live.title_link.enabled = true;
  show.live.position_sequence = 5;
  navigate_presets();
  const auto reply = show.run("song/select", {{"id", song_id(2)}, {"index", 1}});
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(warning_of(*reply), nullptr);
  EXPECT_EQ(show.document.current, song_id(2));
  EXPECT_EQ(show.document.current_index, std::optional<std::uint64_t>(1));
  EXPECT_EQ(show.live.selection_counter, 1u);
  EXPECT_EQ(show.live.position_sequence, 5u);
  EXPECT_TRUE(navigation_cleared());
  ASSERT_EQ(show.live.events.size(), 1u);
  const live::SelectionEvent& event = show.live.events[0];
  EXPECT_TRUE(text::is_uuid_text(event.event_id) && event.event_id.size() == 36) << event.event_id;
  EXPECT_EQ(event.event_id, text::uuid_to_text(*text::parse_uuid_text(event.event_id)));
  EXPECT_EQ(event.song_id, song_id(2));
  EXPECT_EQ(event.title, "Bravo");
  EXPECT_EQ(show.sender.sent.size(), 1u);

  // A null index is no index; any song may be chosen without one.
  ASSERT_TRUE(show.run("song/select", {{"id", song_id(5)}, {"index", nullptr}}).ok());
  EXPECT_EQ(show.document.current, song_id(5));
  EXPECT_FALSE(show.document.current_index);
  EXPECT_EQ(show.live.events.size(), 2u);
}

// The same choice again saves nothing and makes no event; it only moves
// both counters.
TEST_F(Selection, SameChoiceAgainOnlyCounts) {
  testing::TemporaryFolder folder("select-same");
  show.save_to(folder.path() / "library.json");
  stand(show, 1, 1, 0);
  show.live.title_link.enabled = true;
  navigate_presets();
  for (const json::Value& body : {json::Value{{"id", song_id(1)}}, json::Value{{"id", song_id(1)}, {"index", 0}}}) {
    const auto reply = show.run("song/select", body);
    ASSERT_TRUE(reply.ok()) << reply.error().message;
    EXPECT_EQ(warning_of(*reply), nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "library.json"));
  EXPECT_TRUE(show.live.events.empty());
  EXPECT_TRUE(show.sender.sent.empty());
  EXPECT_EQ(show.live.selection_counter, 2u);
  EXPECT_EQ(show.live.position_sequence, 2u);
  EXPECT_FALSE(navigation_cleared());
}

// Choosing another occurrence of the current song is a change: saved, with
// an event; so is stepping from it onto the first occurrence again.
TEST_F(Selection, OtherOccurrenceIsAChange) {
  testing::TemporaryFolder folder("select-occurrence");
  const auto file = folder.path() / "library.json";
  show.save_to(file);
  stand(show, 2, 4, 0);
  ASSERT_TRUE(show.run("song/select", {{"id", song_id(4)}, {"index", 2}}).ok());
  const auto saved = library::read_library_document(slurp_file(file));
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved->current, song_id(4));
  EXPECT_EQ(saved->current_index, std::optional<std::uint64_t>(2));
  EXPECT_EQ(show.live.events.size(), 1u);

  ASSERT_TRUE(show.run("song/step", {{"direction", 1}}).ok());
  EXPECT_EQ(show.document.current_index, std::optional<std::uint64_t>(0));
  EXPECT_EQ(show.live.events.size(), 2u);
  EXPECT_EQ(slurp_file(file), library::library_document_to_text(show.document));
}

// With a runner a choice answers the view of the choice, built while the
// file still held the choice before it, and its title goes out once the
// file holds it; when the write fails, the choice, its event, the counter
// and the preset navigation are as they were and no title goes out.
TEST_F(Selection, ChoiceBuildsItsViewBesideTheWrite) {
  testing::TemporaryFolder folder("select-beside");
  const auto file = folder.path() / "library.json";
  show.save_to(file);
  ASSERT_TRUE(show.with_live([](live::LiveLibrary& l) { return library::save_library(l.library); }).ok());
  FileAtStart runner(file);
  show.live.library.runner = &runner;
  show.live.title_link.enabled = true;
  navigate_presets();
  const std::string before = slurp_file(file);

  const auto chosen = show.run("song/select", {{"id", song_id(2)}});
  ASSERT_TRUE(chosen.ok()) << chosen.error().message;
  EXPECT_EQ(runner.started, 1);
  EXPECT_EQ(runner.seen, before);
  const json::Value& view = (*chosen)["state"];
  EXPECT_EQ(view["current"], song_id(2));
  ASSERT_EQ(view["events"].size(), 1u);
  EXPECT_EQ(view["events"][0]["song_id"], song_id(2));
  EXPECT_TRUE(view["preset_index"].is_null());
  const std::string after = slurp_file(file);
  EXPECT_EQ(after, show.document_text());
  EXPECT_EQ(show.sender.sent.size(), 1u);

  std::filesystem::create_directory(folder.path() / "library.tmp");
  navigate_presets();
  const auto failed = show.run("song/select", {{"id", song_id(3)}});
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().message.find("os error"), std::string::npos) << failed.error().message;
  EXPECT_EQ(runner.started, 2);
  EXPECT_EQ(show.document.current, song_id(2));
  ASSERT_EQ(show.live.events.size(), 1u);
  EXPECT_EQ(show.live.events.front().song_id, song_id(2));
  EXPECT_EQ(show.live.selection_counter, 1u);
  EXPECT_FALSE(navigation_cleared());
  EXPECT_EQ(show.sender.sent.size(), 1u);
  EXPECT_EQ(slurp_file(file), after);
}

// Stepping wraps at both ends, starts at an end when the current song is not
// in the list, and follows the stored index (even past the end of the list).
TEST(SelectionStep, WrapsAndFollowsTheStoredIndex) {
  struct Case {
    std::optional<int> set, current;
    std::optional<std::uint64_t> index;
    int direction;
    int song;
    std::uint64_t at;
  };
  const Case cases[] = {
      {1, 3, 2, 1, 1, 0},                         // last to first
      {1, 1, 0, -1, 3, 2},                        // first to last
      {1, 2, 1, 1, 3, 2},                         // onwards
      {1, 5, std::nullopt, 1, 1, 0},              // current song not in the list
      {1, 5, std::nullopt, -1, 3, 2},             //
      {1, std::nullopt, std::nullopt, -1, 3, 2},  // no current song
      {std::nullopt, std::nullopt, 7, 1, 4, 3},   // five songs by title, index 7
      {2, 4, 2, 1, 4, 0},                         // from the second occurrence
      {2, 4, std::nullopt, 1, 2, 1},              // without index the first one counts
  };
  for (const auto& c : cases) {
    LiveFixture show;
    fill(show);
    stand(show, c.set, c.current, c.index);
    const auto reply = show.run("song/step", {{"direction", c.direction}});
    ASSERT_TRUE(reply.ok()) << reply.error().message;
    EXPECT_EQ(show.document.current, song_id(c.song)) << "song " << c.current.value_or(0) << " " << c.direction;
    EXPECT_EQ(show.document.current_index, std::optional(c.at)) << "song " << c.current.value_or(0);
  }
}

// A song chosen from outside the set list has no index, and the next step
// goes to the set list's first song.
TEST_F(Selection, StepAfterAChoiceOutsideTheList) {
  ASSERT_TRUE(show.run("song/select", {{"id", song_id(5)}}).ok());
  EXPECT_FALSE(show.document.current_index);
  EXPECT_FALSE(show::current_song_index(show.document, show::current_song_position(show.document, 1)));
  ASSERT_TRUE(show.run("song/step", {{"direction", 1}}).ok());
  EXPECT_EQ(show.document.current, song_id(1));
  EXPECT_EQ(show.document.current_index, std::optional<std::uint64_t>(0));
}

// Stepping onto an entry whose song is missing stops there with the
// message; the current song stays.
TEST_F(Selection, StepOntoAMissingSongStops) {
  stand(show, 3, 1, 0);
  const auto reply = show.run("song/step", {{"direction", 1}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().message, "Nummer ontbreekt of heeft een conflict");
  EXPECT_EQ(show.document.current, song_id(1));
  EXPECT_EQ(show.document.current_index, std::optional<std::uint64_t>(0));
  EXPECT_TRUE(show.live.events.empty());
}

// An empty set list, or an active set list that is gone, cannot be stepped.
TEST_F(Selection, EmptyListCannotBeStepped) {
  for (const std::string& active : {set_id(4), set_id(77)}) {
    show.document.active_set = active;
    const auto reply = show.run("song/step", {{"direction", -1}});
    ASSERT_FALSE(reply.ok()) << active;
    EXPECT_EQ(reply.error().message, "Deze lijst is leeg");
  }
}

// The event list keeps the latest 100 choices.
TEST_F(Selection, EventListKeepsTheLatestHundred) {
  std::vector<std::string> ids;
  for (int i = 0; i <= 100; ++i) {
    ASSERT_TRUE(show.run("song/select", {{"id", song_id(i % 2 == 0 ? 2 : 1)}}).ok());
    ids.push_back(show.live.events.back().event_id);
  }
  ASSERT_EQ(show.live.events.size(), 100u);
  for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(show.live.events[i].event_id, ids[i + 1]);
  EXPECT_EQ(show.live.selection_counter, 101u);
}

// Choosing a set list clears the index and keeps the current song only when
// the chosen list holds it; clearing the choice keeps it always.
TEST(SetSelect, CurrentSongStaysOnlyInTheChosenList) {
  struct Case {
    std::optional<int> chosen;  // none: the empty id
    int current;
    std::optional<int> kept;
  };
  const Case cases[] = {
      {2, 2, 2},             // set list 2 holds song 2
      {2, 1, std::nullopt},  // but not song 1
      {4, 1, std::nullopt},  // an empty list holds nothing
      {std::nullopt, 2, 2},  // no set list: the whole library
  };
  for (const auto& c : cases) {
    LiveFixture show;
    fill(show);
    stand(show, 1, c.current, 1);
    show.live.preset_cursor = 1;
    const auto reply = show.run("set/select", {{"id", c.chosen ? set_id(*c.chosen) : ""}});
    ASSERT_TRUE(reply.ok()) << reply.error().message;
    const library::Data& d = show.document;
    EXPECT_EQ(d.active_set, c.chosen ? std::optional(set_id(*c.chosen)) : std::nullopt);
    EXPECT_EQ(d.current, c.kept ? std::optional(song_id(*c.kept)) : std::nullopt) << c.current;
    EXPECT_FALSE(d.current_index);
    EXPECT_FALSE(show.live.preset_cursor);
    EXPECT_TRUE(show.live.events.empty());
    EXPECT_EQ(show.live.selection_counter, 0u);
    EXPECT_EQ(show.live.position_sequence, 0u);
  }
}

// Without a set list the show steps through the whole library by title.
TEST_F(Selection, ClearedSetListGivesTheWholeLibrary) {
  ASSERT_TRUE(show.run("set/select", {{"id", ""}}).ok());
  EXPECT_EQ(show::current_song_position(show.document, 1),
            (std::vector<std::string>{song_id(1), song_id(2), song_id(3), song_id(4), song_id(5)}));
}

// A smart list that cannot be shown cannot be chosen: its message, no change.
TEST_F(Selection, SetListThatCannotBeShownIsRefused) {
  LiveFixture smart;
  fill(smart);
  records::Setlist broken = testing::setlist(set_id(5), {});
  broken.source_fields.emplace(std::string(smartlists::spec_field), "{");
  smart.put(broken);
  const auto reply = smart.run("set/select", {{"id", set_id(5)}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().message, "Slimme-lijstfilters zijn beschadigd");
  EXPECT_FALSE(smart.document.active_set);
}

// When the save fails every action answers the save's message and leaves the
// document and the show-time fields as they were.
TEST_F(Selection, FailedSaveChangesNothing) {
  testing::TemporaryFolder folder("select-blocked");
  std::ofstream(folder.path() / "blocker") << "not a folder";
  show.save_to(folder.path() / "blocker" / "library.json");
  stand(show, 1, 1, 0);
  show.live.title_link.enabled = true;
  navigate_presets();
  const std::string before = library::library_document_to_text(show.document);
  const auto refused =
      library::save_library({library::clone_library_document(show.document), show.live.library.path, false});
  ASSERT_FALSE(refused.ok());
  const std::pair<const char*, json::Value> requests[] = {
      {"song/select", {{"id", song_id(2)}}},
      {"song/step", {{"direction", 1}}},
      {"set/select", {{"id", set_id(2)}}},
      {"set/select", {{"id", ""}}},
  };
  for (const auto& [path, body] : requests) {
    const auto reply = show.run(path, body);
    ASSERT_FALSE(reply.ok()) << path;
    EXPECT_EQ(reply.error().message, refused.error().message) << path;
  }
  EXPECT_EQ(library::library_document_to_text(show.document), before);
  EXPECT_TRUE(show.live.events.empty());
  EXPECT_TRUE(show.sender.sent.empty());
  EXPECT_EQ(show.live.selection_counter, 0u);
  EXPECT_FALSE(navigation_cleared());
}

}  // namespace
}  // namespace core
