#include "core/records/song.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "core/tests/read_text.hpp"

namespace core {
namespace {

constexpr std::string_view song_id = "6f9619ff-8b86-d011-b42d-00c04fc964ff";

json::Read<records::Song> read_text(std::string_view text) {
  return testing::read_text_with(text, records::song_from_value);
}

std::string with_member(std::string_view member) {
  return R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","title":"Intro")" + std::string(member.empty() ? "" : ",") +
         std::string(member) + "}";
}

// Only id and title are needed; every other member takes its default.
TEST(SongReader, DefaultsOfMissingMembers) {
  const auto song = read_text(with_member(""));
  ASSERT_TRUE(song.ok()) << song.error().describe();
  records::Song expected;
  expected.id = song_id;
  expected.title = "Intro";
  EXPECT_EQ(*song, expected);
  EXPECT_TRUE(song->active);
  EXPECT_FALSE(song->bpm.has_value());
  EXPECT_FALSE(song->source_id.has_value());
}

// Members the reader takes, and the JSON types and widths it refuses.
TEST(SongReader, MemberTypes) {
  const struct {
    const char* member;
    bool reads;
  } cases[] = {
      {R"("bpm":120)", true},
      {R"("bpm":null)", true},
      {R"("bpm":0)", true},
      {R"("bpm":65535)", true},
      {R"("bpm":65536)", false},
      {R"("bpm":70000)", false},
      {R"("bpm":-1)", false},
      {R"("bpm":120.0)", false},
      {R"("bpm":1e2)", false},
      {R"("bpm":"120")", false},
      {R"("duration_seconds":null)", true},
      {R"("auto_scroll_duration_seconds":null)", true},
      {R"("auto_scroll_pre_roll_seconds":600)", true},
      {R"("auto_scroll_pre_roll_seconds":null)", false},
      {R"("tempo":120)", false},
      {R"("artist":null)", false},
      {R"("active":null)", false},
      {R"("active":1)", false},
      {R"("presets":null)", false},
      {R"("presets":[1])", false},
      {R"("lyrics":null)", false},
      {R"("key":5)", false},
      {R"("source_id":null)", true},
      {R"("source_id":5)", false},
      {R"("source_fields":null)", false},
      {R"("source_fields":{"a":1})", false},
      {R"("title":"Again")", false},  // given twice
  };
  for (const auto& c : cases) EXPECT_EQ(read_text(with_member(c.member)).ok(), c.reads) << c.member;
}

// Without id or title, or as any other JSON value, there is no song.
TEST(SongReader, RefusedValues) {
  for (auto text :
       {R"({"title":"Intro"})", R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff"})", R"({"id":null,"title":"x"})",
        "null", "5", R"("song")", R"(["6f9619ff-8b86-d011-b42d-00c04fc964ff"])"})
    EXPECT_FALSE(read_text(text).ok()) << text;
}

// The array form holds the values in member order and may stop after title;
// a seventeenth value is refused.
TEST(SongReader, ArrayForm) {
  const auto short_form = read_text(R"(["6f9619ff-8b86-d011-b42d-00c04fc964ff","Intro","Band"])");
  ASSERT_TRUE(short_form.ok());
  EXPECT_EQ(short_form->artist, "Band");
  EXPECT_TRUE(short_form->active);

  const std::string full = R"(["6f9619ff-8b86-d011-b42d-00c04fc964ff","Intro","Band",false,[],"la","C","n","Am",)"
                           R"(120,200,"4/4",3,180,"x1",{"color":"red"}])";
  const auto song = read_text(full);
  ASSERT_TRUE(song.ok()) << song.error().describe();
  EXPECT_FALSE(song->active);
  EXPECT_EQ(song->bpm, 120);
  EXPECT_EQ(song->auto_scroll_duration_seconds, 180);
  EXPECT_EQ(song->source_fields.at("color"), "red");

  EXPECT_FALSE(read_text(full.substr(0, full.size() - 1) + ",null]").ok());
}

// A song taken from a value that is given up reads as the same song, or
// fails with the same error, as one read from a value that is kept: also
// when the error comes after texts were taken.
TEST(SongReader, TakenAsRead) {
  const std::string full_object =
      with_member(R"("artist":"Band","active":false,"presets":["p"],"lyrics":"la \u00e9","chords":"Am","notes":"n",)"
                  R"("key":"C","bpm":120,"duration_seconds":200,"time_signature":"4/4",)"
                  R"("auto_scroll_pre_roll_seconds":3,"auto_scroll_duration_seconds":180,"source_id":"x1",)"
                  R"("source_fields":{"color":"red"})");
  const std::string texts[] = {
      with_member(""),
      full_object,
      R"(["6f9619ff-8b86-d011-b42d-00c04fc964ff","Intro","Band",false,[],"la","C","n","Am",120,200,"4/4",3,180,"x1",)"
      R"({"color":"red"}])",
      with_member(R"("lyrics":"la","chords":"Am","bpm":"120")"),
      with_member(R"("lyrics":"la","source_id":5)"),
      with_member(R"("lyrics":"la","lyrics":"again")"),
      with_member(R"("notes":"n","tempo":1)"),
      with_member(R"("source_id":null)"),
      R"({"title":"Intro","lyrics":"la"})",
      R"(["6f9619ff-8b86-d011-b42d-00c04fc964ff",5])",
      "null",
  };
  // Taken where it was read, so that the notes still know where it stood.
  const auto taken = [](json::Value& v, const json::Annotations* notes) {
    return records::take_song(std::move(v), notes);
  };
  for (const std::string& text : texts) {
    const auto kept = read_text(text);
    const auto took = testing::read_text_with(text, taken);
    ASSERT_EQ(took.ok(), kept.ok()) << text;
    if (kept.ok()) EXPECT_EQ(*took, *kept) << text;
    else EXPECT_EQ(took.error().describe(), kept.error().describe()) << text;
  }
}

// The writer gives all sixteen members, null for absent values, and reads back
// as the same song.
TEST(SongWriter, StoredFormRoundTrips) {
  records::Song song;
  song.id = song_id;
  song.title = "Intro";
  EXPECT_EQ(json::canonical_text(records::song_to_value(song)),
            R"({"active":true,"artist":"","auto_scroll_duration_seconds":null,"auto_scroll_pre_roll_seconds":0,)"
            R"("bpm":null,"chords":"","duration_seconds":null,"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff",)"
            R"("key":"","lyrics":"","notes":"","presets":[],"source_fields":{},"source_id":null,)"
            R"("time_signature":"","title":"Intro"})");

  song.active = false;
  song.presets = {"b", "a"};
  song.lyrics = "la\nla";
  song.bpm = 0;
  song.duration_seconds = 65535;
  song.auto_scroll_pre_roll_seconds = 7;
  song.auto_scroll_duration_seconds = 9;
  song.source_id = "src:1";
  song.source_fields = {{"z", "1"}, {"a", "2"}};
  const auto back = records::song_from_value(records::song_to_value(song));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, song);
}

// The text writer gives the canonical text of the value writer's value.
TEST(SongWriter, TextIsTheCanonicalTextOfTheValue) {
  records::Song plain;
  plain.id = song_id;
  plain.title = "Intro";
  records::Song full = plain;
  full.title = "Één \"lied\"\t\u0001";
  full.artist = "De Band";
  full.active = false;
  full.presets = {"b", "a"};
  full.lyrics = "la\nla";
  full.chords = "C G";
  full.notes = "rustig";
  full.key = "C";
  full.bpm = 0;
  full.duration_seconds = 65535;
  full.time_signature = "4/4";
  full.auto_scroll_pre_roll_seconds = 7;
  full.auto_scroll_duration_seconds = 9;
  full.source_id = "src:1";
  full.source_fields = {{"z", "1"}, {"a", "\u00e9"}};
  for (const auto& song : {plain, full}) {
    std::string text = "[";
    records::append_song_text(text, song);
    EXPECT_EQ(text, "[" + json::canonical_text(records::song_to_value(song))) << song.title;
  }
}

}  // namespace
}  // namespace core
