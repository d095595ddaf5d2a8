/*
 * Tests how a set list is read from JSON and written back. Reader tests build a small object with
 * with_member, which adds one member to the needed ones, and pass it through read_text to
 * setlist_from_value. The writer test compares canonical text and then reads the written value
 * back. Reading covers member names, JSON types and number widths only, so an id such as "a" is
 * accepted here.
 */
#include "core/records/setlist.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "core/tests/read_text.hpp"

namespace core {
namespace {

// The result carries an error both when the text is not JSON and when the record reader refuses
// the value, so callers test ok() once for either.
json::Read<records::Setlist> read_text(std::string_view text) {
  return testing::read_text_with(text, records::setlist_from_value);
}

// `member` is a whole member, name and value, or empty for the needed ones alone. The comma is
// added only when there is one. Passing a name that is already present, such as "name", gives that
// member twice.
std::string with_member(std::string_view member) {
  return R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","name":"Gig","songs":[])" +
         std::string(member.empty() ? "" : ",") + std::string(member) + "}";
}

// id, name and songs are needed; breaks, timing and the source pair default.
TEST(SetlistReader, DefaultsOfMissingMembers) {
  const auto set = read_text(with_member(""));
  ASSERT_TRUE(set.ok()) << set.error().describe();
  EXPECT_EQ(set->name, "Gig");
  EXPECT_TRUE(set->breaks.empty());
  EXPECT_EQ(set->timing, records::Timing{});
  EXPECT_FALSE(set->source_id.has_value());
  EXPECT_TRUE(set->source_fields.empty());
  EXPECT_EQ(read_text(with_member(R"("timing":{})"))->timing, records::Timing{});
}

// Members of the set list, its breaks and its timing: what reads and what not.
TEST(SetlistReader, MemberTypes) {
  // Widths show at their edges: duration_seconds and between_songs read up to 65535, while
  // before_index and linked take 18446744073709551615, the largest 64-bit number. Kind "x" and an
  // empty name read as well, since the reader does not judge content. The arrays of eight values
  // for a break and six for timing are each one too long, and 1.0 is refused although it is whole.
  const struct {
    const char* member;
    bool reads;
  } cases[] = {
      {R"("breaks":[{"before_index":0,"kind":"pause","name":"P","duration_seconds":600}])", true},
      {R"("breaks":[[0,"set","S",0]])", true},
      {R"("breaks":[[0,"set","S"]])", false},  // ends before duration_seconds
      {R"("breaks":[[0,"set","S",0,true,null,{},1]])", false},
      {R"("breaks":[{"before_index":0,"kind":"pause","name":"P"}])", false},
      {R"("breaks":[{"before_index":0,"kind":"pause","name":"P","duration_seconds":65536}])", false},
      {R"("breaks":[{"before_index":18446744073709551615,"kind":"x","name":"","duration_seconds":65535}])", true},
      {R"("breaks":[{"before_index":-1,"kind":"pause","name":"P","duration_seconds":1}])", false},
      {R"("breaks":[{"before_index":0,"kind":"pause","name":"P","duration_seconds":1,"exclude_duration":null}])",
       false},
      {R"("breaks":[{"before_index":0,"kind":"pause","name":"P","duration_seconds":1,"source_fields":{"a":2}}])",
       false},
      {R"("breaks":[{"before_index":0,"kind":"pause","name":"P","name":"Q","duration_seconds":1}])", false},
      {R"("breaks":null)", false},
      {R"("breaks":{})", false},
      {R"("timing":null)", false},
      {R"("timing":[])", true},
      {R"("timing":[10,20])", true},
      {R"("timing":[1,2,3,[],[],4])", false},
      {R"("timing":{"between_songs":65535})", true},
      {R"("timing":{"between_songs":70000})", false},
      {R"("timing":{"between_songs":1.0})", false},
      {R"("timing":{"gap":1})", false},
      {R"("timing":{"linked":[1,18446744073709551615]})", true},
      {R"("timing":{"linked":[-1]})", false},
      {R"("timing":{"linked":[1.5]})", false},
      {R"("timing":{"completed":null})", false},
      {R"("timing":{"completed":[0],"completed":[1]})", false},
      {R"("source_id":null)", true},
      {R"("source_fields":{"x":"y"})", true},
      {R"("source_fields":{"x":null})", false},
      {R"("extra":1)", false},
      {R"("name":"Again")", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_text(with_member(c.member)).ok(), c.reads) << c.member;
}

// songs is required and must be a list of texts; other values are no set list.
TEST(SetlistReader, RefusedValues) {
  // The long array has eight values where a set list has seven members; the short one stops before
  // songs.
  for (auto text :
       {R"({"id":"a","name":"b"})", R"({"id":"a","name":"b","songs":null})", R"({"id":"a","name":"b","songs":[1]})",
        R"(["a","b"])", R"(["a","b",[],[],{},null,{},1])", "null", "[]", R"("set")"})
    EXPECT_FALSE(read_text(text).ok()) << text;
  // The array form may stop after songs, and the same song may occur twice.
  EXPECT_TRUE(read_text(R"(["a","b",["s1","s1"]])").ok());
}

// The writer gives all members of all three records, null for absent source
// ids, and reads back as the same set list.
TEST(SetlistWriter, StoredFormRoundTrips) {
  // The breaks, the linked list and the repeated song are out of order on purpose, so that a
  // writer or reader that sorted or merged them would fail.
  records::Setlist set;
  set.id = "i";
  set.name = "Gig";
  set.songs = {"s2", "s1", "s2"};
  set.breaks = {records::SetBreak{3, "pause", "P", 600, false, std::nullopt, {}},
                records::SetBreak{1, "set", "S", 0, true, "bh:1", {{"k", "v"}}}};
  set.timing = records::Timing{30, 5, 240, {2, 1}, {0}};
  // Canonical text orders members by name at every level, so breaks comes before id, while lists
  // keep their own order: linked stays [2,1].
  EXPECT_EQ(json::canonical_text(records::setlist_to_value(set)),
            R"({"breaks":[{"before_index":3,"duration_seconds":600,"exclude_duration":false,"kind":"pause",)"
            R"("name":"P","source_fields":{},"source_id":null},{"before_index":1,"duration_seconds":0,)"
            R"("exclude_duration":true,"kind":"set","name":"S","source_fields":{"k":"v"},"source_id":"bh:1"}],)"
            R"("id":"i","name":"Gig","songs":["s2","s1","s2"],"source_fields":{},"source_id":null,)"
            R"("timing":{"between_linked":5,"between_songs":30,"completed":[0],"default_song":240,"linked":[2,1]}})");
  // The value is read directly, with no text in between, so there are no annotations to pass.
  const auto back = records::setlist_from_value(records::setlist_to_value(set));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, set);
}

}  // namespace
}  // namespace core
