/*
 * Runs song imports from JSON text against a library state and checks the reply, the resulting
 * songs and revisions, and the saved file. Each body goes through import_text, which parses it and
 * hands value and reader notes to import_songs; the state passed in is changed in place, so the
 * tests read the outcome back from it. Most tests use a state without a file, and the last one
 * saves to a real path. Refusals are checked by comparing the document's whole text, or the file's
 * bytes, before and after. Messages are compared literally, so rewording one in the library means
 * changing it here too.
 */
#include "core/library/song_import.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "core/library/library_lists.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/library/library_fixture.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/read_text.hpp"

namespace core {
namespace {

using testing::FakeInputs;
using testing::LibraryFixture;
using testing::song;

// Bodies must be readable JSON, also those a test expects to be refused: the refusal then comes
// from import_songs and not from the reader. EXPECT is used because gtest's ASSERT macros need a
// function returning void.
Result<json::Value> import_text(library::LibraryState& state, text::PlatformInputs& inputs, std::string_view body) {
  auto doc = json::read_document(body, core::testing::fixture_json_bytes);
  EXPECT_TRUE(doc.ok()) << body;
  return library::import_songs(state, doc->value, inputs, &doc->notes);
}

// The empty path goes with the true no-file flag. The document is taken by value, so a fixture
// passed as an lvalue keeps its own copy unchanged by the import.
library::LibraryState no_file_state(library::Data document) {
  return library::LibraryState{std::move(document), "", true};
}

// Titles are the numbers from 0 up, all different, so a large body can't run into the
// duplicate-title refusal. A count of 2 gives {"songs":[["0",null,null],["1",null,null]]}.
std::string titles_body(std::size_t count) {
  std::string body = R"({"songs":[)";
  for (std::size_t i = 0; i < count; ++i) body += (i ? ",[\"" : "[\"") + std::to_string(i) + "\",null,null]";
  return body + "]}";
}

// The pointer points into the given vector, so that must outlive it. Null means no title matches
// exactly, letter case included.
const records::Song* find_title(const std::vector<records::Song>& songs, std::string_view title) {
  for (const auto& s : songs)
    if (s.title == title) return &s;
  return nullptr;
}

// A matched title updates that song in place (same id, one new revision
// over its head, other fields kept); an unmatched one creates a song with a
// fresh version-4 id. Null keeps a field, an empty text clears it.
TEST(ImportSongs, CreatesAndUpdates) {
  LibraryFixture f;
  records::Song old = song(1, "Bestaand");
  old.artist = "De Band";
  old.lyrics = "oud";
  old.bpm = 120;
  old.presets = {testing::song_id(9)};
  f.put(old);
  records::Song other = song(2, "Ander");
  other.artist = "Iemand";
  f.put(other);
  // Taken before the import, because these heads must turn up as the parents of the revision the
  // import adds.
  const auto old_head = sync::item_heads(f.document.store.revisions(), records::song_item_key(old));
  auto state = no_file_state(f.document);
  FakeInputs inputs;

  // Entries come as objects, which may leave members out, or as lists in the order title, artist,
  // lyrics. "Bestaand" and "Ander" match stored songs; "Nieuw" and the lower-case "bestaand"
  // don't, which makes two updated and two created.
  const auto reply = import_text(state, inputs, R"({"songs":[
      {"title":"Bestaand","artist":null,"lyrics":"nieuw"},
      ["Nieuw","Band",null],
      {"title":"Ander","artist":""},
      {"title":"bestaand"}]})");
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(*reply, (json::Value{{"created", 2}, {"updated", 2}}));

  const auto songs = library::all_songs(state.document);
  ASSERT_EQ(songs.size(), 4u);
  // Comparing the whole record, with only the lyrics changed, shows that id, artist, bpm and
  // presets survive the update.
  records::Song updated = old;
  updated.lyrics = "nieuw";
  EXPECT_EQ(*find_title(songs, "Bestaand"), updated);
  EXPECT_EQ(find_title(songs, "Ander")->artist, "");
  const auto& item = state.document.store.revisions().find(records::song_item_key(old))->second;
  // One revision from the fixture's put and one from the import.
  EXPECT_EQ(item.size(), 2u);
  const auto head = sync::item_heads(state.document.store.revisions(), records::song_item_key(old));
  EXPECT_EQ(item.find(*head.begin())->second.parents(), old_head);

  records::Song fresh;
  fresh.id = "00000000-0000-4000-8000-000000000001";  // the fake's first draw
  fresh.title = "Nieuw";
  fresh.artist = "Band";
  EXPECT_EQ(*find_title(songs, "Nieuw"), fresh);
  // The second id drawn: new songs get theirs in entry order, and updates draw none in between.
  EXPECT_EQ(find_title(songs, "bestaand")->id, "00000000-0000-4000-8000-000000000002");
}

// One row of the refusal table: `setup` prepares the fixture before the import, and `what` names
// the row when a check fails.
struct Refusal {
  const char* what;
  std::function<void(LibraryFixture&)> setup;
  std::string body;
  const char* message;
};

// Every refusal answers its message and leaves the live document as it was,
// also the songs of entries before the refused one.
TEST(ImportSongs, RefusalsChangeNothing) {
  constexpr auto unreadable = "Gebruik nummers met title, artist en lyrics";
  constexpr auto count = "Importeer 1 tot en met 2000 nummers tegelijk.";
  const auto nothing = [](LibraryFixture&) {};
  const auto twins = [](LibraryFixture& f) {
    f.put(song(1, "Tweeling"));
    f.put(song(2, "Tweeling"));
  };
  const auto conflict = [](LibraryFixture& f) {
    f.put(song(1, "Basis"));
    // The fork leaves two heads, "Links" and "Rechts". The conflict row imports "Rechts", a title
    // found only in one of those heads.
    f.fork(records::song_item_key(song(1, "")), records::song_to_value(song(1, "Links")),
           records::song_to_value(song(1, "Rechts")));
  };
  const std::string long_title = testing::repeat("x", 81);
  // Several rows put valid entries before the refused one, such as "Nieuw" before "Tweeling". An
  // import that applied entries as it went would leave those songs behind and fail the text
  // comparison.
  const std::vector<Refusal> cases = {
      {"no songs member", nothing, R"({"liedjes":[]})", unreadable},
      {"body not an object", nothing, R"([{"title":"A"}])", unreadable},
      {"songs not a list", nothing, R"({"songs":{"title":"A"}})", unreadable},
      {"unknown entry member", nothing, R"({"songs":[{"title":"A","tempo":1}]})", unreadable},
      {"entry member twice", nothing, R"({"songs":[{"title":"A","title":"B"}]})", unreadable},
      {"no entries", nothing, R"({"songs":[]})", count},
      {"2001 entries", nothing, titles_body(2001), count},
      {"title twice", nothing, R"({"songs":[["A",null,null],["B",null,null],["A",null,null]]})",
       "Dubbele titel in import; kies aparte namen"},
      {"title of two songs", twins, R"({"songs":[["Nieuw",null,null],["Tweeling","x",null]]})",
       "Titel past bij meerdere nummers; bewerk die apart"},
      {"title in a conflict", conflict, R"({"songs":[["Nieuw",null,null],["Rechts",null,null]]})",
       "Een importnummer heeft een conflict; los dat eerst op"},
      {"third entry breaks the song check", nothing,
       R"({"songs":[["A",null,null],["B",null,null],[")" + long_title + R"(",null,null]]})", "Nummergegevens ongeldig"},
      {"lyrics with a form feed", nothing, R"({"songs":[["A",null,"a\fb"]]})", "Nummergegevens ongeldig"},
  };
  for (const auto& c : cases) {
    // A new fixture for each row keeps one row's songs from matching another row's titles.
    LibraryFixture f;
    f.put(song(7, "Blijft"));
    c.setup(f);
    auto state = no_file_state(f.document);
    const auto before = library::library_document_to_text(state.document);
    FakeInputs inputs;
    const auto reply = import_text(state, inputs, c.body);
    ASSERT_FALSE(reply.ok()) << c.what;
    EXPECT_EQ(reply.error().message, c.message) << c.what;
    EXPECT_EQ(library::library_document_to_text(state.document), before) << c.what;
  }
}

// A refused commit ends the import with the commit's own message.
TEST(ImportSongs, CommitMessagePassesOn) {
  // The device identity is what gets refused here. The entry itself is valid, so the import gets
  // as far as the commit.
  library::Data document = library::first_start_document("ongeldig apparaat");
  auto state = no_file_state(document);
  FakeInputs inputs;
  const auto reply = import_text(state, inputs, R"({"songs":[["A",null,null]]})");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().message, "Ongeldige apparaatidentiteit");
  EXPECT_TRUE(state.document.store.revisions().empty());
}

// 2,000 entries are the most one import takes; titles differing only in
// letter case are different titles.
TEST(ImportSongs, TakesTheLimitAndCaseDistinctTitles) {
  auto state = no_file_state(library::first_start_document("pc-1"));
  FakeInputs inputs;
  const auto many = import_text(state, inputs, titles_body(2000));
  ASSERT_TRUE(many.ok()) << many.error().message;
  // The document starts without songs, so the count is exactly what the import created.
  EXPECT_EQ(library::all_songs(state.document).size(), 2000u);

  auto fresh = no_file_state(library::first_start_document("pc-1"));
  const auto cased = import_text(fresh, inputs, R"({"songs":[["A",null,null],["a",null,null]]})");
  ASSERT_TRUE(cased.ok()) << cased.error().message;
  EXPECT_EQ(library::all_songs(fresh.document).size(), 2u);
}

// Binary mode keeps line ends as stored, so the comparison is byte for byte. A missing file reads
// as empty text.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file holds the import after success and is untouched by a refusal; a
// failed save leaves the live document as it was.
TEST(ImportSongs, SavesOnlyWhatIsTaken) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / "song_import_test";
  // Clears what an earlier run left. The folder doesn't exist when the first import saves, so that
  // import also shows the save creating it.
  std::filesystem::remove_all(folder);
  library::LibraryState state{library::first_start_document("pc-1"), (folder / "library.json").string(), false};
  FakeInputs inputs;
  ASSERT_TRUE(import_text(state, inputs, R"({"songs":[["A",null,null]]})").ok());
  const auto saved = file_text(folder / "library.json");
  EXPECT_EQ(saved, library::library_document_to_text(state.document));

  EXPECT_FALSE(import_text(state, inputs, R"({"songs":[["B",null,null],["B",null,null]]})").ok());
  EXPECT_EQ(file_text(folder / "library.json"), saved);

  // A bare file name has no folder part, which makes the save fail after the entry itself was
  // accepted.
  library::LibraryState unsaveable{state.document, "library.json", false};
  const auto reply = import_text(unsaveable, inputs, R"({"songs":[["C",null,null]]})");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().message, "Opslagmap ontbreekt");
  // `saved` still serves as the expected text, since the state copied here was last changed by the
  // import that wrote it.
  EXPECT_EQ(library::library_document_to_text(unsaveable.document), saved);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace core
