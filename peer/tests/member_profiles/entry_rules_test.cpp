/*
 * Checks the rules for one journal entry and the size calculation for a whole journal. The first
 * test alters a fresh valid entry row by row and asks entry_valid for a verdict, mostly in pairs
 * just at and just past a limit. The second compares journal_size with the text that write_journal
 * produces, so a change to the written format must be matched in the calculation.
 */
#include "peer/member_profiles/entry_rules.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "peer/tests/member_profiles/profile_fixtures.hpp"

namespace peer::member_profiles {
namespace {

using test::entry;
using test::removal;
using core::json::Value;

// Counts pieces, not bytes: 80 times a two-byte character gives 160 bytes, the namespace limit,
// and 81 times gives 162.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// One row: an edit to a fresh valid entry, and whether entry_valid must still accept it.
struct Case {
  const char* name;
  std::function<void(Entry&)> change;
  bool passes;
};

// Each entry rule at and past its limit; the namespace and member limits
// count bytes, not characters.
TEST(MemberProfileEntry, EntryRules) {
  const Case cases[] = {
      {"valid", [](Entry&) {}, true},
      {"confirmed profile",
       [](Entry& e) {
         e.confirmed = Confirmed{7, test::valid_document()};
       },
       true},
      {"protocol with a byte changed", [](Entry& e) { e.protocol.back() = '2'; }, false},
      {"protocol one byte longer", [](Entry& e) { e.protocol += "0"; }, false},
      {"namespace of 160 letters", [](Entry& e) { e.namespace_name = std::string(160, 'n'); }, true},
      {"namespace of 161 letters", [](Entry& e) { e.namespace_name = std::string(161, 'n'); }, false},
      {"namespace of 80 two-byte characters", [](Entry& e) { e.namespace_name = repeated("\xC3\xA9", 80); }, true},
      {"namespace of 81 two-byte characters", [](Entry& e) { e.namespace_name = repeated("\xC3\xA9", 81); }, false},
      {"namespace of spaces", [](Entry& e) { e.namespace_name = "   "; }, false},
      {"namespace with spaces around", [](Entry& e) { e.namespace_name = " band "; }, true},
      {"namespace with a tab", [](Entry& e) { e.namespace_name = "band\t1"; }, false},
      {"namespace with U+007F", [](Entry& e) { e.namespace_name = "band\x7f"; }, false},
      {"namespace with U+0085", [](Entry& e) { e.namespace_name = "band\xC2\x85"; }, false},
      {"namespace not UTF-8", [](Entry& e) { e.namespace_name = "band\xC3"; }, false},
      {"member empty", [](Entry& e) { e.member.clear(); }, false},
      {"1,000 patches",
       [](Entry& e) {
         // Every patch gets its own id, since a repeated id would be refused before the count
         // could be tested. The thousand must also fit within the entry's byte limit.
         for (int i = 0; i < 1000; ++i) e.patches.push_back(removal("p" + std::to_string(i), "n"));
       },
       true},
      {"1,001 patches",
       [](Entry& e) {
         for (int i = 0; i < 1001; ++i) e.patches.push_back(removal("p" + std::to_string(i), "n"));
       },
       false},
      {"two patches with one id",
       [](Entry& e) {
         // The equal ids are not neighbours and their names differ, so the rule has to compare ids
         // across the whole list.
         e.patches = {removal("p", "a"), removal("q", "b"), removal("p", "c")};
       },
       false},
      {"revision 2^53 - 1",
       [](Entry& e) {
         e.confirmed = Confirmed{max_exact_integer, test::valid_document()};
       },
       true},
      {"revision 2^53",
       [](Entry& e) {
         e.confirmed = Confirmed{max_exact_integer + 1, test::valid_document()};
       },
       false},
      {"invalid profile document",
       [](Entry& e) {
         // An empty object lacks the required sections, so a confirmed document goes through the
         // content rules too.
         e.confirmed = Confirmed{1, Value::object()};
       },
       false},
      {"invalid patch", [](Entry& e) { e.patches = {removal("p", " lead")}; }, false},
      {"written in 262,144 bytes", [](Entry& e) { test::grow_to(e, max_entry_bytes); }, true},
      {"written in 262,145 bytes", [](Entry& e) { test::grow_to(e, max_entry_bytes + 1); }, false},
  };
  for (const auto& c : cases) {
    Entry e = entry();
    c.change(e);
    EXPECT_EQ(entry_valid(e), c.passes) << c.name;
  }
}

// The measured size is the length of the file text, entries in key order.
TEST(MemberProfileEntry, JournalSizeIsTheWrittenLength) {
  Entries entries;
  // The empty frame is 26 bytes long, the constant used in the last check.
  EXPECT_EQ(journal_size(entries), std::string(R"({"version":1,"entries":[]})").size());
  const Entry a = entry("b", "x");
  // The key is derived from the entry itself, so map order and content agree.
  entries.emplace(key_of(a), a);
  EXPECT_EQ(journal_size(entries), write_journal(entries).size());
  // A single entry needs no comma, so the size is the 26 bytes of the frame plus the entry's own
  // text.
  EXPECT_EQ(journal_size(entries), 26 + entry_json(a).size());
}

}  // namespace
}  // namespace peer::member_profiles
