/*
 * These tests drive the import and preview actions through a live device built on a prepared
 * library, then compare the reply, the stored items, the revision counts and the document text.
 * Small builders make records with predictable ids, and one of them turns a set of records into
 * the JSON body that a bundle action reads. Refusals are written as tables whose cases each get a
 * fresh device, so that no case sees the result of another. Bundle cases are mostly sent to both
 * the preview and the import path, since the two must give the same refusals. The BandHelper tests
 * put a converter with a fixed outcome in front of the same bundle checks.
 */
#include "core/actions/import_actions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/actions/run_action.hpp"
#include "core/library/library_lists.hpp"
#include "core/records/song_from_title.hpp"
#include "core/records/source_layout.hpp"
#include "core/sync/store_check.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/library/library_fixture.hpp"
#include "core/tests/live_fixture.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/read_text.hpp"

namespace core {
namespace {

using core::testing::message_of;
using testing::LiveFixture;
using testing::song;
using testing::song_id;

// The large base keeps the last group at twelve digits, as a UUID needs, for every i from 0 up:
// preset_id(1) ends in 100000000001. The sum is wider than int, because the literal itself does
// not fit in one.
std::string preset_id(int i) { return "7a000000-0000-4000-8000-" + std::to_string(100000000000 + i); }
// The prefix differs from those of presets and set lists, so equal numbers of different kinds
// still give different ids. A test that wants two kinds to share an id has to ask for it by
// reusing one string.
std::string device_id(int i) { return "de000000-0000-4000-8000-" + std::to_string(100000000000 + i); }
// Ids sort as their numbers do, since only the digits at the end differ. The duplicate case with
// set lists 2, 1 and 2 relies on this to place a smaller id between two equal ones.
std::string set_id(int i) { return "5e000000-0000-4000-8000-" + std::to_string(100000000000 + i); }

// The attached ids are references to other presets. They are not checked here, so a test can name
// a preset that does not exist and leave it to the import to refuse it.
presets::Preset preset(std::string id, std::vector<std::string> attached = {}) {
  presets::Preset p{std::move(id), "Intro", {}, std::nullopt, {}, std::nullopt, {}};
  p.trigger.attached = std::move(attached);
  return p;
}

// Only the id depends on i. Many devices can thus differ in id alone, which keeps a test on their
// count from ending at the duplicate check.
presets::Device midi_device(int i) { return presets::Device{device_id(i), "Synth", 1, "0..127", "", {}, {}, {}, {}}; }

// The song ids are kept in the given order and with repeats, because a set list may hold the same
// song more than once. No check is made that the songs exist.
records::Setlist setlist(std::string id, std::vector<std::string> songs) {
  records::Setlist s;
  s.id = std::move(id);
  s.name = "Vrijdag";
  s.songs = std::move(songs);
  return s;
}

// A bundle body built from records, written as the library writes them.
struct BundleBody {
  // Each vector becomes one array in the body, in the order given here. The tests on duplicates
  // and forward references depend on that order.
  std::vector<records::Song> songs;
  std::vector<records::Setlist> sets;
  std::vector<presets::Preset> presets;
  std::vector<presets::Device> devices;
  std::vector<records::SourceLayout> source_layouts;
  // Left alone this is a JSON null, which the import takes as no profile: most bundles here are
  // sent that way and leave the device's own settings out of play.
  json::Value local_profile;
  // Maps an item key such as "song:" plus the id to the heads that the change builds on. The empty
  // object suits new items; an item that the library already holds is refused without its entry.
  json::Value heads = json::Value::object();

  // All seven keys are written, also for kinds without items. A test that needs a malformed body
  // must therefore spoil a field, as the case with null heads does, or not use this builder.
  [[nodiscard]] json::Value value() const {
    json::Value out = {{"local_profile", local_profile}, {"heads", heads}};
    out["songs"] = list(songs, records::song_to_value);
    out["sets"] = list(sets, records::setlist_to_value);
    out["presets"] = list(presets, presets::preset_to_value);
    out["devices"] = list(devices, presets::device_to_value);
    out["source_layouts"] = list(source_layouts, records::source_layout_to_value);
    return out;
  }

  // The writer is passed in, so that one function serves all five kinds and each record goes
  // through the same writer that the tests later compare the stored value with.
  template <class Record, class Write>
  static json::Value list(const std::vector<Record>& records, Write write) {
    // Starting from an array rather than a default value makes an empty vector come out as [] and
    // not as null.
    json::Value out = json::Value::array();
    for (const auto& record : records) out.push_back(write(record));
    return out;
  }
};

// Writes the body as text for the action that is run with text. The titles are the numbers
// themselves, so songs_body(2) gives {"songs":[{"title":"0"},{"title":"1"}]}. As they all differ,
// 2001 entries can only fall on the count and not on the duplicate check.
std::string songs_body(std::size_t count) {
  std::string body = R"({"songs":[)";
  // The first entry has no comma before it, since i is 0 there and the condition picks the second
  // text.
  for (std::size_t i = 0; i < count; ++i) body += (i ? ",{\"title\":\"" : "{\"title\":\"") + std::to_string(i) + "\"}";
  return body + "]}";
}

// Leaves the name out, so a body from here asks for the default set list name. Titles go in
// untrimmed and unchecked, which the refusal cases need.
json::Value titles_body(std::vector<std::string> titles) { return json::Value{{"songs", std::move(titles)}}; }

// --- library/import_songs -------------------------------------------------

// A matched title keeps what the entry does not send; a title that differs
// only in letter case is a new song; the reply is the state view.
TEST(ImportSongsAction, MatchesExactTitlesOnly) {
  testing::LibraryFixture f;
  // Lyrics and tempo are filled in because the import entry does not mention them: the test would
  // see them vanish if the import replaced the whole song.
  records::Song old = song(1, "Bestaand");
  old.lyrics = "oude tekst";
  old.bpm = 96;
  f.put(old);
  LiveFixture device(f.document);
  const auto reply = device.run_text("library/import_songs",
                                     R"({"songs":[{"title":"Bestaand","artist":"Nieuw"},{"title":"bestaand"}]})");
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_TRUE(reply->is_object());
  // The expected song is a copy with only the artist changed, so the comparison covers every other
  // field as well, the id included.
  records::Song updated = old;
  updated.artist = "Nieuw";
  const auto songs = library::all_songs(device.document);
  ASSERT_EQ(songs.size(), 2u);
  EXPECT_EQ(songs[1], updated);  // the new song's id sorts first
  EXPECT_EQ(songs[0].title, "bestaand");
}

// Every refusal answers its message and imports nothing, not even the
// entries before the refused one.
TEST(ImportSongsAction, RefusalsImportNothing) {
  testing::LibraryFixture f;
  // Two songs with one title make that title ambiguous. The last case puts a new title before it,
  // so an import that stored entries as it went would leave "Nieuw" behind and change the document
  // text.
  f.put(song(1, "Tweeling"));
  f.put(song(2, "Tweeling"));
  const struct {
    const char* what;
    std::string body;
    const char* message;
  } cases[] = {
      {"no entries", R"({"songs":[]})", "Importeer 1 tot en met 2000 nummers tegelijk."},
      {"2001 entries", songs_body(2001), "Importeer 1 tot en met 2000 nummers tegelijk."},
      {"the same title twice", R"({"songs":[{"title":"A"},{"title":"B"},{"title":"A"}]})",
       "Dubbele titel in import; kies aparte namen"},
      {"a title of two songs", R"({"songs":[{"title":"Nieuw"},{"title":"Tweeling","lyrics":"x"}]})",
       "Titel past bij meerdere nummers; bewerk die apart"},
  };
  for (const auto& c : cases) {
    // A new device for each case starts again from the same two songs, so a case that did change
    // something could not disturb the next.
    LiveFixture device(f.document);
    const auto before = device.document_text();
    EXPECT_EQ(message_of(device.run_text("library/import_songs", c.body)), c.message) << c.what;
    EXPECT_EQ(device.document_text(), before) << c.what;
  }
}

// --- library/import_titles ------------------------------------------------

// Known titles take their song (a new revision of the same value), the
// others get new songs; the set list holds them in title order, becomes the
// active one and keeps the current song that it holds.
TEST(ImportTitlesAction, MakesTheActiveSetList) {
  testing::LibraryFixture f;
  f.put(song(1, "Bestaand"));
  f.put(song(2, "Ander"));
  f.document.current = song_id(1);
  // The index is set to a value that must not survive: it belonged to the earlier list, and the
  // test expects it to be empty once the new list is active, although the current song itself
  // stays.
  f.document.current_index = 4;
  LiveFixture device(f.document);
  const auto reply =
      device.run("library/import_titles", {{"songs", {"  Nieuw\u00a0", "Bestaand"}}, {"name", " Vrijdag "}});
  ASSERT_TRUE(reply.ok()) << reply.error().message;

  const library::Data& d = device.document;
  // The order of the draws matters. The new song takes the first id and the set list the second,
  // so creating the set list before its songs would swap the two and fail here.
  const std::string new_song = "00000000-0000-4000-8000-000000000001";  // the fake's first draw
  const std::string new_set = "00000000-0000-4000-8000-000000000002";
  records::Setlist expected = setlist(new_set, {new_song, song_id(1)});
  EXPECT_EQ(library::all_setlists(d), std::vector<records::Setlist>{expected});
  EXPECT_EQ(d.active_set, new_set);
  EXPECT_EQ(d.current, song_id(1));
  EXPECT_EQ(d.current_index, std::nullopt);
  // A fresh source of fake inputs repeats the same draws from the start. Building the song from
  // the trimmed title with it gives the same id as the action drew, so the whole value can be
  // compared.
  testing::FakeInputs draws;
  EXPECT_EQ(*device.current("song:" + new_song), records::song_to_value(records::new_song_from_title("Nieuw", draws)));
  EXPECT_EQ(*device.current("song:" + song_id(1)), records::song_to_value(song(1, "Bestaand")));
  // One revision comes from the setup and one from the import, which commits the song even though
  // its value is equal. The song that the import did not name stays at one.
  EXPECT_EQ(device.revisions("song:" + song_id(1)), 2u);
  EXPECT_EQ(device.revisions("song:" + song_id(2)), 1u);
}

// Without a usable name the set list is "Mijn zezododa"; a current song that
// the new list does not hold is cleared.
TEST(ImportTitlesAction, DefaultNameAndCurrentSongCleared) {
  // The null stands for a body without the key, as the test adds a name only when it is not null.
  // The number 5 is sent as it is and must also lead to the default.
  for (const json::Value& name : {json::Value(), json::Value(5)}) {
    testing::LibraryFixture f;
    f.put(song(2, "Ander"));
    f.document.current = song_id(2);
    LiveFixture device(f.document);
    json::Value body = titles_body({"Nieuw"});
    if (!name.is_null()) body["name"] = name;
    ASSERT_TRUE(device.run("library/import_titles", body).ok());
    const auto sets = library::all_setlists(device.document);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].name, "Mijn zezododa");
    EXPECT_EQ(device.document.current, std::nullopt);
  }
}

// 300 titles are the most one list takes.
TEST(ImportTitlesAction, TakesThreeHundredTitles) {
  std::vector<std::string> titles;
  // The number makes every title unique; equal titles would be refused before the size of the list
  // could be tested.
  for (int i = 0; i < 300; ++i) titles.push_back("Lied " + std::to_string(i));
  LiveFixture device(testing::LibraryFixture{}.document);
  ASSERT_TRUE(device.run("library/import_titles", titles_body(titles)).ok());
  EXPECT_EQ(library::all_songs(device.document).size(), 300u);
  EXPECT_EQ(library::all_setlists(device.document).at(0).songs.size(), 300u);
}

// Every refusal answers its message and changes nothing.
TEST(ImportTitlesAction, Refusals) {
  constexpr auto count = "Gebruik1..300 titels";
  constexpr auto titles = "Titels moeten geldig en uniek zijn";
  constexpr auto name = "Zezododanaam ongeldig";
  std::vector<std::string> many;
  // One title more than the accepted 300, again all different, so that the count is the only
  // ground for refusal.
  for (int i = 0; i < 301; ++i) many.push_back("Lied " + std::to_string(i));
  // A name that is text but blank is refused, whereas a name that is no text falls back to the
  // default in the test above. A control character in the name gets a message of its own, apart
  // from the one for a blank or overlong name.
  const struct {
    const char* what;
    json::Value body;
    const char* message;
  } cases[] = {
      {"301 titles", titles_body(many), count},
      {"no titles", titles_body({}), count},
      {"songs not a list", {{"songs", "Een"}}, count},
      {"no songs", json::Value::object(), count},
      {"a title that is no text", {{"songs", {"Een", 2}}}, "Titel ongeldig"},
      {"spaces only", titles_body({"Een", "   "}), titles},
      {"equal after trimming", titles_body({"Een", " Een"}), titles},
      {"81 characters", titles_body({std::string(81, 't')}), titles},
      {"a control character", titles_body({"Een\u0085twee"}), titles},
      {"a name of spaces", {{"songs", {"Een"}}, {"name", " \t "}}, name},
      {"a name of 81 characters", {{"songs", {"Een"}}, {"name", std::string(81, 'n')}}, name},
      {"a name with a control character", {{"songs", {"Een"}}, {"name", "Vrij\u0007dag"}}, "Zezododagegevens ongeldig"},
  };
  for (const auto& c : cases) {
    LiveFixture device(testing::LibraryFixture{}.document);
    const auto before = device.document_text();
    EXPECT_EQ(message_of(device.run("library/import_titles", c.body)), c.message) << c.what;
    EXPECT_EQ(device.document_text(), before) << c.what;
  }
}

// --- library/import_bundle and library/preview_bundle --------------------

// Every item is stored as the library writes it under its kind's key, so a
// song and a preset may share an id; references may land on items of the
// bundle; the local profile replaces the device's own settings.
TEST(ImportBundleAction, StoresEveryKind) {
  // The song and the preset get the same id on purpose. The two must be stored apart under "song:"
  // and "preset:", and the song's reference to that id must land on the preset.
  const std::string shared = song_id(1);
  BundleBody b;
  records::Song s = song(1, "Een");
  s.presets = {shared};
  b.songs = {s};
  b.sets = {setlist(set_id(1), {shared, shared})};
  // The first preset attaches the second, which comes later in the array. References can therefore
  // only be checked against the whole bundle, not item by item while reading.
  b.presets = {preset(shared, {preset_id(2)}), preset(preset_id(2))};
  b.devices = {midi_device(1)};
  b.source_layouts = {records::SourceLayout{"b0000000-0000-4000-8000-000000000001", std::string("bh:1"), {}}};
  presets::TriggerSettings settings = presets::default_trigger_settings();
  settings.wrap = true;
  // The profile brings settings but no controls. The settings must replace those of the device,
  // while its controls, noted below before the import, must come through unchanged.
  b.local_profile = {{"provenance", "device_preferences_only"},
                     {"settings", presets::trigger_settings_to_value(settings)}};

  testing::LibraryFixture f;
  const presets::Controls own_controls = f.document.device_controls;
  LiveFixture device(f.document);
  const auto reply = device.run("library/import_bundle", b.value());
  ASSERT_TRUE(reply.ok()) << reply.error().message;

  EXPECT_EQ(*device.current("song:" + shared), records::song_to_value(s));
  EXPECT_EQ(*device.current("preset:" + shared), presets::preset_to_value(b.presets[0]));
  EXPECT_EQ(*device.current("preset:" + preset_id(2)), presets::preset_to_value(b.presets[1]));
  EXPECT_EQ(*device.current("set:" + set_id(1)), records::setlist_to_value(b.sets[0]));
  EXPECT_EQ(*device.current("device:" + device_id(1)), presets::device_to_value(b.devices[0]));
  EXPECT_EQ(*device.current("source_layout:b0000000-0000-4000-8000-000000000001"),
            records::source_layout_to_value(b.source_layouts[0]));
  // One song, one set list, two presets, one device and one source layout make six revisions. The
  // local profile adds none, as it is no item in the store.
  EXPECT_EQ(device.document.store.revisions().size(), 6u);
  EXPECT_EQ(device.document.trigger_settings, settings);
  EXPECT_EQ(device.document.device_controls, own_controls);
  EXPECT_EQ(device.document.profile_provenance, "device_preferences_only");
}

// An item the library holds is changed over the heads the bundle names for
// it, and a reference may land on it.
TEST(ImportBundleAction, UpdatesOverNamedHeads) {
  testing::LibraryFixture f;
  f.put("preset:" + preset_id(1), presets::preset_to_value(preset(preset_id(1))));
  f.put(song(1, "Oud"));
  // The heads are read after the song is put, because they must name the revision that the import
  // will replace. Without them the same bundle is refused as changed, as a case in the next test
  // shows.
  const auto heads = sync::item_heads(f.document.store.revisions(), "song:" + song_id(1));
  BundleBody b;
  records::Song s = song(1, "Nieuw");
  s.presets = {preset_id(1)};
  b.songs = {s};
  b.heads = {{"song:" + song_id(1), heads}};
  LiveFixture device(f.document);
  const auto reply = device.run("library/import_bundle", b.value());
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(*device.current("song:" + song_id(1)), records::song_to_value(s));
  EXPECT_EQ(device.revisions("song:" + song_id(1)), 2u);
}

// Each check answers its message, in the order the checks run, and neither
// the document nor its file changes.
TEST(ImportBundleAction, RefusalsChangeNothing) {
  testing::LibraryFixture f;
  f.put(song(5, "Bestaand"));
  // Preset 8 is stored and then deleted, and preset 9 is forked into a value and a deletion, which
  // leaves it in conflict. A reference to either must be refused just like one to a preset that
  // never existed.
  f.put("preset:" + preset_id(8), presets::preset_to_value(preset(preset_id(8))));
  f.put("preset:" + preset_id(8), std::nullopt);
  f.put("preset:" + preset_id(9), presets::preset_to_value(preset(preset_id(9))));
  f.fork("preset:" + preset_id(9), presets::preset_to_value(preset(preset_id(9))), std::nullopt);
  const library::Data library = f.document;

  // Starts from a bundle with one good song and applies a single change, so that the refusal can
  // only come from that change. The song also keeps the bundle from being refused as empty.
  const auto with = [](auto change) {
    BundleBody b;
    b.songs = {song(1, "Een")};
    change(b);
    return b.value();
  };
  // Gives the one song of the bundle a reference to the given preset, without adding that preset.
  // What happens then depends only on what the library holds under the id.
  const auto song_naming = [&](std::string preset) {
    return with([&](BundleBody& b) { b.songs[0].presets = {std::move(preset)}; });
  };
  constexpr auto missing = "Import verwijst naar ontbrekende of conflicterende gegevens";
  const struct {
    const char* what;
    json::Value body;
    const char* message;
  } cases[] = {
      {"an unreadable body", json::Value::array({json::Value::array()}), "Bibliotheekimport ongeldig"},
      {"heads that are no object", with([](BundleBody& b) { b.heads = nullptr; }), "Bibliotheekimport ongeldig"},
      {"129 devices", with([](BundleBody& b) {
         // The ids all differ, so the bundle fails on its size and not on a duplicate id. The same
         // goes for the 301 set lists below.
         for (int i = 0; i < 129; ++i) b.devices.push_back(midi_device(i));
       }),
       "Import is te groot"},
      {"301 set lists", with([](BundleBody& b) {
         for (int i = 0; i < 301; ++i) b.sets.push_back(setlist(set_id(i), {}));
       }),
       "Import is te groot"},
      {"a song that fails its check", with([](BundleBody& b) { b.songs[0].bpm = 0; }), "Nummergegevens ongeldig"},
      {"a song id twice", with([](BundleBody& b) { b.songs.push_back(song(1, "Twee")); }), "Dubbel nummer-id"},
      {"a preset id twice", with([](BundleBody& b) {
         b.presets = {preset(preset_id(1)), preset(preset_id(1))};
       }),
       "Dubbel preset-id"},
      {"a preset id that is no UUID", with([](BundleBody& b) { b.presets = {preset("intro")}; }), "Preset-id ongeldig"},
      {"a device id twice", with([](BundleBody& b) {
         b.devices = {midi_device(1), midi_device(1)};
       }),
       "Dubbel apparaat-id"},
      {"a set list id twice, apart and after a later one", with([](BundleBody& b) {
         // The equal ids are not next to each other, and a smaller one stands between them. A
         // check that compares only neighbours in the given order would miss them.
         b.sets = {setlist(set_id(2), {}), setlist(set_id(1), {}), setlist(set_id(2), {})};
       }),
       "Dubbel zezododa-id"},
      {"a source layout id twice", with([](BundleBody& b) {
         const records::SourceLayout layout{"b0000000-0000-4000-8000-000000000001", std::string("bh:1"), {}};
         b.source_layouts = {layout, layout};
       }),
       "Dubbel bronlayout-id"},
      {"the song check before the device check", with([](BundleBody& b) {
         // Two faults in one bundle show which check comes first: the message must be the one for
         // the song, though the devices are also double.
         b.songs[0].bpm = 0;
         b.devices = {midi_device(1), midi_device(1)};
       }),
       "Nummergegevens ongeldig"},
      {"nothing at all", BundleBody{}.value(), "Import is leeg"},
      {"only a local profile",
       [] {
         // Built without the helper, because the helper would add a song. A profile alone does not
         // count as content, so the bundle is still empty.
         BundleBody b;
         b.local_profile = {{"provenance", "bron"}, {"controls", json::Value::object()}};
         return b.value();
       }(),
       "Import is leeg"},
      {"a local profile that switches selection MIDI on", with([](BundleBody& b) {
         b.local_profile = {{"provenance", "bron"}, {"settings", {{"selection_action", true}}}};
       }),
       "Bronimport activeert geen selectie-MIDI"},
      {"an existing song without its heads", with([](BundleBody& b) { b.songs = {song(5, "Nieuw")}; }),
       "Dit item is gewijzigd. Lees de versies opnieuw."},
      {"a preset neither in the bundle nor the library", song_naming(preset_id(1)), missing},
      {"a deleted preset", song_naming(preset_id(8)), missing},
      {"a preset in conflict", song_naming(preset_id(9)), missing},
      {"a set list naming a missing song", with([](BundleBody& b) { b.sets = {setlist(set_id(1), {song_id(7)})}; }),
       missing},
      {"a preset attaching a missing preset",
       with([](BundleBody& b) { b.presets = {preset(preset_id(1), {preset_id(2)})}; }), missing},
      {"a missing preset after ones that are there", with([](BundleBody& b) {
         // Presets 1 and 3 are in the bundle and 2 is not. The missing one is named between two
         // that are found, so looking at only the first or the last reference would not be enough.
         b.presets = {preset(preset_id(1)), preset(preset_id(3))};
         b.songs[0].presets = {preset_id(1), preset_id(2), preset_id(3)};
       }),
       missing},
      {"a missing preset among many namings of one in the bundle", with([](BundleBody& b) {
         b.presets = {preset(preset_id(1))};
         // With the first song this makes 41 songs, of which 40 name the same preset. The bad
         // reference goes to index 20, which is song 29, with 20 more songs after it. Having found
         // preset 1 many times must not make the check skip the rest of a song's list.
         for (int i = 10; i < 50; ++i) {
           b.songs.push_back(song(i, "Lied"));
           b.songs.back().presets = {preset_id(1)};
         }
         b.songs[20].presets.push_back(preset_id(2));
       }),
       missing},
      {"a set list naming a song by the id of a preset in the bundle", with([](BundleBody& b) {
         // The id exists, but as a preset. The song may name it as a preset, while the set list
         // may not name it as a song: an id found for one kind must not count for another.
         b.presets = {preset(song_id(3))};
         b.songs[0].presets = {song_id(3)};
         b.sets = {setlist(set_id(1), {song_id(1), song_id(3)})};
       }),
       missing},
  };
  for (const auto& c : cases) {
    // Both paths must refuse with the same message, since a preview that passes where the import
    // fails would mislead its caller.
    for (const char* path : {"library/import_bundle", "library/preview_bundle"}) {
      LiveFixture device(library);
      const auto before = device.document_text();
      EXPECT_EQ(message_of(device.run(path, c.body)), c.message) << c.what << " " << path;
      EXPECT_EQ(device.document_text(), before) << c.what << " " << path;
    }
  }
}

// References named many times over, by songs, presets and set lists, land
// on the items once imported.
TEST(ImportBundleAction, RepeatedReferencesImport) {
  BundleBody b;
  b.presets = {preset(preset_id(1)), preset(preset_id(2), {preset_id(1)}), preset(preset_id(3), {preset_id(1)})};
  // Each song names two presets that the other songs name too, and the first set list holds song 1
  // twice. Repeats are normal in references and must not be taken for the duplicate ids that are
  // refused.
  for (int i = 1; i <= 30; ++i) {
    b.songs.push_back(song(i, "Lied"));
    b.songs.back().presets = {preset_id(2), preset_id(1)};
  }
  b.sets = {setlist(set_id(1), {song_id(1), song_id(2), song_id(1)}), setlist(set_id(2), {song_id(2), song_id(1)})};
  for (const char* path : {"library/preview_bundle", "library/import_bundle"}) {
    LiveFixture device(testing::LibraryFixture{}.document);
    const auto reply = device.run(path, b.value());
    ASSERT_TRUE(reply.ok()) << path << ": " << reply.error().message;
  }
  LiveFixture device(testing::LibraryFixture{}.document);
  ASSERT_TRUE(device.run("library/import_bundle", b.value()).ok());
  // Three presets, thirty songs and two set lists make 35 revisions, one for each item however
  // often it is named.
  EXPECT_EQ(device.document.store.revisions().size(), 35u);
}

// A failed save answers its message and leaves the live document as it was.
TEST(ImportBundleAction, FailedSaveKeepsTheDocument) {
  BundleBody b;
  b.songs = {song(1, "Een")};
  LiveFixture device(testing::LibraryFixture{}.document);
  // Saving is broken before the import runs, so the bundle passes its checks and fails only at the
  // save. The live document must then not already hold the new song.
  device.break_saves();
  const auto before = device.document_text();
  EXPECT_EQ(message_of(device.run("library/import_bundle", b.value())), "Opslagmap ontbreekt");
  EXPECT_EQ(device.document_text(), before);
}

// The preview counts the bundle's items and changes nothing, also not the
// device's settings; the same bundle then imports.
TEST(PreviewBundleAction, CountsAndChangesNothing) {
  BundleBody b;
  b.songs = {song(1, "Een"), song(2, "Twee")};
  // The preset takes the id of the first song, so counting distinct ids would give 2. The preview
  // must answer 3, and the local profile is not in that number.
  b.presets = {preset(song_id(1))};
  b.local_profile = {{"provenance", "bron"}, {"settings", {{"wrap", true}}}};
  LiveFixture device(testing::LibraryFixture{}.document);
  const auto before = device.document_text();
  const auto reply = device.run("library/preview_bundle", b.value());
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(*reply, (json::Value{{"items", 3}, {"validated", true}}));
  EXPECT_EQ(device.document_text(), before);
  // The import runs on the same device as the preview. The three revisions that follow are thus
  // all from the import, and the preview has left nothing behind that blocks it.
  ASSERT_TRUE(device.run("library/import_bundle", b.value()).ok());
  EXPECT_EQ(device.document.store.revisions().size(), 3u);
}

// The preview answers as the import does also where only the commits can
// tell: items over the heads that the bundle names, and a library that the
// bundle takes up to its count of revisions, and one past it.
TEST(PreviewBundleAction, AnswersAsTheImport) {
  testing::LibraryFixture held;
  held.put(song(1, "Oud"));
  BundleBody changed;
  changed.songs = {song(1, "Nieuw")};
  // The heads come from the same library that the case runs on; heads of another store would not
  // match the song held here.
  changed.heads = {{"song:" + song_id(1), sync::item_heads(held.document.store.revisions(), "song:" + song_id(1))}};

  testing::LibraryFixture full;
  // The loop starts at 1 and stops before the limit, so it stores one revision fewer than the
  // maximum, all of the same song. One new song then fills the store exactly and two go one past
  // it.
  for (std::size_t i = 1; i < sync::max_store_revisions; ++i) full.put(song(1, "Versie " + std::to_string(i)));
  BundleBody one_more;
  one_more.songs = {song(2, "Twee")};
  BundleBody two_more;
  two_more.songs = {song(2, "Twee"), song(3, "Drie")};

  const struct {
    const char* what;
    // A reference avoids another copy of the nearly full library for the table. Both fixtures are
    // declared before the table and so outlive it.
    const library::Data& library;
    json::Value body;
    // An empty message stands for success, so accepted and refused cases can share one comparison.
    const char* message;
  } cases[] = {
      {"items over named heads", held.document, changed.value(), ""},
      {"up to the count of revisions", full.document, one_more.value(), ""},
      {"one past it", full.document, two_more.value(), "Onbekend of te groot synchronisatiepakket"},
  };
  for (const auto& c : cases) {
    for (const char* path : {"library/preview_bundle", "library/import_bundle"}) {
      LiveFixture device(c.library);
      EXPECT_EQ(message_of(device.run(path, c.body)), c.message) << c.what << " " << path;
    }
  }
}

// --- library/import_bandhelper and library/preview_bandhelper -------------

// A converter that answers a fixed outcome and notes the path it was asked on.
class FixedConverter : public library::Converter {
 public:
  explicit FixedConverter(Result<json::Value> outcome) : outcome_(std::move(outcome)) {}

  Result<json::Value> convert(const json::Value& body, const json::Annotations*, std::string_view path) const override {
    // The view is copied into a string, since the notes are read after the call has ended and the
    // text behind the view may be gone by then.
    paths.emplace_back(path);
    bodies.push_back(body);
    return outcome_;
  }

  // The notes are mutable because convert is const in the interface, and the tests hold their
  // converters as const objects.
  mutable std::vector<std::string> paths;
  mutable std::vector<json::Value> bodies;

 private:
  Result<json::Value> outcome_;
};

// Wraps a bundle in the full answer of a converter. The preview must hand back all of these
// fields, while the import takes in only the bundle among them.
json::Value outcome_with(json::Value bundle) {
  return {{"bundle", std::move(bundle)},
          {"warnings", {"Let op"}},
          {"layouts", nullptr},
          {"trigger_defaults", presets::trigger_settings_to_value(presets::default_trigger_settings())},
          {"settings_provenance", "static_defaults_device_unverified"}};
}

// Without a converter of their own both paths read with core's conversion,
// which refuses a request without songs and context; nothing changes.
TEST(BandhelperActions, CoreConversionWithoutConverter) {
  for (const char* path : {"library/import_bandhelper", "library/preview_bandhelper"}) {
    LiveFixture device(testing::LibraryFixture{}.document);
    const auto before = device.document_text();
    EXPECT_EQ(message_of(device.run(path, {{"export", "x"}})), "BandHelper-import ongeldig") << path;
    EXPECT_EQ(device.document_text(), before) << path;
  }
}

// The import takes the converted bundle in; the preview answers the whole
// outcome and changes nothing; each hands the converter its own path and body.
TEST(BandhelperActions, ConvertedBundleGoesToTheBundleActions) {
  BundleBody b;
  b.songs = {song(1, "Een")};
  // Declared before the device, which keeps only a pointer to it; the converter is therefore
  // destroyed after the device.
  const FixedConverter converter(outcome_with(b.value()));
  // The content has no meaning to the fixed converter. It only has to be recognisable, so that the
  // noted bodies show the request reached the converter unchanged.
  const json::Value request = {{"export", "x"}};

  LiveFixture device(testing::LibraryFixture{}.document);
  device.inputs.bandhelper_converter = &converter;
  const auto before = device.document_text();
  const auto preview = device.run("library/preview_bandhelper", request);
  ASSERT_TRUE(preview.ok()) << preview.error().message;
  EXPECT_EQ(*preview, outcome_with(b.value()));
  EXPECT_EQ(device.document_text(), before);

  ASSERT_TRUE(device.run("library/import_bandhelper", request).ok());
  EXPECT_EQ(*device.current("song:" + song_id(1)), records::song_to_value(song(1, "Een")));
  // The preview ran first, so its path comes first. One entry per call also shows that each action
  // asks the converter just once.
  EXPECT_EQ(converter.paths, (std::vector<std::string>{"library/preview_bandhelper", "library/import_bandhelper"}));
  EXPECT_EQ(converter.bodies, (std::vector<json::Value>{request, request}));
}

// A converted bundle that would not import makes both paths answer the bundle
// check's message; the converter's own message passes through unchanged.
TEST(BandhelperActions, MessagesPassThrough) {
  BundleBody b;
  b.songs = {song(1, "Een")};
  // The preset is neither in the bundle nor in the empty library, so conversion succeeds and the
  // bundle check is what refuses.
  b.songs[0].presets = {preset_id(1)};
  const FixedConverter dangling(outcome_with(b.value()));
  // An outcome without a bundle gets the message for an unreadable bundle, not an error of the
  // converter.
  const FixedConverter without_bundle(json::Value{{"warnings", json::Value::array()}});
  const FixedConverter refusing(fail("BandHelper-import ongeldig"));
  const struct {
    const FixedConverter* converter;
    const char* message;
  } cases[] = {
      {&dangling, "Import verwijst naar ontbrekende of conflicterende gegevens"},
      {&without_bundle, "Bibliotheekimport ongeldig"},
      {&refusing, "BandHelper-import ongeldig"},
  };
  for (const auto& c : cases) {
    for (const char* path : {"library/import_bandhelper", "library/preview_bandhelper"}) {
      LiveFixture device(testing::LibraryFixture{}.document);
      device.inputs.bandhelper_converter = c.converter;
      const auto before = device.document_text();
      // The body can be empty, because the fixed converter gives its outcome whatever it is asked.
      EXPECT_EQ(message_of(device.run(path, json::Value::object())), c.message) << path;
      EXPECT_EQ(device.document_text(), before) << path;
    }
  }
}

}  // namespace
}  // namespace core
