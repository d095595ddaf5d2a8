/*
 * Runs download_release against scripted answers and a scratch folder, then inspects the files
 * left behind as well as the result. An answer passes through stages: its head is checked, its
 * pieces go to a part file, and the complete bytes are compared with the release before the final
 * name appears and a receipt is written. The tests stop it at each of these stages and check the
 * message together with what is on disk. Download supplies a request that succeeds when the script
 * delivers bytes, so a test changes just the part it is about.
 */
#include "network/updates/download.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/crypto/sha256.hpp"
#include "network/tests/updates/fake_fetch.hpp"
#include "network/tests/updates/scratch_folder.hpp"
#include "network/updates/file_check.hpp"
#include "network/updates/receipts.hpp"

namespace network::updates {
namespace {

using core::json::Value;
using namespace std::chrono_literals;

// Longer than 65,536 bytes, so that a test can split it at that point and still have a remainder.
const std::string bytes(100'000, 'u');

// The expected size and the hash both come from bytes, so they agree until a test changes one. The
// scratch folder is the first member and is therefore destroyed last, after the request that holds
// its paths.
struct Download {
  testing::ScratchFolder folder{"download"};
  testing::ScriptedFetch fetch;
  DownloadRequest request;

  explicit Download(std::string platform = "linux") {
    request = {.url = "https://divadi.nl/downloads/DIVADI_zezododa_1.0.0.zip",
               .expected_size = bytes.size(),
               .part_path = folder.file(".divadi-update-0.part"),
               .release = Value{{"app", "zezododa"},
                                {"version", "1.0.0"},
                                {"size", bytes.size()},
                                {"sha256", core::crypto::sha256_hex(bytes)}},
               .final_path = folder.file("DIVADI_zezododa_1.0.0.zip"),
               .platform = std::move(platform),
               .managed_folder = folder.path(),
               .app = "zezododa"};
  }
  core::Result<Value> run() { return download_release(request, fetch.fetch()); }
};

// Each refusal, and that none leaves a final file; the part file exists
// once the first piece of an answer whose head passed arrived.
TEST(Download, RefusesAnythingButTheAnnouncedBytes) {
  // Keeps the length and changes one byte, so the hash is the only thing that can give it away.
  std::string tampered = bytes;
  tampered[500] = 'v';
  using Outcome = Fetched::Outcome;
  struct Case {
    testing::Script script;
    std::string message;
    bool part_file;
  };
  // Where the wrong length is announced, the head is refused and no piece is written. The body of
  // 99,999 bytes matches its own announcement but not the expected 100,000. Without an
  // announcement the same body is found out at the final check, and 100,001 bytes as soon as the
  // extra one arrives. A 404 is refused even when its length is right. An empty body reaches the
  // final check without a part file, since no piece came to create one.
  const Case cases[] = {
      {{.outcome = Outcome::no_client}, "Updateverbinding kon niet starten", false},
      {{.outcome = Outcome::no_answer}, "Update downloaden mislukt. Probeer het later opnieuw.", false},
      {{.status = 302, .pieces = {"elders"}}, "Downloadserver tijdelijk niet beschikbaar", false},
      {{.status = 404}, "Downloadserver tijdelijk niet beschikbaar", false},
      {{.content_length = bytes.size() - 1, .pieces = {bytes.substr(1)}},
       "De ontvangen bestandsgrootte wijkt af; update niet bewaard",
       false},
      {{.content_length = bytes.size() + 1, .pieces = {bytes, "x"}},
       "De ontvangen bestandsgrootte wijkt af; update niet bewaard",
       false},
      {{.status = 404, .content_length = bytes.size(), .pieces = {bytes}},
       "Downloadserver tijdelijk niet beschikbaar",
       false},
      {{.pieces = {tampered}}, "Bestandscontrole mislukt; update niet bewaard", true},
      {{.pieces = {bytes.substr(1)}}, "Bestandscontrole mislukt; update niet bewaard", true},
      {{.pieces = {}}, "Bestandscontrole mislukt; update niet bewaard", false},
      {{.pieces = {bytes, "x"}}, "Download groter dan verwacht; update niet bewaard", true},
      {{.outcome = Outcome::broken, .pieces = {bytes.substr(0, 70'000)}}, "Download onderbroken", true},
  };
  for (const auto& c : cases) {
    Download download;
    download.fetch.script = c.script;
    const auto result = download.run();
    ASSERT_FALSE(result.ok()) << c.message;
    EXPECT_EQ(result.error().message, c.message);
    // A refusal after the first piece leaves the part file in place, so its presence shows how far
    // the download got.
    EXPECT_EQ(std::filesystem::exists(download.request.part_path), c.part_file) << c.message;
    EXPECT_FALSE(std::filesystem::exists(download.request.final_path)) << c.message;
  }
}

// The bytes that went over the size are never written.
TEST(Download, WritesNothingOfTheChunkThatCrossesTheSize) {
  Download download;
  // The second piece is 34,464 bytes plus one, which brings the total to 100,001. It is dropped
  // whole, not cut to fit, so the file stays at the first 65,536.
  download.fetch.script.pieces = {bytes.substr(0, 65'536), bytes.substr(65'536) + "x"};
  EXPECT_EQ(download.run().error().message, "Download groter dan verwacht; update niet bewaard");
  EXPECT_EQ(std::filesystem::file_size(download.request.part_path), 65'536u);
}

// A good download: named, not executable, on record, its reply complete.
TEST(Download, NamesTheVerifiedFileAndRecordsIt) {
  Download download;
  // Puts the hash in capitals, while sha256_hex gives the form used in the other tests: the
  // comparison has to ignore letter case.
  download.request.release["sha256"] = [] {
    std::string upper = core::crypto::sha256_hex(bytes);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
  }();
  download.fetch.script = {.content_length = bytes.size(), .pieces = {bytes.substr(0, 3), bytes.substr(3)}};
  const auto result = download.run();
  ASSERT_TRUE(result.ok()) << result.error().message;
  // The reply carries the release as it was requested, capitals in the hash included, with the
  // final path added.
  Value release = download.request.release;
  release["path"] = download.request.final_path;
  EXPECT_EQ(*result, (Value{{"alreadyDownloaded", false},
                            {"path", download.request.final_path},
                            {"release", release},
                            {"size", bytes.size()},
                            {"version", "1.0.0"}}));
  EXPECT_EQ(testing::read_file(download.request.final_path), bytes);
  EXPECT_FALSE(std::filesystem::exists(download.request.part_path));
  struct stat info {};
  ASSERT_EQ(::stat(download.request.final_path.c_str(), &info), 0);
  // The mask 0111 covers the execute bits of owner, group and others at once.
  EXPECT_EQ(info.st_mode & 0111, 0u);
  ASSERT_EQ(read_receipts(download.folder.path(), "zezododa").size(), 1u);
  ASSERT_EQ(download.fetch.requests.size(), 1u);
  EXPECT_EQ(download.fetch.requests[0].accept, "application/octet-stream");
  EXPECT_EQ(download.fetch.requests[0].timeout, 120s);
  EXPECT_EQ(download.fetch.requests[0].connect_timeout, 8s);
  EXPECT_FALSE(download.fetch.requests[0].direct_only);
}

// A receipt that cannot be written is reported, yet the verified file stays
// and is found again; Android keeps no receipts.
TEST(Download, KeepsTheVerifiedFileWhenTheReceiptFails) {
  Download download;
  // A directory under the receipt file's name makes writing that file fail. Unlike permission
  // bits, this also works when the tests run as root.
  std::filesystem::create_directory(download.folder.file(".divadi-update-receipts.json"));
  download.fetch.script.pieces = {bytes};
  EXPECT_EQ(download.run().error().message, "Downloadbewijs kon niet worden opgeslagen");
  EXPECT_TRUE(file_matches_release(download.request.final_path, download.request.release));

  // Only the platform and the final name differ from a linux request, so the absent receipt file
  // follows from the platform.
  Download android("android");
  android.request.final_path = android.folder.file("update.apk");
  android.fetch.script.pieces = {bytes};
  ASSERT_TRUE(android.run().ok());
  EXPECT_FALSE(std::filesystem::exists(android.folder.file(".divadi-update-receipts.json")));
}

// A part path that is already taken ends the download with an error, and the content found there
// stays as it was: neither emptied nor added to.
TEST(Download, NeverOpensAnExistingPartFile) {
  Download download;
  testing::write_file(download.request.part_path, "van iemand anders");
  download.fetch.script.pieces = {bytes};
  EXPECT_EQ(download.run().error().message, "Tijdelijk updatebestand kon niet worden gemaakt");
  EXPECT_EQ(testing::read_file(download.request.part_path), "van iemand anders");
}

}  // namespace
}  // namespace network::updates
