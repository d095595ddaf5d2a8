/*
 * Checks how the library document is read from JSON text and written back. Most tests send a text
 * through rewritten(), which reads and then writes it, so one string comparison covers both
 * directions; with() builds variants of the minimal text by adding members in front. The later
 * tests fill the store with real commits and run each text under both sync::Written modes, with a
 * space put in at a chosen spot to switch between the two reading paths, which must agree.
 */
#include "core/library/document.hpp"

#include <gtest/gtest.h>

#include "core/sync/commit.hpp"

namespace core {
namespace {

// The same id is spelled out inside minimal, so the two must change together: FirstStartDocument
// compares a document made from this constant with one read from that text.
const std::string actor = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
// The first character must be the opening brace with a member right behind it, because with() cuts
// off exactly one character and puts its own brace and members there.
const std::string minimal =
    R"({"actor":"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff","store":{"format":"divadi-sync-1","library":"divadi","revisions":{}}})";

// A failed read is recorded as a test failure and gives an empty string, so callers can compare
// the result without first checking it. The inner ok() test keeps error() from being asked of a
// document that did read.
std::string rewritten(const std::string& text, sync::Written written = sync::Written::check) {
  const auto doc = library::read_library_document(text, written);
  EXPECT_TRUE(doc.ok()) << text << ": " << (doc.ok() ? "" : doc.error().describe());
  return doc.ok() ? library::library_document_to_text(*doc) : "";
}

// The exact text of a document with only actor and store: every member but
// the three optional ones, in file order, with their defaults.
TEST(LibraryDocument, MinimalTextWritesEveryDefault) {
  // Member order counts here, as the whole text is compared. Absent are local_title_link,
  // online_agenda and cue_binding, which are left out when unset, while members such as current
  // are written as null. Within trigger_settings, accompany_devices and sample_device_audio are
  // likewise absent at their defaults. The store under scopes carries a library name of its own.
  EXPECT_EQ(rewritten(minimal),
            R"({"identity":{"name":"","platform":"","model":""},)"
            R"("scopes":{"context":{"user":null,"project":null},)"
            R"("store":{"format":"divadi-sync-1","library":"divadi-local-scopes-1","revisions":{}}},)"
            R"("actor":"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff",)"
            R"("store":{"format":"divadi-sync-1","library":"divadi","revisions":{}},)"
            R"("current":null,"active_set":null,"rehearsals":[],"current_index":null,)"
            R"("trigger_settings":{"all_presets":false,"external_sampler":true,"between_presets_ms":0,)"
            R"("component_order":[1,4,6,2,3,5],"after_component_ms":0,"serial_queue":false,"wrap":false,)"
            R"("song_select":false,"selection_action":false},)"
            R"("device_controls":{"source_device":"","button_style":null,"bindings":[]},)"
            R"("profile_provenance":null,"agenda_feed_url":null,"agenda_refreshed_at":null})");
}

// The first-start document writes the same as the minimal text.
TEST(LibraryDocument, FirstStartDocument) {
  EXPECT_EQ(library::library_document_to_text(library::first_start_document(actor)), rewritten(minimal));
}

// Takes one or more members without a trailing comma, since the comma is added here. For example,
// with("\"current\":null") gives {"current":null,"actor":...}. The added members stand before
// actor and store, so a repeated store comes ahead of the one in minimal.
std::string with(const std::string& members) { return "{" + members + "," + minimal.substr(1); }

// Texts that refuse the document, each for its own reason.
TEST(LibraryDocument, Refusals) {
  // Null and absent differ for members such as identity and rehearsals: minimal leaves them out
  // and gets defaults, but an explicit null is refused. A document may also be an array with its
  // members by position. The thirteen members of the default text and the three optional ones make
  // sixteen, so seventeen elements are one too many.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty object: actor missing", "{}"},
      {"store missing", R"({"actor":"a"})"},
      {"byte-order mark", "\xEF\xBB\xBF" + minimal},
      {"trailing text", minimal + "x"},
      {"not an object", "42"},
      {"unknown member in identity", with(R"("identity":{"name":"","nick":""})")},
      {"null identity", with(R"("identity":null)")},
      {"null identity member", with(R"("identity":{"name":null})")},
      {"null scopes", with(R"("scopes":null)")},
      {"scopes without store", with(R"("scopes":{"context":{}})")},
      {"scopes without context", with(R"("scopes":{"store":{"format":"f","library":"l","revisions":{}}})")},
      {"null actor", R"({"actor":null,"store":{"format":"f","library":"l","revisions":{}}})"},
      {"null store", R"({"actor":"a","store":null})"},
      {"null rehearsals", with(R"("rehearsals":null)")},
      {"null trigger settings", with(R"("trigger_settings":null)")},
      {"null device controls", with(R"("device_controls":null)")},
      {"two current members", with(R"("current":"x","current":"x")")},
      {"negative current index", with(R"("current_index":-1)")},
      {"fractional current index", with(R"("current_index":1.0)")},
      {"local title link as number", with(R"("local_title_link":1)")},
      {"two stores", with(R"("store":{"format":"divadi-sync-1","library":"divadi","revisions":{}})")},
      {"store with a member twice",
       R"({"actor":"a","store":{"format":"divadi-sync-1","library":"divadi","revisions":{},"revisions":{}}})"},
      {"array of seven", R"([{},{"context":{},"store":["f","l",{}]},null,null,"a",["f","l",{}],null])"},
      {"array of seventeen",
       R"([{},null,null,null,"a",["f","l",{}],null,null,[],null,{},{},null,null,null,null,null])"},
  };
  // Only the refusal is checked, not its reason; the label tells which text was read after all.
  for (const auto& c : cases) EXPECT_FALSE(library::read_library_document(c.text).ok()) << c.what;
}

// Texts that read, and what they read as.
TEST(LibraryDocument, Accepted) {
  // Blanks, tabs and line ends may surround the document, unlike the byte-order mark and the
  // trailing letter among the refusals.
  EXPECT_TRUE(library::read_library_document(" \t\r\n" + minimal + "\n  ").ok());
  const auto escaped = library::read_library_document(
      R"({"\u0061ctor":"a","store":{"format":"divadi-sync-1","library":"divadi","revisions":{}}})");
  ASSERT_TRUE(escaped.ok());
  EXPECT_EQ(escaped->actor, "a");

  // For these members null means the same as leaving them out, so writing the document gives the
  // minimal text's result again.
  const auto nulls = library::read_library_document(
      with(R"("local_title_link":null,"online_agenda":null,"cue_binding":null,"current":null)"));
  ASSERT_TRUE(nulls.ok());
  EXPECT_FALSE(nulls->local_title_link);
  EXPECT_EQ(library::library_document_to_text(*nulls), rewritten(minimal));

  // An explicit false must stay distinct from unset, hence the comparison with an optional. The
  // index is 2^64 - 1, the largest unsigned 64-bit value, and must arrive without rounding or a
  // change of sign.
  const auto off =
      library::read_library_document(with(R"("local_title_link":false,"current_index":18446744073709551615)"));
  ASSERT_TRUE(off.ok());
  EXPECT_EQ(off->local_title_link, std::optional<bool>(false));
  EXPECT_EQ(off->current_index, std::optional<std::uint64_t>(UINT64_MAX));

  // An unknown member at the top level is skipped, even when it comes twice with different types,
  // whereas one inside identity is refused. It is not kept, so the next write drops it.
  const auto unknown = library::read_library_document(with(R"("later_member":{"deep":[1,2]},"later_member":3)"));
  ASSERT_TRUE(unknown.ok());
  EXPECT_EQ(library::library_document_to_text(*unknown).find("later_member"), std::string::npos);

  // In the array form eight elements are enough, with actor fifth and store sixth; the members
  // after them get defaults. The stores are arrays here too: format, library, revisions.
  const auto array = library::read_library_document(
      R"([{},{"context":{},"store":["divadi-sync-1","divadi-local-scopes-1",{}]},null,null,"a",["divadi-sync-1","divadi",{}],null,null])");
  ASSERT_TRUE(array.ok()) << array.error().describe();
  EXPECT_EQ(array->actor, "a");
}

// A document with every member set reads back exactly as it was written.
TEST(LibraryDocument, FullRoundTrip) {
  // A member added to the document needs a value here that differs from its default, or losing it
  // on the way would go unnoticed.
  library::Data d = library::first_start_document(actor);
  d.identity = {"Toetsen", "linux", "x86_64"};
  d.scopes.context.user = "u";
  d.cue_binding = records::CueBinding{std::string(32, 'a'), {actor, {}, true}};
  d.local_title_link = false;
  d.current = "song-id";
  d.active_set = "set-id";
  d.rehearsals = {{"r", "s", "Titel", {{"p", "Preset", "d", 5, {192, 1}}}}};
  d.current_index = 3;
  d.trigger_settings.accompany_devices = {"dev"};
  d.trigger_settings.sample_device_audio = true;
  d.device_controls.button_style = "latch";
  d.profile_provenance = "manual_local_settings";
  d.agenda_feed_url = "https://example.org/agenda.ics";
  d.agenda_refreshed_at = "2024-05-01T10:00:00Z";
  d.online_agenda = agenda::Cache{{}, "2024-05-01T10:00:00Z"};
  // The commit changes d.store in place, so it must come before the text is written. Its title
  // brings accented letters and quotes that need escaping into the round trip.
  auto committed = sync::commit_change(d.store, "song:x", actor, json::Value{{"title", "Één \"lied\""}}, {}, 1000);
  ASSERT_TRUE(committed.ok()) << committed.error().message;

  const std::string text = library::library_document_to_text(d);
  EXPECT_EQ(rewritten(text), text);
  // Equal texts alone would not reveal a member that the writer leaves out, so these are also
  // compared as values with the document they came from.
  const auto back = library::read_library_document(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->cue_binding, d.cue_binding);
  EXPECT_EQ(back->rehearsals, d.rehearsals);
  EXPECT_EQ(back->trigger_settings, d.trigger_settings);
  EXPECT_EQ(sync::store_to_text(back->store), sync::store_to_text(d.store));
}

// A library of several songs, as the program writes it.
std::string written_library() {
  // The counter goes into the key before it is passed on and raised, so the items are song:1000,
  // song:1001 and song:1002, each with a single revision. The titles cover quotes, a tab and a
  // line break; the bpm covers a fraction.
  library::Data d = library::first_start_document(actor);
  d.identity = {"Toetsen", "linux", "x86_64"};
  const char* titles[] = {"Één \"lied\"", "Tab\tbreak\nline", "Plain"};
  std::int64_t now = 1000;
  for (const char* title : titles) {
    const std::string key = "song:" + std::to_string(now);
    auto committed = sync::commit_change(d.store, key, actor, json::Value{{"title", title}, {"bpm", 1.5}}, {}, now++);
    EXPECT_TRUE(committed.ok()) << committed.error().message;
  }
  return library::library_document_to_text(d);
}

// The written text is read by its quick path, checked or trusted; a space
// after the opening brace sends the same document down the full reader.
// All read alike, and so do texts that leave the quick path further in.
TEST(LibraryDocument, WrittenTextReadsAsTheFullReaderReadsIt) {
  const std::string text = written_library();
  const std::string store = R"("store":{"format":"divadi-sync-1","library":"divadi","revisions":{)";
  // The scopes hold a store as well, earlier in the text. Searching from the first "actor" on
  // finds the main store.
  const auto at = text.find(store, text.find("\"actor\""));
  ASSERT_NE(at, std::string::npos);
  std::string spaced_store = text;
  // The last character of the matched piece is the brace that opens the revisions, so the space
  // lands between the colon and that brace. The start of the text stays as written, and only the
  // store departs from the written form.
  spaced_store.insert(at + store.size() - 1, " ");
  for (const auto written : {sync::Written::check, sync::Written::trust}) {
    EXPECT_EQ(rewritten(text, written), text);
    EXPECT_EQ(rewritten("{ " + text.substr(1), written), text);
    EXPECT_EQ(rewritten(spaced_store, written), text);
  }
}

// Trusted, a revision keeps the id it is filed under and the text it was
// read from; checked, its id is the hash of its text, so a revision filed
// under another id shows as such to the store check.
TEST(LibraryDocument, TrustedRevisionsAreTakenAsWritten) {
  const std::string text = written_library();
  const auto checked = library::read_library_document(text);
  ASSERT_TRUE(checked.ok());
  const auto& [key, revisions] = *checked->store.revisions().begin();
  const std::string id = revisions.begin()->first;
  // Only the first occurrence of the id is replaced, the name the revision is filed under. Its
  // body stays as it was, which the text() comparison below relies on.
  std::string refiled = text;
  refiled.replace(refiled.find(id), id.size(), std::string(id.size(), 'a'));
  for (const auto written : {sync::Written::check, sync::Written::trust}) {
    const auto read = library::read_library_document(refiled, written);
    ASSERT_TRUE(read.ok());
    const auto& revision = read->store.revisions().find(key)->second.begin()->second;
    EXPECT_EQ(revision.text(), revisions.begin()->second.text());
    // With Written::check the id is computed again from the unchanged body and so equals the
    // original one. It then disagrees with the row of a's it is filed under, and
    // first_item_failure() reports the item.
    EXPECT_EQ(revision.revision_id(), written == sync::Written::trust ? std::string(id.size(), 'a') : id);
    EXPECT_EQ(read->store.first_item_failure() == nullptr, written == sync::Written::trust);
  }
}

// Revisions nested in the document's store are bounded as the full reader
// bounds them, one level less than in a package of their own.
TEST(LibraryDocument, NestingInTheStoreAsTheFullReader) {
  // Five objects are open around the arrays: document, store, revisions, item and revision. With
  // 122 arrays that makes 127 levels, which still read; with 123 it makes 128, which are refused.
  // The five closing braces at the end match those objects.
  const auto document = [](std::size_t levels, bool spaced) {
    return std::string(spaced ? "{ " : "{") + R"("actor":"a","store":{"format":"divadi-sync-1","library":"divadi",)" +
           R"("revisions":{"song:a":{"r":{"id":"song:a","actor":"x","parents":[],"x":)" + std::string(levels, '[') +
           std::string(levels, ']') + "}}}}}";
  };
  for (const auto written : {sync::Written::check, sync::Written::trust})
    for (const bool spaced : {false, true}) {
      // The revision is filed under "r", which is no hash. Reading accepts that even with
      // Written::check, so the nesting alone decides the outcome.
      EXPECT_TRUE(library::read_library_document(document(122, spaced), written).ok()) << spaced;
      EXPECT_FALSE(library::read_library_document(document(123, spaced), written).ok()) << spaced;
    }
}

}  // namespace
}  // namespace core
