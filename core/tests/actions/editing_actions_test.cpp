/*
 * Runs the song, set list, preset and title link edits through their action paths and compares the
 * answer, the stored item and the document around it. A fresh fixture holds a small library for
 * each test, and the body helpers pair an item with the heads the store has for it at that moment.
 * An edit counts as accepted when `message` gives an empty string; otherwise the text names the
 * check that refused it. Heads carry the concurrency rule: a body built before another edit of the
 * same item no longer matches and is refused. Tests therefore build bodies late when they want
 * success and early, or with empty heads, when they want a refusal.
 */
#include "core/actions/editing_actions.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/json/equal.hpp"
#include "core/library/save.hpp"
#include "core/records/setlist.hpp"
#include "core/presets/preset.hpp"
#include "core/tests/actions/file_at_start.hpp"
#include "core/tests/live_fixture.hpp"
#include "core/tests/helpers.hpp"

namespace core {
namespace {

using testing::FileAtStart;
using testing::repeat;
using testing::slurp_file;
using testing::song;
using testing::song_id;

// The answer when the heads in a body are well formed but differ from those in the store. Heads
// that are absent or of the wrong type give "Revisies ontbreken" instead.
const std::string stale = "Dit item is gewijzigd. Lees de versies opnieuw.";
const std::string set_id = "7a000000-0000-4000-8000-000000000001";
const std::string other_set_id = "7a000000-0000-4000-8000-000000000002";
const std::string preset_id = "5e000000-0000-4000-8000-000000000001";

// The id goes into the key exactly as given, so two spellings of one UUID give two different keys.
std::string set_key(const std::string& id) { return "set:" + id; }
std::string preset_key(const std::string& id) { return "preset:" + id; }

// The song ids are not checked here, so a test can build a list that names a song the library
// lacks. The name is fixed; tests that need another one set it afterwards.
records::Setlist setlist(const std::string& id, std::vector<std::string> songs) {
  records::Setlist s;
  s.id = id;
  s.name = "Zaterdag";
  s.songs = std::move(songs);
  return s;
}

presets::Preset preset(const std::string& id, std::string name = "Intro") {
  presets::Preset p;
  p.id = id;
  p.name = std::move(name);
  return p;
}

// Empty heads claim that the item does not exist yet. They are right for a new id and stale for an
// item that is already stored.
json::Value no_heads() { return json::Value::array(); }

// Inheriting from the live fixture lets tests use `document`, `live` and the store helpers
// directly. GoogleTest builds a new object for each test, so changes to the library do not carry
// over from one test to the next.
class EditingActions : public ::testing::Test, public testing::LiveFixture {
 protected:
  // Songs 1 to 3, a preset, and the set list [1, 2] as the active set at its second song.
  void SetUp() override {
    for (int i = 1; i <= 3; ++i) put(song(i, "Nummer " + std::to_string(i)));
    put(preset_key(preset_id), presets::preset_to_value(preset(preset_id)));
    put(set_key(set_id), records::setlist_to_value(setlist(set_id, {song_id(1), song_id(2)})));
    // The position is set directly on the document, not through an action. The index counts from
    // zero, so index 1 in [1, 2] is song 2 and agrees with `current`; the set list tests rely on
    // that agreement.
    document.active_set = set_id;
    document.current = song_id(2);
    document.current_index = 1;
  }

  // The heads are read when this is called, not when the body is sent. Build the body after any
  // other edit of the same song, or it will be refused as stale.
  json::Value song_body(const records::Song& s) {
    return {{"song", records::song_to_value(s)}, {"heads", heads(records::song_item_key(s))}};
  }
  json::Value set_body(const records::Setlist& s) {
    return {{"set", records::setlist_to_value(s)}, {"heads", heads(set_key(s.id))}};
  }
  json::Value preset_body(const presets::Preset& p) {
    return {{"preset", presets::preset_to_value(p)}, {"heads", heads(preset_key(p.id))}};
  }
};

// A new id with empty heads creates the song in its written form; the same body again is stale and adds nothing.
TEST_F(EditingActions, SongEditCreatesOnceThenRefusesStaleHeads) {
  const records::Song fresh = song(9, "Nieuw");
  // Only the id and title are sent, while the comparison below uses the full output of
  // `song_to_value`. This shows that the stored form does not depend on which fields the sender
  // wrote out.
  const json::Value body = {{"song", {{"id", fresh.id}, {"title", fresh.title}}}, {"heads", no_heads()}};
  ASSERT_EQ(message("song/edit", body), "");
  ASSERT_NE(current(records::song_item_key(fresh)), nullptr);
  EXPECT_TRUE(json::same_value(*current(records::song_item_key(fresh)), records::song_to_value(fresh)));

  // The message alone would not show whether the refused edit had still added a revision, so the
  // count is compared as well.
  const auto revisions = document.store.revision_count();
  EXPECT_EQ(message("song/edit", body), stale);
  EXPECT_EQ(document.store.revision_count(), revisions);

  records::Song changed = fresh;
  changed.artist = "De Band";
  ASSERT_EQ(message("song/edit", song_body(changed)), "");
  EXPECT_TRUE(json::same_value(*current(records::song_item_key(fresh)), records::song_to_value(changed)));
}

// With a runner an edit answers the view of the change, made while the file
// still held the library before it, and the file holds the change once the
// edit has answered; a refused edit (stale heads, a text that is not UTF-8,
// an empty body) starts nothing and leaves the file as it was.
TEST_F(EditingActions, SongEditBuildsItsViewBesideTheWrite) {
  testing::TemporaryFolder folder("song-edit-beside");
  const auto file = folder.path() / "library.json";
  save_to(file);
  FileAtStart runner(file);
  live.library.runner = &runner;
  // The file must hold the library before the edit starts, because `seen` is compared with this
  // text. This direct save also must not count as a runner start: the count is expected to be 1
  // after the edit.
  ASSERT_TRUE(with_live([](live::LiveLibrary& l) { return library::save_library(l.library); }).ok());
  const std::string before = document_text();

  records::Song renamed = song(1, "Hernoemd");
  const auto edited = run("song/edit", song_body(renamed));
  ASSERT_TRUE(edited.ok()) << edited.error().message;
  EXPECT_EQ(runner.started, 1);
  EXPECT_EQ(runner.seen, before);
  EXPECT_NE(edited->dump().find("Hernoemd"), std::string::npos);
  EXPECT_EQ(slurp_file(file), document_text());
  const std::string after = document_text();

  records::Song stale_song = song(1, "Nog eens");
  json::Value stale_body = song_body(stale_song);
  // Only the heads are replaced, so the song itself stays valid and the refusal can come only from
  // the mismatch.
  stale_body["heads"] = json::Value::array({"0000"});
  json::Value not_utf8 = song_body(song(1, "x"));
  // The byte E9 opens a three-byte sequence in UTF-8, but the string ends right after it. The
  // heads in this body are current, which leaves the text as the only reason to refuse.
  not_utf8["song"]["title"] = std::string("Caf\xe9");
  const struct {
    json::Value body;
    std::string expected;
  } refused[] = {
      {stale_body, stale},
      {not_utf8, "Nummergegevens ongeldig"},
      {json::Value::object(), "Nummergegevens ongeldig"},
  };
  for (const auto& c : refused) {
    // A plain `dump` throws on text that is not UTF-8. The replace handler lets a failure message
    // be printed for that body too.
    EXPECT_EQ(message("song/edit", c.body), c.expected)
        << c.body.dump(-1, ' ', false, json::Value::error_handler_t::replace);
    // The count still includes the accepted edit above, so 1 here means that none of the refused
    // bodies started the runner.
    EXPECT_EQ(runner.started, 1);
    EXPECT_EQ(slurp_file(file), after);
    EXPECT_EQ(document_text(), after);
  }
}

// Every refusal answers its own message and leaves the document and the title link as they were.
TEST_F(EditingActions, RefusalsChangeNothing) {
  records::Song untitled = song(1, "");
  records::Setlist unknown_song = setlist(set_id, {song_id(7)});
  records::Setlist slow = setlist(set_id, {song_id(1)});
  slow.timing.between_songs = 10801;
  // Both the name and the id are unusable here, and the expected answer is the one about the
  // preset itself. With a usable name the same id "abc" gives "Preset-id ongeldig", so the two
  // cases together fix the order of those checks.
  presets::Preset unnamed = preset("abc", "   ");
  presets::Preset paired = preset(preset_id);
  // The paired id is not in the library. The body that uses this preset also has no heads, yet the
  // pairing message is expected, so the pair is looked up before the heads are read.
  paired.source_fields["divadi.paired_preset"] = "5e000000-0000-4000-8000-000000000099";
  const std::string missing_preset = "5e000000-0000-4000-8000-000000000077";
  // A body that is not an object, sent to each path to reach its first check.
  const json::Value array = json::Value::array({1, 2});
  const struct {
    const char* path;
    json::Value body;
    std::string expected;
  } cases[] = {
      {"song/edit", array, "Nummergegevens ongeldig"},
      {"song/edit", {{"song", records::song_to_value(untitled)}, {"heads", no_heads()}}, "Nummergegevens ongeldig"},
      {"song/edit", {{"song", records::song_to_value(song(9, "Nieuw"))}}, "Revisies ontbreken"},
      {"song/edit", {{"song", records::song_to_value(song(9, "Nieuw"))}, {"heads", nullptr}}, "Revisies ontbreken"},
      {"song/edit",
       {{"song", records::song_to_value(song(9, "Nieuw"))}, {"heads", json::Value::array({1})}},
       "Revisies ontbreken"},
      {"song/presets", array, "Nummer-id ontbreekt"},
      {"song/presets", {{"id", 1}}, "Nummer-id ontbreekt"},
      {"song/presets", {{"id", song_id(7)}, {"presets", no_heads()}}, "Nummer ontbreekt of heeft een conflict"},
      {"song/presets", {{"id", song_id(1)}, {"presets", preset_id}}, "Presetkeuze ongeldig"},
      {"song/presets", {{"id", song_id(1)}}, "Presetkeuze ongeldig"},
      {"song/presets", {{"id", song_id(1)}, {"presets", {"abc"}}}, "Nummergegevens ongeldig"},
      {"song/presets", {{"id", song_id(1)}, {"presets", {missing_preset}}}, "Preset ontbreekt of heeft een conflict"},
      {"song/presets", {{"id", song_id(1)}, {"presets", {preset_id}}}, "Revisies ontbreken"},
      {"set/save", array, "Zezododagegevens ongeldig"},
      {"set/save",
       {{"set", records::setlist_to_value(slow)}, {"heads", no_heads()}},
       "Ongeldige setposities of tijden"},
      {"set/save", {{"set", records::setlist_to_value(unknown_song)}}, "Een nummer ontbreekt of heeft een conflict"},
      {"set/save", {{"set", records::setlist_to_value(setlist(set_id, {song_id(1)}))}}, "Revisies ontbreken"},
      {"set/delete", array, "Zezododa ontbreekt"},
      {"set/delete", {{"id", other_set_id}, {"heads", no_heads()}}, "Zezododa ontbreekt of heeft een conflict"},
      {"set/delete", {{"id", set_id}}, "Revisies ontbreken"},
      {"preset/save", array, "Presetgegevens ongeldig"},
      {"preset/save", {{"preset", presets::preset_to_value(unnamed)}, {"heads", no_heads()}}, "Ongeldig MIDI-preset"},
      {"preset/save",
       {{"preset", presets::preset_to_value(preset("abc"))}, {"heads", no_heads()}},
       "Preset-id ongeldig"},
      {"preset/save", {{"preset", presets::preset_to_value(paired)}}, "Gepaard preset ontbreekt of heeft een conflict"},
      {"preset/save", {{"preset", presets::preset_to_value(preset(preset_id))}}, "Revisies ontbreken"},
      {"link/set", array, "Pluginstatus ongeldig"},
      {"link/set", {{"enabled", "true"}}, "Pluginstatus ongeldig"},
      {"link/set", {{"enabled", 1}}, "Pluginstatus ongeldig"},
      {"link/set", json::Value::object(), "Pluginstatus ongeldig"},
  };
  // Taken once before the loop, so a change made by one case would also show up in the cases after
  // it.
  const std::string before = library::library_document_to_text(document);
  for (const auto& c : cases) {
    EXPECT_EQ(message(c.path, c.body), c.expected) << c.path << " " << c.body.dump();
    EXPECT_EQ(library::library_document_to_text(document), before) << c.path << " " << c.body.dump();
    EXPECT_FALSE(live.title_link.enabled);
  }
}

// Names are counted in characters: 80 pass, 81 fail, also when every character takes two bytes.
TEST_F(EditingActions, TextLimitsCountCharacters) {
  const std::string e = std::string(testing::e_acute);
  // Each body needs an unused id, because its empty heads would be stale for a stored item. Three
  // kinds with four names each use 11 to 22, clear of the ids from the setup. The numbers must
  // keep two digits: ten zeros plus two digits fill the twelve places of the last UUID group.
  int n = 10;
  const auto song_named = [&](const std::string& name) {
    return json::Value{{"song", records::song_to_value(song(++n, name))}, {"heads", no_heads()}};
  };
  const auto set_named = [&](const std::string& name) {
    records::Setlist s = setlist("7a000000-0000-4000-8000-0000000000" + std::to_string(++n), {});
    s.name = name;
    return json::Value{{"set", records::setlist_to_value(s)}, {"heads", no_heads()}};
  };
  const auto preset_named = [&](const std::string& name) {
    const presets::Preset p = preset("5e000000-0000-4000-8000-0000000000" + std::to_string(++n), name);
    return json::Value{{"preset", presets::preset_to_value(p)}, {"heads", no_heads()}};
  };
  const struct {
    const char* path;
    std::function<json::Value(const std::string&)> body;
    std::string refused;
  } kinds[] = {
      {"song/edit", song_named, "Nummergegevens ongeldig"},
      {"set/save", set_named, "Zezododagegevens ongeldig"},
      {"preset/save", preset_named, "Ongeldig MIDI-preset"},
  };
  for (const auto& kind : kinds) {
    EXPECT_EQ(message(kind.path, kind.body(repeat("a", 80))), "") << kind.path;
    // Eighty of these characters take 160 bytes, so a limit that counted bytes would refuse this
    // name.
    EXPECT_EQ(message(kind.path, kind.body(repeat(e, 80))), "") << kind.path;
    EXPECT_EQ(message(kind.path, kind.body(repeat("a", 81))), kind.refused) << kind.path;
    EXPECT_EQ(message(kind.path, kind.body(repeat(e, 81))), kind.refused) << kind.path;
  }
}

// The list replaces the song's presets in the given order, an empty list clears them, and stale heads are refused.
TEST_F(EditingActions, SongPresetsReplacesTheList) {
  const std::string second = "5e000000-0000-4000-8000-000000000002";
  put(preset_key(second), presets::preset_to_value(preset(second)));
  // Only the id matters for the key, so the title can stay empty.
  const std::string key = records::song_item_key(song(1, ""));
  // Kept from before the first edit on purpose: they are valid for that edit and stale for the
  // second, after which fresh heads are read for the third.
  const json::Value read_heads = heads(key);

  ASSERT_EQ(message("song/presets", {{"id", song_id(1)}, {"presets", {second, preset_id}}, {"heads", read_heads}}), "");
  // The title from the setup is part of the expected value, which shows that replacing the presets
  // leaves the other song fields alone.
  records::Song expected = song(1, "Nummer 1");
  expected.presets = {second, preset_id};
  EXPECT_TRUE(json::same_value(*current(key), records::song_to_value(expected)));

  EXPECT_EQ(message("song/presets", {{"id", song_id(1)}, {"presets", no_heads()}, {"heads", read_heads}}), stale);
  ASSERT_EQ(message("song/presets", {{"id", song_id(1)}, {"presets", no_heads()}, {"heads", heads(key)}}), "");
  EXPECT_TRUE(json::same_value(*current(key), records::song_to_value(song(1, "Nummer 1"))));
}

// A song or a preset in conflict cannot be found by id.
TEST_F(EditingActions, SongPresetsSeesNoItemsInConflict) {
  const std::string key = records::song_item_key(song(1, ""));
  // The preset is forked first, while the song is still whole, so the request gets past the song
  // lookup and fails on the preset.
  fork(preset_key(preset_id), presets::preset_to_value(preset(preset_id, "A")),
       presets::preset_to_value(preset(preset_id, "B")));
  EXPECT_EQ(message("song/presets", {{"id", song_id(1)}, {"presets", {preset_id}}, {"heads", heads(key)}}),
            "Preset ontbreekt of heeft een conflict");
  fork(key, records::song_to_value(song(1, "A")), records::song_to_value(song(1, "B")));
  // The empty preset list rules out a preset as the cause, and the heads are the current ones, so
  // the conflict in the song alone explains the refusal.
  EXPECT_EQ(message("song/presets", {{"id", song_id(1)}, {"presets", no_heads()}, {"heads", heads(key)}}),
            "Nummer ontbreekt of heeft een conflict");
}

// Saving the active set keeps the index while its song list stays as stored, and clears only the index otherwise.
TEST_F(EditingActions, SetSaveOfTheActiveSetKeepsOrClearsTheIndex) {
  // The cases build on each other, since each save changes what the next one is compared with.
  // After "other order" the stored list is [2, 1], and index 1 would point to song 1 while the
  // current song is 2, so the index has to go. The next save puts song 2 back at index 1 and still
  // clears it: the rule compares the lists and does not look whether the index happens to fit.
  const struct {
    const char* what;
    std::string saved;
    std::vector<std::string> songs;
    bool index_kept;
  } cases[] = {
      {"same list, new name", set_id, {song_id(1), song_id(2)}, true},
      {"other order", set_id, {song_id(2), song_id(1)}, false},
      {"song added", set_id, {song_id(1), song_id(2), song_id(3)}, false},
      {"another set", other_set_id, {song_id(3)}, true},
  };
  for (const auto& c : cases) {
    // Restored for each case, because an earlier one may have cleared it and a kept index could
    // then not be told from a missing one.
    document.current_index = 1;
    records::Setlist s = setlist(c.saved, c.songs);
    s.name = "Zondag";
    ASSERT_EQ(message("set/save", set_body(s)), "") << c.what;
    EXPECT_TRUE(json::same_value(*current(set_key(c.saved)), records::setlist_to_value(s))) << c.what;
    EXPECT_EQ(document.current_index.has_value(), c.index_kept) << c.what;
    EXPECT_EQ(document.current, song_id(2)) << c.what;
    EXPECT_EQ(document.active_set, set_id) << c.what;
  }
}

// Deleting the active set leaves no active set and no index but keeps the current song; any other set leaves both.
TEST_F(EditingActions, SetDeleteOfTheActiveSet) {
  put(set_key(other_set_id), records::setlist_to_value(setlist(other_set_id, {song_id(3)})));
  ASSERT_EQ(message("set/delete", {{"id", other_set_id}, {"heads", heads(set_key(other_set_id))}}), "");
  EXPECT_EQ(document.active_set, set_id);
  EXPECT_EQ(document.current_index, 1u);

  // Empty heads are stale for a stored set list. The active set is checked afterwards because a
  // refused deletion must not clear it.
  EXPECT_EQ(message("set/delete", {{"id", set_id}, {"heads", no_heads()}}), stale);
  EXPECT_EQ(document.active_set, set_id);

  ASSERT_EQ(message("set/delete", {{"id", set_id}, {"heads", heads(set_key(set_id))}}), "");
  // A deletion is recorded as a revision and does not erase the item: one head remains, but it has
  // no current value.
  EXPECT_EQ(sync::item_heads(document.store.revisions(), set_key(set_id)).size(), 1u);
  EXPECT_EQ(current(set_key(set_id)), nullptr);
  EXPECT_EQ(document.active_set, std::nullopt);
  EXPECT_EQ(document.current_index, std::nullopt);
  EXPECT_EQ(document.current, song_id(2));
}

// A smart list is a set list item like any other, also when its definition cannot be evaluated.
TEST_F(EditingActions, SetDeleteOfASmartList) {
  // The set list is stored but not active, so only the removal of the item is tested here.
  records::Setlist smart = setlist(other_set_id, {});
  smart.source_fields["divadi.smartlist.import_error"] = "Onleesbare filters";
  put(set_key(other_set_id), records::setlist_to_value(smart));
  ASSERT_EQ(message("set/delete", {{"id", other_set_id}, {"heads", heads(set_key(other_set_id))}}), "");
  EXPECT_EQ(current(set_key(other_set_id)), nullptr);
}

// The other UUID forms are preset ids too and name the item as sent; the preset is stored in its written form.
TEST_F(EditingActions, PresetSaveTakesOtherUuidForms) {
  for (const std::string id : {"5E000000-0000-4000-8000-0000000000AA", "5e0000000000400080000000000000bb",
                               "urn:uuid:5e000000-0000-4000-8000-0000000000dd"}) {
    // The body has only three fields, and the comparison is with the full written form. The id in
    // that form is also the one sent, not a normalised spelling.
    const json::Value given = {{"id", id}, {"name", "Koor"}, {"steps", json::Value::array()}};
    ASSERT_EQ(message("preset/save", {{"preset", given}, {"heads", no_heads()}}), "") << id;
    ASSERT_NE(current(preset_key(id)), nullptr) << id;
    EXPECT_TRUE(json::same_value(*current(preset_key(id)), presets::preset_to_value(preset(id, "Koor")))) << id;
  }
}

// The switch is saved and then set in the live library; without a current song there is no warning.
TEST_F(EditingActions, LinkSetSavesTheSwitch) {
  // The setup leaves song 2 as the current song, so it has to be cleared to reach the case without
  // a warning.
  document.current.reset();
  const auto on = run("link/set", {{"enabled", true}});
  ASSERT_TRUE(on.ok()) << on.error().message;
  EXPECT_TRUE(on->contains("state"));
  // The member must be present and null. Together with the size check this fixes the reply at
  // exactly two members.
  ASSERT_TRUE(on->contains("warning"));
  EXPECT_TRUE((*on)["warning"].is_null());
  EXPECT_EQ(on->size(), 2u);
  EXPECT_EQ(document.local_title_link, true);
  EXPECT_TRUE(live.title_link.enabled);

  ASSERT_EQ(message("link/set", {{"enabled", false}}), "");
  EXPECT_EQ(document.local_title_link, false);
  EXPECT_FALSE(live.title_link.enabled);
}

// A change whose save fails answers the save's message and leaves the document, the store and the link as they were.
TEST_F(EditingActions, FailedSaveLeavesEverythingAsItWas) {
  break_saving();
  // The expected text comes from a direct save that fails in the same way, so the test does not
  // depend on its wording. It must not be empty, because an empty message means success and the
  // comparisons below would then accept an edit that went through.
  const std::string expected = library::save_document(live.library, document).error().message;
  ASSERT_FALSE(expected.empty());
  records::Setlist reordered = setlist(set_id, {song_id(2), song_id(1)});
  // The bodies carry valid data and current heads, so they pass the earlier checks and fail only
  // at the save. With a working save the reordered set list would clear the index and the deletion
  // would clear the active set.
  const struct {
    const char* path;
    json::Value body;
  } cases[] = {
      {"song/edit", song_body(song(9, "Nieuw"))},
      {"song/presets",
       {{"id", song_id(1)}, {"presets", {preset_id}}, {"heads", heads(records::song_item_key(song(1, "")))}}},
      {"set/save", set_body(reordered)},
      {"set/delete", {{"id", set_id}, {"heads", heads(set_key(set_id))}}},
      {"preset/save", preset_body(preset(preset_id, "Refrein"))},
      {"link/set", {{"enabled", true}}},
  };
  const std::string before = library::library_document_to_text(document);
  for (const auto& c : cases) {
    EXPECT_EQ(message(c.path, c.body), expected) << c.path;
    EXPECT_EQ(library::library_document_to_text(document), before) << c.path;
  }
  // The live switch may follow only a successful save; otherwise it would be on while the document
  // still has the old setting.
  EXPECT_FALSE(live.title_link.enabled);
}

}  // namespace
}  // namespace core
