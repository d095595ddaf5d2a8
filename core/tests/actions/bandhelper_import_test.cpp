// The BandHelper import through the action dispatcher: a whole export of
// all eight tables previewed, imported and imported again, and refusals
// that leave the library as it was.

#include <gtest/gtest.h>

#include <string>

#include "core/actions/run_action.hpp"
#include "core/text/derived_id.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/library/library_fixture.hpp"
#include "core/tests/live_fixture.hpp"

namespace core {
namespace {

using json::Value;
using testing::LiveFixture;
using testing::message_of;

Value song_value(int i, const char* source, const char* presets) {
  return {{"id", testing::song_id(i)},
          {"title", "Nummer " + std::to_string(i)},
          {"source_id", source},
          {"source_fields", {{"midi_presets", presets}}}};
}

// An export as BandHelper writes it, with rows of another project, an
// inactive row, a blocked preset, an OSC target the export lacks and a
// smart list.
Value band_export() {
  return {
      {"midi_device",
       {{"D1", {{"name", "Synth"}, {"channel", "2"}, {"port", "Studio"}}},
        {"D2", {{"name", "Ander"}, {"channel", "1"}, {"projects", "Ander"}}}}},
      {"osc_device", {{"M", {{"name", "Mixer"}}}}},
      {"midi_preset",
       {{"P1", {{"name", "Intro"}, {"midiPrograms", "D1|0|1|5"}, {"oscMessages", "M|/ch/1|1(i),X|/y"}}},
        {"P2", {{"name", "Sample"}, {"midiFile", "a.mid"}}},
        {"P3", {{"name", "Oud"}, {"active", "0"}}}}},
      {"set_list_set_name", {{"1", {{"name", "Tweede set"}, {"breakDuration", "900"}}}}},
      {"set_list_pause_name", Value::object()},
      {"set_list",
       {{"L1", {{"name", "Zaterdag"}, {"songs", "s1,/,s2,-1,s3"}, {"songDuration", "240"}}},
        {"L2", {{"name", "Oud"}, {"songs", "s1"}, {"active", "0"}}}}},
      {"smart_list", {{"S1", {{"name", "Alles"}, {"sortField", "2"}}}}},
      {"layout", {{"Y", {{"name", "Tekst"}}}}},
      {"other", {{"ignored", 1}}},
  };
}

Value request(Value heads = Value::object()) {
  return {
      {"export", band_export()},
      {"songs", {song_value(1, "s1", "P1,P3"), song_value(2, "s2", ""), song_value(3, "s3", "P2")}},
      {"context",
       {{"project", "Band"},
        {"user", "Bas"},
        {"port_destinations",
         {{"Studio", {{"id", "0f000000-0000-4000-8000-000000000001"}, {"name", "Net"}, {"transport", "rtp_midi"}}}}}}},
      {"heads", std::move(heads)}};
}

// The preview answers the outcome and changes nothing; the import takes the
// bundle in; again it needs the heads it read.
TEST(BandhelperImportAction, PreviewImportAndAgain) {
  LiveFixture device(testing::LibraryFixture{}.document);
  const std::string before = device.document_text();
  const auto preview = device.run("library/preview_bandhelper", request());
  ASSERT_TRUE(preview.ok()) << message_of(preview);
  EXPECT_EQ(device.document_text(), before);
  EXPECT_EQ((*preview)["warnings"],
            (Value{"Preset P1: OSC-bestemming X staat niet in de export: OSC-deel overgeslagen, bron bewaard",
                   "Preset P2 geblokkeerd: SMF-bestand bewaard; afspeelondersteuning ontbreekt",
                   "Accountverzendinstellingen niet bevestigd; triggerinstellingen gebruiken statische standaarden"}));
  const Value& bundle = (*preview)["bundle"];
  EXPECT_EQ(bundle["songs"].size(), 3u);
  EXPECT_EQ(bundle["sets"].size(), 2u);
  EXPECT_EQ(bundle["devices"].size(), 1u);
  EXPECT_EQ(bundle["presets"].size(), 2u);
  EXPECT_EQ(bundle["source_layouts"].size(), 1u);
  EXPECT_EQ((*preview)["layouts"], band_export()["layout"]);

  ASSERT_TRUE(device.run("library/import_bandhelper", request()).ok());
  const std::string set_key = "set:" + text::derived_id("set", "L1");
  const Value* set = device.current(set_key);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ((*set)["songs"], (Value{testing::song_id(1), testing::song_id(2), testing::song_id(3)}));
  EXPECT_EQ((*set)["breaks"][0]["duration_seconds"], 900);
  const Value* song = device.current("song:" + testing::song_id(1));
  ASSERT_NE(song, nullptr);
  EXPECT_EQ((*song)["presets"], Value{text::derived_id("preset", "P1")});
  ASSERT_NE(device.current("preset:" + text::derived_id("preset", "P2")), nullptr);
  EXPECT_EQ((*device.current("preset:" + text::derived_id("preset", "P2")))["blocked_reason"],
            "SMF-bestand bewaard; afspeelondersteuning ontbreekt");

  const std::string imported = device.document_text();
  EXPECT_EQ(message_of(device.run("library/import_bandhelper", request())),
            "Dit item is gewijzigd. Lees de versies opnieuw.");
  EXPECT_EQ(device.document_text(), imported);
  Value heads = Value::object();
  for (const auto& [key, item] : device.document.store.revisions()) heads[key] = device.heads(key);
  const auto again = device.run("library/import_bandhelper", request(heads));
  EXPECT_TRUE(again.ok()) << message_of(again);

  // Previewed over the items it would replace, the outcome is the same and
  // the library keeps every value it held.
  heads = Value::object();
  for (const auto& [key, item] : device.document.store.revisions()) heads[key] = device.heads(key);
  const std::string held = device.document_text();
  const auto over = device.run("library/preview_bandhelper", request(heads));
  ASSERT_TRUE(over.ok()) << message_of(over);
  EXPECT_EQ((*over)["bundle"]["songs"], bundle["songs"]);
  EXPECT_EQ((*over)["bundle"]["presets"], bundle["presets"]);
  EXPECT_EQ((*over)["bundle"]["sets"], bundle["sets"]);
  EXPECT_EQ(device.document_text(), held);
  EXPECT_EQ((*device.current(set_key))["songs"], (Value{testing::song_id(1), testing::song_id(2), testing::song_id(3)}));
}

// Refusals of the conversion and of the bundle check change nothing.
TEST(BandhelperImportAction, RefusalsLeaveTheLibrary) {
  Value twice = request();
  twice["songs"][0]["source_fields"]["midi_presets"] = "P1,P1";
  Value empty = request();
  empty["export"] = Value::object();
  empty["songs"] = Value::array();
  empty["context"].erase("port_destinations");
  Value unmapped = request();
  unmapped["export"]["set_list"]["L1"]["songs"] = "s9";
  const struct {
    Value body;
    const char* message;
  } cases[] = {
      {twice, "Nummergegevens ongeldig"},
      {empty, "Import is leeg"},
      {unmapped, "Zezododa verwijst naar een nummer zonder bevestigde bron-ID-mapping"},
      {Value{{"export", band_export()}}, "BandHelper-import ongeldig"},
  };
  for (const auto& c : cases) {
    for (const char* path : {"library/import_bandhelper", "library/preview_bandhelper"}) {
      LiveFixture device(testing::LibraryFixture{}.document);
      const std::string before = device.document_text();
      EXPECT_EQ(message_of(device.run(path, c.body)), c.message) << path;
      EXPECT_EQ(device.document_text(), before) << path;
    }
  }
}

}  // namespace
}  // namespace core
