/*
 * Tests the download receipts and the file check on real files in a ScratchFolder. release_of
 * gives the size and hash that belong to some bytes, record_receipt stores them under a file name,
 * read_receipts returns the entries that pass its rules, and prune_downloads uses them to decide
 * what may be deleted. Recording does not need the download to exist, so several tests work with
 * names alone.
 */
#include "network/updates/receipts.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "core/crypto/sha256.hpp"
#include "network/tests/updates/scratch_folder.hpp"
#include "network/updates/file_check.hpp"

namespace network::updates {
namespace {

using core::json::Value;
using testing::age_file;
using testing::read_file;
using testing::write_file;

// The leading dot sorts before "D", which is why this name comes first in the sorted folder
// listings below.
const std::string receipts = ".divadi-update-receipts.json";

// Size and hash come from the same bytes, so a file written with those bytes matches the release;
// "een" gives size 3.
Value release_of(const std::string& bytes, const std::string& version) {
  return Value{{"version", version}, {"size", bytes.size()}, {"sha256", core::crypto::sha256_hex(bytes)}};
}

// The file as written: compact, members in byte order, one entry per name.
TEST(Receipts, RecordsEachNameOnceInByteOrder) {
  testing::ScratchFolder folder("receipts");
  const Value one = release_of("een", "1.0.0");
  ASSERT_TRUE(record_receipt(folder.path(), "zezododa", folder.file("DIVADI_zezododa_1.0.0.zip"), one).ok());
  ASSERT_TRUE(
      record_receipt(folder.path(), "zezododa", folder.file("DIVADI_zezododa_1.1.0.zip"), release_of("twee", "1.1.0"))
          .ok());
  // Recording 1.0.0 again drops its first entry and adds the new one at the end, so the file lists
  // 1.1.0 before 1.0.0.
  ASSERT_TRUE(record_receipt(folder.path(), "zezododa", folder.file("DIVADI_zezododa_1.0.0.zip"), one).ok());
  EXPECT_EQ(read_file(folder.file(receipts)),
            R"({"files":[{"name":"DIVADI_zezododa_1.1.0.zip","sha256":")" + core::crypto::sha256_hex("twee") +
                R"(","size":4,"version":"1.1.0"},{"name":"DIVADI_zezododa_1.0.0.zip","sha256":")" +
                core::crypto::sha256_hex("een") + R"(","size":3,"version":"1.0.0"}],"schema":1})");
  // The downloads were never created, so only the receipts file may be here; a temporary file left
  // by the write would show up too.
  EXPECT_EQ(testing::names_in(folder.path()), std::vector<std::string>{receipts});
}

TEST(Receipts, RefusesAFinalNameThatIsNotOurs) {
  testing::ScratchFolder folder("receipts");
  const Value release = release_of("x", "1.0.0");
  // The file is in the right folder, but its name does not have the form used for this app's
  // downloads.
  EXPECT_EQ(record_receipt(folder.path(), "zezododa", folder.file("iets.zip"), release).error().message,
            "Updatebestand buiten de beheerde downloadmap");
  // The path ends in a slash, which leaves an empty file name and gives a different message.
  EXPECT_EQ(record_receipt(folder.path(), "zezododa", folder.path() + "/", release).error().message,
            "Updatebestandsnaam ongeldig");
  // The name is acceptable, so it is the saving into a missing folder that has to be reported.
  EXPECT_EQ(record_receipt(folder.path() + "/ontbreekt", "zezododa",
                           folder.path() + "/ontbreekt/DIVADI_zezododa_1.0.0.zip", release)
                .error()
                .message,
            "Downloadbewijs kon niet worden opgeslagen");
}

// Entries that break a rule are dropped on reading, and vanish at the next
// write; an unknown schema or a broken file reads as empty.
TEST(Receipts, ReadsOnlyValidEntries) {
  testing::ScratchFolder folder("receipts");
  // Allowed on purpose: an upper-case hash, a version that is a number and an unknown member.
  const std::string good = std::string(R"({"name":"DIVADI_zezododa_1.0.0.exe","sha256":")") + std::string(64, 'A') +
                           R"(","size":5,"version":7,"extra":true})";
  const std::string bad[] = {
      R"({"name":"DIVADI_zezododa_1.0.0.exe\\x","sha256":")" + std::string(64, 'a') + R"(","size":5})",
      R"({"name":"DIVADI_zezododa_1.0.0.msi","sha256":")" + std::string(64, 'a') + R"(","size":5})",
      R"({"name":"DIVADI_zezododa_1.0.0\u0007.exe","sha256":")" + std::string(64, 'a') + R"(","size":5})",
      R"({"name":"DIVADI_mixlane_1.0.0.exe","sha256":")" + std::string(64, 'a') + R"(","size":5})",
      R"({"name":"DIVADI_zezododa_1.0.0.exe","sha256":")" + std::string(64, 'a') + R"(","size":0})",
      R"({"name":"DIVADI_zezododa_1.0.0.exe","sha256":")" + std::string(63, 'a') + R"(","size":5})",
      R"("tekst")",
  };
  std::string files = good;
  for (const auto& entry : bad) files += "," + entry;
  write_file(folder.file(receipts), R"({"schema":1,"files":[)" + files + "]}");
  const auto read = read_receipts(folder.path(), "zezododa");
  ASSERT_EQ(read.size(), 1u);
  // Entries come back whole, including members the reader has no rule for.
  EXPECT_EQ(read[0]["extra"], true);
  EXPECT_EQ(read[0]["version"], 7);

  // The texts with schema 2 and 1.0 carry the good entry, so an empty result there is due to the
  // schema alone.
  for (const std::string& text :
       std::vector<std::string>{R"({"schema":2,"files":[)" + good + "]}", std::string("{niet json"),
                                R"({"schema":1.0,"files":[)" + good + "]}", R"({"schema":1,"files":{}})"}) {
    write_file(folder.file(receipts), text);
    EXPECT_TRUE(read_receipts(folder.path(), "zezododa").empty()) << text;
  }
  // The file still holds the last text of the loop, where `files` is an object. Recording starts
  // from an empty list then, and replaces the file with one valid entry.
  ASSERT_TRUE(
      record_receipt(folder.path(), "zezododa", folder.file("DIVADI_zezododa_2.0.0.exe"), release_of("z", "2.0.0"))
          .ok());
  const auto rewritten = Value::parse(read_file(folder.file(receipts)));
  EXPECT_EQ(rewritten["schema"], 1);
  ASSERT_EQ(rewritten["files"].size(), 1u);
  EXPECT_EQ(rewritten["files"][0]["name"], "DIVADI_zezododa_2.0.0.exe");
}

// Old and unchanged: deleted with its receipt; changed since: kept with it;
// young, gone or not on record: left alone.
TEST(Receipts, PrunesOnlyOldUnchangedFilesOnRecord) {
  testing::ScratchFolder folder("receipts");
  // Ageing must come last, because writing a file sets its time of change to now.
  const auto put = [&](const std::string& name, const std::string& bytes, int days) {
    write_file(folder.file(name), bytes);
    ASSERT_TRUE(record_receipt(folder.path(), "zezododa", folder.file(name), release_of(bytes, "1.0.0")).ok());
    age_file(folder.file(name), days);
  };
  // 31 days is old enough to delete and the 29 days below is not, so the limit lies between them.
  put("DIVADI_zezododa_1.0.0.zip", "oud", 31);
  put("DIVADI_zezododa_1.1.0.zip", "veranderd", 31);
  // The new text has the same 9 bytes in length, so only the hash gives the change away. Without
  // ageing the file again it would be kept for being young, and the test would prove nothing.
  write_file(folder.file("DIVADI_zezododa_1.1.0.zip"), "VERANDERD");
  age_file(folder.file("DIVADI_zezododa_1.1.0.zip"), 31);
  put("DIVADI_zezododa_1.2.0.zip", "nieuw", 29);
  put("DIVADI_zezododa_1.3.0.zip", "weg", 31);
  std::filesystem::remove(folder.file("DIVADI_zezododa_1.3.0.zip"));
  // Very old but without a receipt: age alone must never cost a user a file.
  write_file(folder.file("DIVADI_zezododa_0.1.0.zip"), "van de gebruiker");
  age_file(folder.file("DIVADI_zezododa_0.1.0.zip"), 400);

  prune_downloads(folder.path());

  EXPECT_EQ(testing::names_in(folder.path()),
            (std::vector<std::string>{receipts, "DIVADI_zezododa_0.1.0.zip", "DIVADI_zezododa_1.1.0.zip",
                                      "DIVADI_zezododa_1.2.0.zip"}));
  // The receipt of 1.3.0 stays although its file is gone; the rest keep the order in which they
  // were recorded.
  std::vector<std::string> recorded;
  for (const Value& entry : read_receipts(folder.path(), "zezododa")) recorded.push_back(entry["name"]);
  EXPECT_EQ(recorded, (std::vector<std::string>{"DIVADI_zezododa_1.1.0.zip", "DIVADI_zezododa_1.2.0.zip",
                                                "DIVADI_zezododa_1.3.0.zip"}));
}

// Two downloads finishing together both stay on record.
TEST(Receipts, ConcurrentRecordsKeepEveryEntry) {
  testing::ScratchFolder folder("receipts");
  std::vector<std::thread> threads;
  // Each call reads the shared file, adds an entry and writes it back; if two calls overlapped,
  // one entry would be lost and the count would fall below 8. `i` is captured by value because the
  // loop changes it while the threads run.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      const std::string name = "DIVADI_zezododa_1.0." + std::to_string(i) + ".zip";
      EXPECT_TRUE(record_receipt(folder.path(), "zezododa", folder.file(name), release_of(name, "1.0.0")).ok());
    });
  // The threads use `folder` by reference, so they must end before it is destroyed.
  for (auto& t : threads) t.join();
  EXPECT_EQ(read_receipts(folder.path(), "zezododa").size(), 8u);
}

TEST(FileCheck, MatchesSizeAndHashIgnoringCase) {
  testing::ScratchFolder folder("file-check");
  write_file(folder.file("f"), "inhoud");
  Value release = release_of("inhoud", "1.0.0");
  EXPECT_TRUE(file_matches_release(folder.file("f"), release));
  std::string upper = release["sha256"];
  // toupper is undefined for negative values, hence the step through unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  release["sha256"] = upper;
  EXPECT_TRUE(file_matches_release(folder.file("f"), release));
  // The file has 6 bytes and the hash still fits, so a wrong size is enough to refuse.
  release["size"] = 7u;
  EXPECT_FALSE(file_matches_release(folder.file("f"), release));
  // A missing file is simply no match, not an error.
  EXPECT_FALSE(file_matches_release(folder.file("ontbreekt"), release_of("inhoud", "1.0.0")));
  // Also 6 bytes, so here the hash has to make the difference.
  write_file(folder.file("g"), "inhouD");
  EXPECT_FALSE(file_matches_release(folder.file("g"), release_of("inhoud", "1.0.0")));
}

}  // namespace
}  // namespace network::updates
