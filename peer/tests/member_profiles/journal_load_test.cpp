/*
 * Runs load_journal against real folders and pins the message for each state of the journal file.
 * The helpers build file text by hand, so that broken versions, counts and shapes can be put on
 * disk, which the journal writer would not produce. Each case writes its file, loads the folder,
 * compares the message or the entry count, and reads the file again to see that loading left it
 * alone. A second test covers a folder without a journal and the order of the loaded entries.
 */
#include "peer/member_profiles/journal_load.hpp"

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "peer/tests/member_profiles/profile_fixtures.hpp"

namespace peer::member_profiles {
namespace {

namespace fs = std::filesystem;
using test::entry;

// The members are m0, m1 and so on, so the keys differ and a refusal of 33 entries comes from
// their number, not from a repeated key.
std::string entries_text(int count) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ",";
    out += entry_json(entry("band", "m" + std::to_string(i)));
  }
  return out + "]";
}

// The version is pasted in as raw JSON text, which lets a case write 1.0 or 256 as a number rather
// than a string.
std::string disk_text(const std::string& entries, const std::string& version = "1") {
  return R"({"version":)" + version + R"(,"entries":)" + entries + "}";
}

// An entry in the array form, its patches too: shorter than what the
// journal writes back.
core::json::Value as_arrays(const Entry& e) {
  auto value = core::json::read(entry_json(e), max_entry_bytes).value();
  core::json::Value patches = core::json::Value::array();
  // The array form has no member names, so position alone gives each value its meaning. This order
  // must stay the one the reader expects: id, at, base_revision, section, path, value, remove.
  for (const auto& p : value["patches"])
    patches.push_back({p["id"], p["at"], p["base_revision"], p["section"], p["path"], p["value"], p["remove"]});
  return {value["protocol"], value["namespace"], value["member"], value["confirmed"], patches};
}

struct Case {
  const char* name;
  std::function<std::string()> content;  // "<dir>": a folder; "<link>": a link to a valid file
  std::string message;                   // empty: loads
  std::size_t entries = 0;
};

// What the start makes of each state of the journal file, message by
// message; a refused file is left exactly as it was.
TEST(MemberProfileJournalLoad, FileStates) {
  // The temporary folder can outlive a run, and create_symlink throws if the link already exists,
  // so leftovers are removed first.
  const fs::path root = fs::path(::testing::TempDir()) / "journal-load";
  fs::remove_all(root);
  const std::string empty = disk_text("[]");
  // The messages separate three stages. Version 2 is readable but unknown, whereas 256 and 1.0 do
  // not even read as a version and count as damage. The size cases pad with spaces: the empty
  // journal is 26 bytes, so 2,097,126 spaces reach the limit exactly and still load, and one more
  // is refused before the content matters.
  const Case cases[] = {
      {"empty object of version 1", [&] { return empty; }, ""},
      {"array form", [] { return std::string("[1,[]]"); }, ""},
      {"empty file", [] { return std::string(); }, "Profieljournal beschadigd"},
      {"white space only", [] { return std::string(" \n\t"); }, "Profieljournal beschadigd"},
      {"text after the value", [&] { return empty + "x"; }, "Profieljournal beschadigd"},
      {"exactly 2,097,152 bytes", [&] { return empty + std::string(max_journal_bytes - empty.size(), ' '); }, ""},
      {"2,097,153 bytes", [&] { return empty + std::string(max_journal_bytes + 1 - empty.size(), ' '); },
       "Profieljournal ongeldig of te groot"},
      {"a folder", [] { return std::string("<dir>"); }, "Profieljournal ongeldig of te groot"},
      {"a link", [] { return std::string("<link>"); }, "Profieljournal ongeldig of te groot"},
      {"version 2", [] { return disk_text("[]", "2"); }, "Profieljournalprotocol onbekend"},
      {"version 256", [] { return disk_text("[]", "256"); }, "Profieljournal beschadigd"},
      {"version 1.0", [] { return disk_text("[]", "1.0"); }, "Profieljournal beschadigd"},
      {"extra member", [] { return std::string(R"({"version":1,"entries":[],"x":0})"); }, "Profieljournal beschadigd"},
      {"no entries", [] { return std::string(R"({"version":1})"); }, "Profieljournal beschadigd"},
      {"127 levels", [] { return std::string(126, '[') + std::string(126, ']'); }, "Profieljournal beschadigd"},
      {"32 entries", [] { return disk_text(entries_text(32)); }, "", 32},
      {"33 entries", [] { return disk_text(entries_text(33)); }, "Profieljournalprotocol onbekend"},
      {"entry without patches",
       [] { return disk_text(R"([{"protocol":"divadi-member-profile-lan-1","namespace":"n","member":"m"}])"); },
       "Profieljournal beschadigd"},
      {"other protocol", [] { return disk_text(R"([["divadi-member-profile-lan-2","n","m",null,[]]])"); },
       "Profieljournal ongeldig"},
      {"one key twice",
       [] { return disk_text("[" + entry_json(entry("n", "m")) + "," + entry_json(entry("n", "m")) + "]"); },
       "Profieljournal ongeldig"},
      {"keys differing in case",
       [] { return disk_text("[" + entry_json(entry("n", "m")) + "," + entry_json(entry("n", "M")) + "]"); }, "", 2},
      {"written back past 2 MiB",
       [] {
         core::json::Value list = core::json::Value::array();
         // Nine entries of 240,000 bytes make 2,160,000 bytes in the written form, past the limit
         // of 2,097,152. The array form saves 60 bytes of member names per patch, which brings the
         // file itself under the limit. The refusal therefore comes from the size the journal
         // would have when saved, and has its own message.
         for (int i = 0; i < 9; ++i) {
           Entry e = entry("band", "m" + std::to_string(i));
           test::grow_to(e, 240'000);
           list.push_back(as_arrays(e));
         }
         return "[1," + core::json::canonical_text(list) + "]";
       },
       "Profieljournal te groot"},
  };
  for (const auto& c : cases) {
    const fs::path folder = root / c.name;
    fs::create_directories(folder);
    const fs::path path = folder / journal_file_name;
    const std::string content = c.content();
    if (content == "<dir>") {
      fs::create_directories(path);
    } else if (content == "<link>") {
      // The target is a valid journal, so the refusal can only be due to the link itself.
      std::ofstream(folder / "elsewhere.json") << empty;
      fs::create_symlink(folder / "elsewhere.json", path);
    } else {
      // Binary mode keeps the bytes as given. The stream is a temporary, so it is flushed and
      // closed at the end of this statement, before the load.
      std::ofstream(path, std::ios::binary) << content;
    }
    const auto journal = load_journal(folder.string());
    if (c.message.empty()) {
      ASSERT_TRUE(journal) << c.name << ": " << journal.error().message;
      EXPECT_EQ(journal->entries.size(), c.entries) << c.name;
      EXPECT_EQ(journal->path, path.string()) << c.name;
    } else {
      ASSERT_FALSE(journal) << c.name;
      EXPECT_EQ(journal.error().message, c.message) << c.name;
    }
    // This runs for loaded files too: an array-form or padded journal is not rewritten in the
    // normal form by loading it.
    if (content != "<dir>" && content != "<link>") {
      std::ifstream in(path, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content) << c.name << ": the file changed";
    }
  }
}

// No file: an empty journal, no message; file order is not kept.
TEST(MemberProfileJournalLoad, MissingFileAndKeyOrder) {
  const fs::path folder = fs::path(::testing::TempDir()) / "journal-order";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const auto none = load_journal(folder.string());
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->entries.empty());

  // Written as b/a, a/b, a/a and expected back as a/a, a/b, b/a: namespace first, then member.
  std::ofstream(folder / journal_file_name) << disk_text(
      "[" + entry_json(entry("b", "a")) + "," + entry_json(entry("a", "b")) + "," + entry_json(entry("a", "a")) + "]");
  const auto loaded = load_journal(folder.string());
  ASSERT_TRUE(loaded) << loaded.error().message;
  std::vector<EntryKey> keys;
  for (const auto& [key, e] : loaded->entries) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<EntryKey>{{"a", "a"}, {"a", "b"}, {"b", "a"}}));
}

}  // namespace
}  // namespace peer::member_profiles
