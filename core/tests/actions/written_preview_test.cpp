// The BandHelper preview's answer written from the texts its check wrote,
// for a caller that takes written answers: byte for byte the canonical text
// of the value it answers otherwise, over the band-scale sample and small
// exports at the edges, and refused with the same message, keeping nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/actions/bundle_import.hpp"
#include "core/actions/run_action.hpp"
#include "core/bandhelper/import_export.hpp"
#include "core/browser/view_texts.hpp"
#include "core/json/canonical.hpp"
#include "core/json/written_answer.hpp"
#include "core/records/song.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/import_samples.hpp"
#include "core/tests/library/library_fixture.hpp"
#include "core/tests/live_fixture.hpp"

namespace core {
namespace {

using json::Value;
using testing::LiveFixture;
using testing::message_of;

constexpr const char* preview = "library/preview_bandhelper";

Value song_row(int i, const std::string& title, const char* presets) {
  return {{"id", testing::song_id(i)},
          {"title", title},
          {"source_id", "s" + std::to_string(i)},
          {"source_fields", {{"midi_presets", presets}}}};
}

Value request(Value exported, Value songs) {
  return {{"export", std::move(exported)},
          {"songs", std::move(songs)},
          {"context", {{"project", "Band"}, {"user", "Bas"}}}};
}

// Songs and nothing else: every other list empty, no layouts.
Value songs_only() { return request(Value::object(), {song_row(1, "Een", ""), song_row(2, "Twee", "")}); }

// A preset with every member an export row can give it and one with a name
// alone, a blocked one, a set list, a smart list and a layout.
Value every_member() {
  Value exported{{"midi_device", {{"D1", {{"name", "Synth"}, {"channel", "2"}, {"port", "Studio"}}}}},
                 {"osc_device", {{"M", {{"name", "Mixer"}}}}},
                 {"midi_preset",
                  {{"P1",
                    {{"name", "Alles"},
                     {"midiPrograms", "D1|0|1|5"},
                     {"midiControllers", "D1|7|100"},
                     {"oscMessages", "M|/ch/1|1(i)"},
                     {"midiPresets", "P2"},
                     {"pinned", "1"},
                     {"pinnedBreaks", "1"},
                     {"pinnedPauses", "1"}}},
                   {"P2", {{"name", "Kaal"}}},
                   {"P3", {{"name", "Sample"}, {"midiFile", "a.mid"}}}}},
                 {"set_list_set_name", {{"1", {{"name", "Tweede set"}, {"breakDuration", "900"}}}}},
                 {"set_list_pause_name", Value::object()},
                 {"set_list", {{"L1", {{"name", "Zaterdag"}, {"songs", "s1,/,s2,-1,s3"}, {"songDuration", "240"}}}}},
                 {"smart_list", {{"S1", {{"name", "Alles"}, {"sortField", "2"}}}}},
                 {"layout", {{"Y", {{"name", "Tekst"}}}}}};
  Value body =
      request(std::move(exported), {song_row(1, "Een", "P1,P2"), song_row(2, "Twee", "P3"), song_row(3, "Drie", "")});
  body["context"]["port_destinations"] = {
      {"Studio", {{"id", "0f000000-0000-4000-8000-000000000001"}, {"name", "Net"}, {"transport", "rtp_midi"}}}};
  return body;
}

// Texts the writer must escape, and a local profile in the bundle.
Value escaped_texts() {
  Value body = request(Value::object(), {song_row(1, "\"Aan\" \\ de kant", ""), song_row(2, "Café ☕ 𝄞", "")});
  body["songs"][1]["notes"] = "regel 1\nregel\t2 </script> \u2028";
  body["source_device"] = "iPad";
  body["device_preferences"] = {{"midiInput1", "6"}};
  return body;
}

struct Answers {
  live::ActionResult value;    // as answered to a caller that takes values
  live::ActionResult written;  // as answered to one that takes written answers
  std::string written_text;    // as that caller's writer writes it
  live::Done done;             // what the written preview was done with
};

// The preview of `body` on `device`, answered both ways.
Answers both_ways(LiveFixture& device, const Value& body) {
  Answers out{device.run(preview, body), fail("not run"), {}, {}};
  view::ViewCache cache;
  browser::ViewTexts views(cache);
  device.inputs.state_views = &views;
  device.inputs.written_answers = true;
  device.inputs.done = &out.done;
  out.written = device.run(preview, body);
  if (out.written.ok()) views.append_text_of(out.written_text, *out.written);
  device.inputs.state_views = nullptr;
  device.inputs.written_answers = false;
  device.inputs.done = nullptr;
  return out;
}

struct Case {
  const char* name;
  Value body;
};

std::vector<Case> accepted_cases() {
  std::vector<Case> cases;
  cases.push_back(
      {"band-scale sample", json::read(testing::bandhelper_sample_request(), testing::fixture_json_bytes).value()});
  cases.push_back({"songs only", songs_only()});
  cases.push_back({"every member", every_member()});
  cases.push_back({"escaped texts and a local profile", escaped_texts()});
  return cases;
}

// Each written answer is the value's text, and the library is left as it
// was. Items the library does not hold are told to import without a
// working copy to commit them in.
TEST(WrittenPreview, AnswersTheValuesText) {
  for (const auto& c : accepted_cases()) {
    LiveFixture device(testing::LibraryFixture{}.document);
    const std::string before = device.document_text();
    const Answers answers = both_ways(device, c.body);
    ASSERT_TRUE(answers.value.ok()) << c.name << ": " << message_of(answers.value);
    ASSERT_TRUE(answers.written.ok()) << c.name << ": " << message_of(answers.written);
    ASSERT_NE(json::written_text(*answers.written), nullptr) << c.name;
    EXPECT_EQ(answers.written_text, json::canonical_text(*answers.value)) << c.name;
    EXPECT_TRUE(answers.done.stores.empty()) << c.name;
    EXPECT_FALSE(answers.done.others.empty()) << c.name;
    EXPECT_EQ(device.document_text(), before) << c.name;
  }
}

// The bundle check in the texts form writes each item's text from its
// record, and the commit hashes that text: it is byte for byte the canonical
// text of the value the values form makes, for every kind of item, and the
// texts in the order checked are those of the bundle's lists.
TEST(WrittenPreview, ItemTextsAreTheirValuesText) {
  for (auto& c : accepted_cases()) {
    auto outcome = bandhelper::import_request(std::move(c.body), nullptr, 1'714'000'000);
    ASSERT_TRUE(outcome) << c.name << ": " << outcome.error().message;
    const auto texts = actions::check_bundle(outcome->bundle, actions::ItemForm::texts);
    const auto values = actions::check_bundle(outcome->bundle, actions::ItemForm::values);
    ASSERT_TRUE(texts && values) << c.name;
    ASSERT_EQ(texts->items.size(), values->items.size()) << c.name;
    auto value = values->items.begin();
    for (const auto& [key, item] : texts->items) {
      ASSERT_EQ(key, value->first) << c.name;
      EXPECT_TRUE(item.value.is_null()) << c.name << ": " << key;
      EXPECT_EQ(item.text, json::canonical_text((value++)->second.value)) << c.name << ": " << key;
    }
    const auto& songs = outcome->bundle.songs;
    ASSERT_EQ(texts->items_in_order.size(), texts->items.size()) << c.name;
    for (std::size_t i = 0; i < songs.size(); ++i)
      EXPECT_EQ(texts->items_in_order[i]->text, texts->items.at(records::song_item_key(songs[i])).text) << c.name;
  }
}

// Over a library that holds the items already (with their heads named), the
// written answer is still the value's text, told by commits into a working
// copy that is freed after the answer; without the heads the commit
// part-way through refuses, both ways alike, and nothing is kept.
TEST(WrittenPreview, OverItemsTheLibraryHolds) {
  LiveFixture device(testing::LibraryFixture{}.document);
  ASSERT_TRUE(device.run("library/import_bandhelper", every_member()).ok());
  const std::string held = device.document_text();

  const Answers stale = both_ways(device, every_member());
  EXPECT_EQ(message_of(stale.value), "Dit item is gewijzigd. Lees de versies opnieuw.");
  EXPECT_EQ(message_of(stale.written), message_of(stale.value));
  EXPECT_TRUE(stale.done.stores.empty() && stale.done.others.empty());
  EXPECT_EQ(device.document_text(), held);

  Value over = every_member();
  over["heads"] = Value::object();
  for (const auto& [key, item] : device.document.store.revisions()) over["heads"][key] = device.heads(key);
  const Answers answers = both_ways(device, over);
  ASSERT_TRUE(answers.written.ok()) << message_of(answers.written);
  EXPECT_EQ(answers.written_text, json::canonical_text(*answers.value));
  EXPECT_FALSE(answers.done.stores.empty());
  EXPECT_EQ(device.document_text(), held);
}

// Refusals of the conversion and of the bundle check answer the same
// message to both callers and leave no store to free.
TEST(WrittenPreview, RefusalsAsBefore) {
  Value twice = every_member();
  twice["songs"][0]["source_fields"]["midi_presets"] = "P1,P1";
  Value not_utf8 = songs_only();
  not_utf8["songs"][1]["title"] = std::string(
      "Tw\xc3\x28"
      "ee");
  Value empty = songs_only();
  empty["songs"] = Value::array();
  const struct {
    Value body;
    const char* message;
  } cases[] = {
      {twice, "Nummergegevens ongeldig"},
      {not_utf8, "Nummergegevens ongeldig"},
      {empty, "Import is leeg"},
      {Value{{"export", Value::object()}}, "BandHelper-import ongeldig"},
  };
  for (const auto& c : cases) {
    LiveFixture device(testing::LibraryFixture{}.document);
    const std::string before = device.document_text();
    const Answers answers = both_ways(device, c.body);
    EXPECT_EQ(message_of(answers.value), c.message);
    EXPECT_EQ(message_of(answers.written), c.message);
    EXPECT_TRUE(answers.done.stores.empty() && answers.done.others.empty());
    EXPECT_EQ(device.document_text(), before);
  }
}

}  // namespace
}  // namespace core
