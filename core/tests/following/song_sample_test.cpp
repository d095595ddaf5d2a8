/*
 * Checks how a song is matched with an entry of a sample catalogue. A table of songs is looked up
 * in a small catalogue written here, which covers the order of the rules and the refusals. The
 * built-in catalogue is then read as JSON, checked entry by entry, and each source id in it is
 * looked up again, so that its form and the lookup are held to the same data.
 */
#include "core/following/song_sample.hpp"

#include <set>

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "core/text/utf8.hpp"
#include "core/tests/read_text.hpp"

namespace core::following {
namespace {

// Each entry serves a case: AB0002 has a folder of its own, AB0003 has none, and AB0009 repeats
// the file and source id of AB0001 under another label, so the label shows which of the two was
// taken.
constexpr std::string_view catalogue = R"([
  {"recording_id":"AB0001","file":"ZVS_AB0001.wav","label":"Intro één","songs":[{"source_id":"SRC001","title":"Een"}],"folder":"DIVADI-Samples"},
  {"recording_id":"AB0002","file":"ZVS_AB0002.wav","label":"Intro twee","songs":[{"source_id":"SRC002","title":"Twee"}],"folder":"Eigen map"},
  {"recording_id":"AB0003","file":"ZVS_AB0003.wav","label":"Intro drie","songs":[{"source_id":"SRC003","title":"Drie"}]},
  {"recording_id":"AB0009","file":"ZVS_AB0001.wav","label":"Tweede met dezelfde file","songs":[{"source_id":"SRC001","title":"Een"}]}
])";

// `choice` is stored as raw text, so a case can also give broken JSON.
records::Song song_with(std::optional<std::string> source_id, std::optional<std::string> choice) {
  records::Song song;
  song.id = "6f9619ff-8b86-4011-b42d-000000000001";
  song.title = "Song";
  song.source_id = std::move(source_id);
  // Without a choice the field stays out altogether. That differs from a field with unusable text,
  // which gives no sample even when the source id is known.
  if (choice) song.source_fields.emplace(std::string(sample_field), *choice);
  return song;
}

// The song's own choice decides by file when it is there, else its source
// id finds the entry; the first matching entry counts, and its folder falls
// back to the default one.
TEST(SongSample, Lookup) {
  // The escapes are the UTF-8 bytes of "éé"; the "n" is no hex digit, so it ends the last one.
  const SampleEntry one{"DIVADI-Samples", "ZVS_AB0001.wav", "Intro \xc3\xa9\xc3\xa9n"};
  const SampleEntry two{"Eigen map", "ZVS_AB0002.wav", "Intro twee"};
  const SampleEntry three{"DIVADI-Samples", "ZVS_AB0003.wav", "Intro drie"};
  const struct {
    const char* what;
    records::Song song;
    std::optional<SampleEntry> expected;
  } cases[] = {
      {"by source id", song_with("SRC002", std::nullopt), two},
      {"default folder", song_with("SRC003", std::nullopt), three},
      {"first entry of the source id", song_with("SRC001", std::nullopt), one},
      {"no source id", song_with(std::nullopt, std::nullopt), std::nullopt},
      {"unknown source id", song_with("SRC999", std::nullopt), std::nullopt},
      {"choice over source id", song_with("SRC001", R"({"file":"ZVS_AB0003.wav","folder":"x"})"), three},
      {"choice without source id", song_with(std::nullopt, R"({"file":"ZVS_AB0002.wav"})"), two},
      {"empty file: no sample", song_with("SRC001", R"({"file":"","folder":"DIVADI-Samples"})"), std::nullopt},
      {"unknown file", song_with("SRC001", R"({"file":"ZVS_XX0000.wav"})"), std::nullopt},
      {"choice not JSON", song_with("SRC001", "{file"), std::nullopt},
      {"choice not an object", song_with("SRC001", R"(["ZVS_AB0001.wav"])"), std::nullopt},
      {"choice without file", song_with("SRC001", R"({"folder":"DIVADI-Samples"})"), std::nullopt},
      {"file of another type", song_with("SRC001", R"({"file":1})"), std::nullopt},
  };
  // In "choice over source id" the choice names folder "x", yet `three` is expected: the folder
  // comes from the catalogue entry, not from the choice.
  for (const auto& c : cases) EXPECT_EQ(catalogue_entry_for_song(c.song, catalogue), c.expected) << c.what;
  // An unreadable catalogue gives no entry, even for a known source id.
  EXPECT_EQ(catalogue_entry_for_song(song_with("SRC001", std::nullopt), "not json"), std::nullopt);
}

// The text of member `key`, or "" when it is missing or no text.
std::string text_of(const json::Value& object, const char* key) {
  const auto it = object.find(key);
  // `get_ptr` gives null for a value of another type, so a number here reads as "" and fails the
  // caller's checks without throwing.
  const std::string* text = it == object.end() ? nullptr : it->get_ptr<const std::string*>();
  return text != nullptr ? *text : std::string();
}

bool letters_and_digits(const std::string& text) {
  // Six is part of the file name's form: 4 for "ZVS_", 6 for the id and 4 for ".wav" make the 14
  // checked below.
  if (text.size() != 6) return false;
  for (char c : text)
    if (!text::is_identity_char(c) || c == '-' || c == ':' || c == '_') return false;
  return true;
}

// The catalogue the program carries has its fixed form: ten entries, file
// names made from the recording ids, one song each, the one folder, and no
// file or source id twice.
TEST(SongSample, BuiltinCatalogueForm) {
  const auto entries = json::read(builtin_sample_catalogue(), core::testing::fixture_json_bytes);
  // The assertion ends the test on a failed read, before `entries` is dereferenced.
  ASSERT_TRUE(entries.ok());
  ASSERT_TRUE(entries->is_array());
  ASSERT_EQ(entries->size(), 10u);
  std::set<std::string> files, source_ids;
  for (const json::Value& entry : *entries) {
    ASSERT_TRUE(entry.is_object());
    std::vector<std::string> keys;
    for (const auto& item : entry.items()) keys.push_back(item.key());
    // The whole list is compared, so an extra member fails just as a missing one does.
    EXPECT_EQ(keys, (std::vector<std::string>{"file", "folder", "label", "recording_id", "songs"}));
    const std::string id = text_of(entry, "recording_id");
    EXPECT_TRUE(letters_and_digits(id)) << id;
    const std::string file = text_of(entry, "file");
    EXPECT_EQ(file, "ZVS_" + id + ".wav");
    EXPECT_EQ(file.size(), 14u);
    const std::string label = text_of(entry, "label");
    EXPECT_FALSE(label.empty());
    EXPECT_EQ(text_of(entry, "folder"), "DIVADI-Samples");
    const auto songs = entry.find("songs");
    // `front()` below needs a non-empty array, so this must stop the test rather than only report.
    ASSERT_TRUE(songs != entry.end() && songs->is_array() && songs->size() == 1u);
    const json::Value& song = songs->front();
    const std::string source_id = text_of(song, "source_id");
    EXPECT_TRUE(letters_and_digits(source_id)) << source_id;
    EXPECT_FALSE(text_of(song, "title").empty());
    EXPECT_TRUE(files.insert(file).second) << file;
    // The lookup takes the first match, so a repeated source id would make the check below find
    // the earlier entry.
    EXPECT_TRUE(source_ids.insert(source_id).second) << source_id;
    // No catalogue is passed here: the lookup must answer from the built-in one by itself.
    EXPECT_EQ(catalogue_entry_for_song(song_with(source_id, std::nullopt)),
              (SampleEntry{"DIVADI-Samples", file, label}));
  }
}

}  // namespace
}  // namespace core::following
