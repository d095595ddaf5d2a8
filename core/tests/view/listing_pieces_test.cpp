/*
 * Checks that the view put together by view::view_pieces from a ViewCache has the same text as the
 * plain view::library_view, looking closest at the `presets` and `devices` members. Each test
 * keeps one cache across several views, because a kept text can only go stale when a later build
 * uses it again. Two tests edit a LibraryFixture and copy its document into the live library
 * before each view; the last one changes the live library itself, by an import and a commit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/actions/run_action.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/library/store_items.hpp"
#include "core/presets/library_listing.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/import_samples.hpp"
#include "core/tests/library/library_fixture.hpp"
#include "core/tests/live_fixture.hpp"
#include "core/view/library_view.hpp"
#include "core/view/view_cache.hpp"

namespace core {
namespace {

// Only id and name are set, so an edit in these tests is a second put with the same id and another
// name.
presets::Preset preset(const std::string& id, const std::string& name) {
  presets::Preset p;
  p.id = id;
  p.name = name;
  return p;
}

presets::Device device(const std::string& id, const std::string& name) {
  presets::Device d;
  d.id = id;
  d.name = name;
  d.numbering = "zero";
  return d;
}

// One cache through the changes that the `presets` and `devices` members
// follow: each view equals the plain view, and a member is written again
// exactly when the current items under its prefix changed (a new text
// holder), and otherwise kept.
TEST(ListingPieces, FollowPresetAndDeviceChanges) {
  testing::LibraryFixture library;
  live::LiveLibrary live;
  live.library.no_file = true;
  view::ViewCache cache;
  // Holding the previous text keeps its memory in use. If it were released, a new text could land
  // at the same address and pass for the kept one.
  std::shared_ptr<const void> presets_held;
  std::shared_ptr<const void> devices_held;
  const auto check = [&](const std::string& what, bool presets_new, bool devices_new) {
    // Puts and forks go to the fixture's document, so the live library sees them only after this
    // copy.
    live.library.document = library.document;
    const auto pieces = view::view_pieces(live, 0, cache);
    ASSERT_EQ(pieces.text(), json::canonical_text(view::library_view(live, 0))) << what;
    const auto presets_now = pieces.member_holder("presets");
    const auto devices_now = pieces.member_holder("devices");
    // Compares holders and not texts, so a member that is written again with the same text still
    // counts as new.
    EXPECT_EQ(presets_now != presets_held, presets_new) << what;
    EXPECT_EQ(devices_now != devices_held, devices_new) << what;
    presets_held = presets_now;
    devices_held = devices_now;
  };
  library.put(preset("p1", "Intro"));
  library.put(preset("p2", "Outro"));
  library.put(device("d1", "Synth"));
  // Both held pointers are still null, so the first build counts as new for both members.
  check("start", true, true);
  library.put(testing::song(1, "Een"));
  check("a song added", false, false);
  library.put(preset("p2", "Slot"));
  check("a preset edited", true, false);
  library.put("preset:p1", std::nullopt);
  check("a preset deleted", true, false);
  // This extra view sees the same document as the check before it, so it does not disturb the
  // holder compared next.
  EXPECT_EQ(view::view_pieces(live, 0, cache).member_text("presets").find("p1"), std::string::npos);
  // With p1 deleted, p2 is the only preset left. Two heads give it no current value, so the list
  // becomes empty.
  library.fork("preset:p2", presets::preset_to_value(preset("p2", "Links")),
               presets::preset_to_value(preset("p2", "Rechts")));
  check("a preset in conflict", true, false);
  EXPECT_EQ(view::view_pieces(live, 0, cache).member_text("presets"), "[]");
  library.put(preset("p2", "Samen"));
  check("the conflict resolved", true, false);
  // A plain string is not a preset, but it is a changed item under the prefix, so the member is
  // written again.
  library.put("preset:p3", json::Value("kapot"));
  check("a preset that does not read", true, false);
  library.put(device("d2", "Lichten"));
  check("a device added", false, true);
  check("nothing changed", false, false);
}

// Presets as far apart as they are stored: every optional member, none, and
// values that read but are not laid out as the record writes them, whose
// listing is the record's text and not the stored one.
TEST(ListingPieces, PresetsListedAsTheirRecords) {
  // The quotes and the line break in the name must come out escaped in the listing.
  presets::Preset full = preset("p1", "Alles \"erin\"\n");
  full.steps = {{"synth", 20, presets::Message{presets::ProgramMessage{3, 1, 2, 7}}},
                {"keys", 0, presets::Message{presets::RawMessage{{0xF0, 0x7E, 0xF7}}}}};
  full.source_id = "bh-1";
  full.source_fields = {{"divadi.paired_preset", "p2"}, {"kleur", "rood"}};
  full.blocked_reason = "Apparaat ontbreekt";
  full.trigger = {false, true, true, true, {"p2"}, {{"mixer", "/fader/1", presets::OscValue{0.5f}, {}}}};
  struct Case {
    const char* what;
    std::string key;
    json::Value value;
  };
  // The keys run from p1 to p4 in listing order, which lets the expected text grow by appending.
  // The last two values are stored in another layout than preset_to_value gives.
  const Case cases[] = {
      {"every optional member", "preset:p1", presets::preset_to_value(full)},
      {"no optional member", "preset:p2", presets::preset_to_value(preset("p2", ""))},
      {"members left out", "preset:p3", json::Value{{"id", "p3"}, {"name", "Kort"}, {"steps", json::Value::array()}}},
      {"array form", "preset:p4", json::Value::array({"p4", "Rij", json::Value::array()})},
  };
  testing::LibraryFixture library;
  live::LiveLibrary live;
  live.library.no_file = true;
  view::ViewCache cache;
  std::string expected = "[";
  for (const Case& c : cases) {
    library.put(c.key, c.value);
    // Reading the value and writing it back gives the record's own text, also for the array form.
    const auto read = presets::preset_from_value(c.value);
    ASSERT_TRUE(read.ok()) << c.what;
    // A size above 1 means a preset already follows the bracket: after two cases the text is "[",
    // the first, a comma and the second, and the closing bracket is added only in the comparison.
    if (expected.size() > 1) expected += ",";
    expected += json::canonical_text(presets::preset_to_value(*read));
    live.library.document = library.document;
    const auto pieces = view::view_pieces(live, 0, cache);
    EXPECT_EQ(pieces.member_text("presets"), expected + "]") << c.what;
    EXPECT_EQ(pieces.text(), json::canonical_text(view::library_view(live, 0))) << c.what;
  }
}

// The library that the sample export leaves: the kept view, built with none
// of its items kept, and again after a preset and a song changed, equals the
// plain view.
TEST(ListingPieces, SampleImportViewEqualsPlainView) {
  testing::FakeInputs platform(1'714'000'000'000);
  live::ActionInputs inputs{platform, nullptr};
  live::LiveLibrary live;
  live.library = library::LibraryState{library::first_start_document("pc-1"), "", true};
  auto read = json::read_document(testing::bandhelper_sample_request(), testing::fixture_json_bytes);
  ASSERT_TRUE(read.ok());
  ASSERT_TRUE(
      actions::run_action(live, "library/import_bandhelper", std::move(read->value), inputs, &read->notes).ok());
  view::ViewCache cache;
  // These pieces are read once more after the second build, so their texts must outlast the
  // cache's update.
  const auto first = view::view_pieces(live, 0, cache);
  EXPECT_EQ(first.text(), json::canonical_text(view::library_view(live, 0)));
  const auto listed = presets::all_presets(library::StoreItems(live.document().store));
  ASSERT_FALSE(listed.empty());
  presets::Preset edited = listed.back();
  edited.name = "Nieuw";
  const std::string key = "preset:" + edited.id;
  // Passing the current heads makes the edit replace the preset; without them it would stand
  // beside the old version as a conflict.
  const auto heads = sync::item_heads(live.document().store.revisions(), key);
  ASSERT_TRUE(
      sync::commit_change(live.library.document.store, key, "pc-1", presets::preset_to_value(edited), heads, 2).ok());
  const auto again = view::view_pieces(live, 0, cache);
  EXPECT_NE(again.member_text("presets"), first.member_text("presets"));
  EXPECT_EQ(again.text(), json::canonical_text(view::library_view(live, 0)));
}

}  // namespace
}  // namespace core
