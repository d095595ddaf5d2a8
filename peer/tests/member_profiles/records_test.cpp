/*
 * Pins the JSON form of journal entries in both directions. Equal journals have to give identical
 * bytes, so the writer fixes the order of members and entries, spells out absent values as null
 * and keeps number types. The reader is looser: it also takes a positional array form and lets
 * some members be absent, but it refuses unknown or repeated ones. The tests compare exact text,
 * read it back and write it again to show that nothing shifts on the way.
 */
#include "peer/member_profiles/records.hpp"

#include <string>

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "peer/member_profiles/reader.hpp"
#include "peer/tests/member_profiles/profile_fixtures.hpp"

namespace peer::member_profiles {
namespace {

using test::entry;

// Reads in two stages, first the JSON document and then the entries in it. CORE_TRY returns the
// first stage's error at once, so a syntax error and a wrong shape both reach the caller as a
// failed read.
core::json::Read<std::vector<Entry>> read_text(const std::string& text) {
  CORE_TRY(auto document, core::json::read_document(text, max_journal_bytes));
  return read_entries(document.value, &document.notes);
}

// The one written form: null for what is absent, canonical values (members
// sorted, 2.0 keeps its fraction), the text escapes of the channel.
TEST(MemberProfileRecords, WrittenForm) {
  EXPECT_EQ(write_journal({}), R"({"version":1,"entries":[]})");
  // Size limits are worked out from this fixed cost: the file takes 26 bytes before the first
  // entry.
  EXPECT_EQ(write_journal({}).size(), 26u);

  Entry e = entry("b\tand", "\x01\xC3\xA9");
  EXPECT_EQ(entry_json(e), R"({"protocol":"divadi-member-profile-lan-1","namespace":"b\tand","member":"\u0001)"
                           "\xC3\xA9"
                           R"(","confirmed":null,"patches":[]})");

  core::json::Value data = core::json::Value::object();
  // Added as b, a and expected as a, b: members inside a value are sorted. The members of the
  // entry and its patches are not; they keep the fixed order of the record, such as id before at.
  data["b"] = 1;
  data["a"] = 2.0;
  e.confirmed = Confirmed{3, data};
  // The missing base revision must appear as null. The value is null as well, since a removal has
  // nothing to set.
  e.patches = {Patch{"p", 4, std::nullopt, "preferences", {"mix", "theme"}, nullptr, true}};
  const std::string text = entry_json(e);
  EXPECT_NE(text.find(R"("confirmed":{"revision":3,"data":{"a":2.0,"b":1}})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"({"id":"p","at":4,"base_revision":null,"section":"preferences","path":["mix","theme"],)"
                      R"("value":null,"remove":true})"),
            std::string::npos)
      << text;

  // What is written reads back to the same text.
  const auto back = read_text("[" + text + "]");
  ASSERT_TRUE(back) << back.error().describe();
  ASSERT_EQ(back->size(), 1u);
  EXPECT_EQ(entry_json((*back)[0]), text);
}

// Equal journals give the same bytes whatever the order entries came in.
TEST(MemberProfileRecords, JournalTextFollowsKeyOrder) {
  // Keys compare by namespace and then member, byte by byte. Upper case therefore comes before
  // lower case (B before a), and a shorter name before its extension (a before ab).
  const Entry entries[] = {entry("b", "a"), entry("a", "ab"), entry("a", "a"), entry("B", "z")};
  Entries forward, backward;
  for (const auto& e : entries) forward.emplace(key_of(e), e);
  for (auto it = std::rbegin(entries); it != std::rend(entries); ++it) backward.emplace(key_of(*it), *it);
  EXPECT_EQ(write_journal(forward), write_journal(backward));
  std::vector<std::string> order;
  for (const auto& [key, e] : forward) order.push_back(key.first + "/" + key.second);
  EXPECT_EQ(order, (std::vector<std::string>{"B/z", "a/a", "a/ab", "b/a"}));
}

// Which entry texts read and which do not.
TEST(MemberProfileRecords, ReadingEntries) {
  // A fragment without braces, so that each case can add members to it or repeat one of them.
  const std::string p = R"("protocol":"divadi-member-profile-lan-1","namespace":"n","member":"m")";
  // Leaves out base_revision on purpose; the case that uses it shows that this member may be
  // absent.
  const std::string patch = R"({"id":"p","at":1,"section":"s","path":["a"],"value":null,"remove":false})";
  struct Case {
    const char* name;
    std::string text;
    bool reads;
  };
  // Only confirmed and base_revision may be left out. A patch needs its value even when that is
  // null, because leaving it out is not the same as setting null. The array form has no names to
  // go by, so its length must be exact: five values for an entry, not four or six. The at field
  // takes whole numbers from zero up, so -1 and 1.5 fail. Section "s" reads, as its meaning is not
  // judged here.
  const Case cases[] = {
      {"empty list", "[]", true},
      {"no confirmed",
       "[{" + p +
           R"(,"patches":[]})"
           "]",
       true},
      {"confirmed null",
       "[{" + p +
           R"(,"confirmed":null,"patches":[]})"
           "]",
       true},
      {"confirmed",
       "[{" + p +
           R"(,"confirmed":{"data":{},"revision":2},"patches":[]})"
           "]",
       true},
      {"confirmed without data",
       "[{" + p +
           R"(,"confirmed":{"revision":2},"patches":[]})"
           "]",
       false},
      {"confirmed extra member",
       "[{" + p +
           R"(,"confirmed":{"revision":2,"data":{},"x":1},"patches":[]})"
           "]",
       false},
      {"no patches", "[{" + p + "}]", false},
      {"extra member",
       "[{" + p +
           R"(,"patches":[],"note":1})"
           "]",
       false},
      {"member twice",
       "[{" + p +
           R"(,"member":"m","patches":[]})"
           "]",
       false},
      {"patch without base revision", "[{" + p + R"(,"patches":[)" + patch + "]}]", true},
      {"patch extra member",
       "[{" + p +
           R"(,"patches":[{"id":"p","at":1,"section":"s","path":["a"],"value":null,"remove":false,"x":0}]})"
           "]",
       false},
      {"patch remove twice",
       "[{" + p +
           R"(,"patches":[{"id":"p","at":1,"section":"s","path":["a"],"value":null,"remove":false,"remove":true}]})"
           "]",
       false},
      {"patch without value",
       "[{" + p +
           R"(,"patches":[{"id":"p","at":1,"section":"s","path":["a"],"remove":false}]})"
           "]",
       false},
      {"patch at negative",
       "[{" + p +
           R"(,"patches":[{"id":"p","at":-1,"section":"s","path":["a"],"value":null,"remove":false}]})"
           "]",
       false},
      {"patch at with fraction",
       "[{" + p +
           R"(,"patches":[{"id":"p","at":1.5,"section":"s","path":["a"],"value":null,"remove":false}]})"
           "]",
       false},
      {"array of five", R"([["divadi-member-profile-lan-1","n","m",null,[]]])", true},
      {"array of four", R"([["divadi-member-profile-lan-1","n","m",null]])", false},
      {"array of six", R"([["divadi-member-profile-lan-1","n","m",null,[],1]])", false},
      {"patch as array", R"([["divadi-member-profile-lan-1","n","m",null,[["p",1,null,"s",["a"],null,false]]]])", true},
      {"not a list", "{}", false},
      {"a number in the list", "[1]", false},
      {"trailing comma", "[[\"divadi-member-profile-lan-1\",\"n\",\"m\",null,[]],]", false},
  };
  for (const auto& c : cases) {
    const auto read = read_text(c.text);
    // The error is asked for only when the read failed, since a successful result has none to
    // describe.
    EXPECT_EQ(static_cast<bool>(read), c.reads) << c.name << (read ? "" : ": " + read.error().describe());
  }
}

}  // namespace
}  // namespace peer::member_profiles
