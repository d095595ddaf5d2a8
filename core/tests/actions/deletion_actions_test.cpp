#include "core/actions/deletion_actions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records/song.hpp"
#include "core/tests/live_fixture.hpp"

namespace core {
namespace {

using testing::LiveFixture;
using testing::message_of;
using testing::song;
using testing::song_id;

const std::string A = song_id(1), X = song_id(2), B = song_id(3), C = song_id(4), D = song_id(5);

std::string setlist_id(int i) { return "5e1a0c2b-7d3e-4f60-9a1b-" + std::string(11, '0') + std::to_string(i); }

records::SetBreak set_break(std::uint64_t before, const char* kind, const char* name) {
  records::SetBreak b;
  b.before_index = before;
  b.kind = kind;
  b.name = name;
  b.duration_seconds = 600;
  return b;
}

records::Setlist make_setlist(int i, std::string name, std::vector<std::string> songs) {
  records::Setlist s;
  s.id = setlist_id(i);
  s.name = std::move(name);
  s.songs = std::move(songs);
  s.timing.between_songs = 30;
  return s;
}

class SongDeletion : public ::testing::Test {
 protected:
  void SetUp() override {
    h.put(song(1, "A"));
    h.put(song(2, "X"));
    h.put(song(3, "B"));
    h.put(song(4, "C"));
    h.put(song(5, "D"));
  }

  void put(const records::Setlist& s) {
    h.put(std::string(records::setlist_key_prefix) + s.id, records::setlist_to_value(s));
  }

  live::ActionResult preview(const std::string& id) { return h.run("song/delete_preview", json::Value{{"id", id}}); }

  // Previews the deletion and confirms exactly that preview.
  live::ActionResult delete_song(const std::string& id) {
    auto seen = preview(id);
    if (!seen) return seen;
    return h.run("song/delete", std::move(seen).value());
  }

  LiveFixture h;
};

// A, X, B, X, C without X: breaks, links, completed marks and the current
// position stay with their songs; a second set list is remapped in the same
// deletion, a set list without the song gets no new revision.
TEST_F(SongDeletion, RemapsEverySetListThatHoldsTheSong) {
  records::Setlist first = make_setlist(1, "Zaterdag", {A, X, B, X, C});
  first.breaks = {set_break(3, "pause", "Pauze"), set_break(5, "set", "Toegift")};
  first.timing.linked = {1, 2, 4};
  first.timing.completed = {1, 2};
  put(first);
  records::Setlist second = make_setlist(2, "Zondag", {A, B, X, C});
  second.timing.linked = {1, 3};
  second.timing.completed = {0, 3};
  put(second);
  put(make_setlist(3, "Akoestisch", {A, B}));
  h.document.active_set = first.id;
  h.document.current = C;
  h.document.current_index = 4;
  h.live.preset_cursor = 2;
  const auto untouched = sync::item_heads(h.document.store.revisions(), "set:" + setlist_id(3));

  const auto seen = preview(X);
  ASSERT_TRUE(seen.ok()) << message_of(seen);
  EXPECT_EQ((*seen)["title"], "X");
  EXPECT_EQ((*seen)["sets"].size(), 2u);
  EXPECT_EQ((*seen)["sets"][first.id]["occurrences"], 2);
  EXPECT_EQ((*seen)["sets"][second.id]["occurrences"], 1);
  EXPECT_EQ((*seen)["sets"][first.id]["name"], "Zaterdag");
  const auto result = h.run("song/delete", *seen);
  ASSERT_TRUE(result.ok()) << message_of(result);

  const auto now_first = h.stored_setlist(first.id);
  ASSERT_TRUE(now_first);
  EXPECT_EQ(now_first->songs, (std::vector<std::string>{A, B, C}));
  ASSERT_EQ(now_first->breaks.size(), 2u);
  EXPECT_EQ(now_first->breaks[0].before_index, 2u);
  EXPECT_EQ(now_first->breaks[1].before_index, 3u);
  EXPECT_EQ(now_first->breaks[1].name, "Toegift");
  EXPECT_TRUE(now_first->timing.linked.empty());
  EXPECT_EQ(now_first->timing.completed, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(now_first->timing.between_songs, 30);
  const auto now_second = h.stored_setlist(second.id);
  ASSERT_TRUE(now_second);
  EXPECT_EQ(now_second->songs, (std::vector<std::string>{A, B, C}));
  EXPECT_EQ(now_second->timing.linked, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(now_second->timing.completed, (std::vector<std::uint64_t>{0, 2}));
  EXPECT_EQ(sync::item_heads(h.document.store.revisions(), "set:" + setlist_id(3)), untouched);

  const std::string song_key = "song:" + X;
  EXPECT_EQ(sync::item_heads(h.document.store.revisions(), song_key).size(), 1u);
  EXPECT_EQ(h.current(song_key), nullptr);
  EXPECT_EQ(h.document.current, C);
  EXPECT_EQ(h.document.current_index, 2u);
  EXPECT_FALSE(h.live.preset_cursor);
}

// The preview reply: members in key order, heads sorted; a song in no set
// list has an empty `sets` and is deleted alone.
TEST_F(SongDeletion, PreviewFormAndSongWithoutSetLists) {
  const auto seen = preview(D);
  ASSERT_TRUE(seen.ok()) << message_of(seen);
  const auto heads = sync::item_heads(h.document.store.revisions(), "song:" + D);
  EXPECT_EQ(seen->dump(),
            json::Value({{"heads", heads}, {"id", D}, {"sets", json::Value::object()}, {"title", "D"}}).dump());
  ASSERT_TRUE(h.run("song/delete", *seen).ok());
  EXPECT_EQ(h.current("song:" + D), nullptr);
  EXPECT_EQ(preview(D).error().message, "Nummer ontbreekt of heeft een conflict");
}

// Where the current song ends up: gone with the deleted song (even outside
// the active set list), gone when it is not in the current song list, and
// untouched when the active set list does not hold the song.
TEST_F(SongDeletion, CurrentSongRules) {
  put(make_setlist(1, "Zaterdag", {A, X, B}));
  put(make_setlist(2, "Zondag", {A, B}));
  const struct {
    std::string active;
    std::string current;
    std::uint64_t index;
    std::optional<std::string> current_after;
    std::optional<std::uint64_t> index_after;
  } cases[] = {
      {setlist_id(2), X, 1, std::nullopt, std::nullopt},
      {setlist_id(1), X, 1, std::nullopt, std::nullopt},
      {setlist_id(1), D, 0, D, std::nullopt},
      {setlist_id(1), B, 2, B, 1},
      {setlist_id(2), B, 1, B, 1},
  };
  const library::Data start = library::clone_library_document(h.document);
  for (const auto& c : cases) {
    h.document = library::clone_library_document(start);
    h.document.active_set = c.active;
    h.document.current = c.current;
    h.document.current_index = c.index;
    ASSERT_TRUE(delete_song(X).ok()) << c.current;
    EXPECT_EQ(h.document.current, c.current_after) << c.current;
    EXPECT_EQ(h.document.current_index, c.index_after) << c.current;
  }
}

// Unreadable requests, bad ids, conflicts and changes since the preview
// answer their message and change nothing.
TEST_F(SongDeletion, RefusalsChangeNothing) {
  put(make_setlist(1, "Zaterdag", {A, X}));
  put(make_setlist(2, "Zondag", {B}));
  const std::string before = h.document_text();
  const testing::RefusedAction cases[] = {
      {"song/delete_preview", json::Value::object(), "Verwijderkeuze ongeldig"},
      {"song/delete_preview", json::Value{{"id", X}, {"extra", 1}}, "Verwijderkeuze ongeldig"},
      {"song/delete_preview", json::Value{{"id", 5}}, "Verwijderkeuze ongeldig"},
      {"song/delete_preview", json::Value::array({X, X}), "Verwijderkeuze ongeldig"},
      {"song/delete_preview", json::Value{{"id", "nummer-2"}}, "Nummeridentiteit ongeldig"},
      {"song/delete_preview", json::Value{{"id", "{" + X + "}"}}, "Nummer ontbreekt of heeft een conflict"},
      {"song/delete", json::Value{{"id", X}}, "Controleer eerst de verwijdering"},
      {"song/delete", json::Value::array({X, "X", json::Value::array(), json::Value::object(), 1}),
       "Controleer eerst de verwijdering"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(h.run(c.path, c.body)), c.message) << c.body.dump();
    EXPECT_EQ(h.document_text(), before);
  }
  auto seen = preview(X).value();
  EXPECT_TRUE(h.run("song/delete_preview", json::Value::array({X})).ok());
  auto extra = seen;
  extra["more"] = true;
  EXPECT_EQ(message_of(h.run("song/delete", extra)), "Controleer eerst de verwijdering");
  auto miscounted = seen;
  miscounted["sets"][setlist_id(1)]["occurrences"] = 2;
  const char* changed = "Nummer of zezododaen zijn intussen gewijzigd. Controleer de verwijdering opnieuw.";
  EXPECT_EQ(message_of(h.run("song/delete", miscounted)), changed);
  EXPECT_EQ(h.document_text(), before);
}

// A preview that no longer matches the library is refused: the song was
// renamed, or another set list gained the song.
TEST_F(SongDeletion, StalePreviewIsRefused) {
  put(make_setlist(1, "Zaterdag", {A, X}));
  const char* changed = "Nummer of zezododaen zijn intussen gewijzigd. Controleer de verwijdering opnieuw.";
  auto seen = preview(X).value();
  h.put(song(2, "X (live)"));
  EXPECT_EQ(message_of(h.run("song/delete", seen)), changed);
  seen = preview(X).value();
  put(make_setlist(2, "Zondag", {X}));
  const std::string before = h.document_text();
  EXPECT_EQ(message_of(h.run("song/delete", seen)), changed);
  EXPECT_EQ(h.document_text(), before);
}

// A set list in conflict blocks the preview only when one of its versions
// holds the song, and the message names that version.
TEST_F(SongDeletion, SetListInConflict) {
  put(make_setlist(1, "Zaterdag", {A}));
  h.fork("set:" + setlist_id(1), records::setlist_to_value(make_setlist(1, "Links", {A})),
         records::setlist_to_value(make_setlist(1, "Rechts", {A, X})));
  EXPECT_EQ(message_of(preview(X)), "Los eerst het conflict in zezododa \u2018Rechts\u2019 op");
  const auto other = preview(B);
  ASSERT_TRUE(other.ok()) << message_of(other);
  EXPECT_TRUE((*other)["sets"].empty());
}

// A failed save, or a changed set list that fails the set list check after
// an earlier one was committed, leaves the document and the preset cursor
// as they were.
TEST_F(SongDeletion, FailuresLeaveEverythingUnchanged) {
  put(make_setlist(1, "Zaterdag", {A, X, B}));
  records::Setlist broken = make_setlist(2, "Zondag", {X, C});
  broken.breaks = {set_break(0, "pause", "")};  // a break needs a name
  h.document.current = X;
  h.live.preset_cursor = 1;
  put(broken);
  const std::string with_broken = h.document_text();
  EXPECT_EQ(message_of(delete_song(X)), "Zezododagegevens ongeldig");
  EXPECT_EQ(h.document_text(), with_broken);

  h.put("set:" + broken.id, std::nullopt);
  h.break_saves();
  const std::string saved = h.document_text();
  EXPECT_EQ(message_of(delete_song(X)), "Opslagmap ontbreekt");
  EXPECT_EQ(h.document_text(), saved);
  EXPECT_EQ(h.live.preset_cursor, 1u);
}

}  // namespace
}  // namespace core
