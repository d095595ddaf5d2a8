/*
 * Runs the update download against a scratch folder and a fake site, without network access.
 * `Site` plays both the manifest and the package server and counts requests; `Updates` ties it to
 * a cache and a download folder. The tests change the manifest, the file or the confirmed release
 * and then check the message, the files on disk and often the request count, which shows what was
 * fetched again.
 */
#include "app/app_updates/app_updates.hpp"

#include <gtest/gtest.h>

#include "core/crypto/sha256.hpp"
#include "network/tests/updates/fake_fetch.hpp"
#include "network/tests/updates/scratch_folder.hpp"
#include "network/updates/receipts.hpp"

namespace app::app_updates {
namespace {

using core::json::Value;
namespace testing = network::updates::testing;

// 17 bytes; `release_for` takes its size and hash from this text, so the site's default file
// passes verification.
const std::string bytes = "het nieuwe pakket";

// The ending has to suit the platform, since it becomes part of the URL from which the expected
// file name follows.
Value release_for(std::string_view platform, std::string_view ending) {
  return Value{
      {"app", "zezododa"},    {"platform", platform},
      {"version", "9.0.0"},   {"url", "https://divadi.nl/downloads/DIVADI_zezododa_9.0.0" + std::string(ending)},
      {"size", bytes.size()}, {"sha256", core::crypto::sha256_hex(bytes)}};
}

Value manifest_with(const Value& release) { return Value{{"schema", 1}, {"releases", Value::array({release})}}; }

// One manifest answer first, then the file for every later request.
struct Site {
  Value manifest = manifest_with(release_for("linux", ".zip"));
  std::string file = bytes;
  int requests = 0;

  // The closure keeps a pointer to this `Site`, so the object must stay where it is for as long as
  // the fetch is used.
  network::updates::Fetch fetch() {
    return [this](const network::updates::FetchRequest& request, const network::updates::PieceSink& sink) {
      ++requests;
      // The URL alone decides the answer: one ending in updates.json gets the manifest, any other
      // gets the file, whatever version it names.
      const std::string body = request.url.ends_with("updates.json") ? manifest.dump() : file;
      network::updates::Fetched answer{.outcome = network::updates::Fetched::Outcome::complete, .status = 200};
      // The whole body goes to the sink in one piece; a sink that returns false has ended the
      // transfer, and the answer must say so.
      if (!sink(200, body)) answer.outcome = network::updates::Fetched::Outcome::stopped;
      return answer;
    };
  }
};

// The order of the members matters: `downloads` is built from `home`, and `services` from `site`
// and `cache`. Its closures point into this object, so a copy would still use the original's site
// and folder.
struct Updates {
  testing::ScratchFolder home{"app-updates"};
  Site site;
  network::updates::CheckCache cache;
  std::optional<std::string> downloads = home.file("Downloads");
  UpdateServices services{{site.fetch(), [] { return std::chrono::steady_clock::now(); }, &cache},
                          [this] { return downloads; }};

  // Reads `downloads` without a check, so a test that has reset it must not call this.
  [[nodiscard]] std::string folder() const { return *downloads + "/DIVADI Updates/zezododa"; }
  // Goes to `run_update_download` directly, with the installed version and platform as arguments,
  // so one machine can test the rows of every platform used here.
  core::Result<Value> download(const Value& confirmed, std::string_view platform = "linux") {
    return run_update_download({"0.9.56", std::string(platform), confirmed, folder()}, services);
  }
  // Success gives "ok" instead of a message, so a comparison with an expected refusal also fails
  // when the download went through.
  std::string failure(const Value& confirmed) {
    const auto result = download(confirmed);
    return result.ok() ? "ok" : result.error().message;
  }
};

// The info answer is fixed: nothing is read, the status is always idle.
TEST(AppUpdates, InfoIsFixed) {
  EXPECT_EQ(update_info(),
            (Value{{"app", "zezododa"}, {"current", "0.9.56"}, {"platform", "linux"}, {"status", "idle"}}));
}

// Unconfirmed: refused before the folder is even asked for.
TEST(AppUpdates, RefusesAnUnconfirmedDownloadFirst) {
  Updates updates;
  // Without a download folder both refusals are possible, so the message shows which check comes
  // first: unconfirmed gives the confirmation text, confirmed gives the folder text.
  updates.downloads.reset();
  EXPECT_EQ(update_download(release_for("linux", ".zip"), false, updates.services).error().message,
            "Bevestig eerst de update-download");
  EXPECT_EQ(updates.site.requests, 0);
  EXPECT_EQ(update_download(release_for("linux", ".zip"), true, updates.services).error().message,
            "Downloadmap niet beschikbaar");
  EXPECT_EQ(open_download_folder(updates.services).error().message, "Downloadmap niet beschikbaar");
}

// The confirmed release must equal the fresh one exactly, number kinds too.
TEST(AppUpdates, DownloadsOnlyTheConfirmedRelease) {
  Updates updates;
  Value changed = release_for("linux", ".zip");
  // Turns 17 into 17.0. A plain comparison of JSON numbers calls these equal, so this case fails
  // unless the number kind is compared too.
  changed["size"] = static_cast<double>(bytes.size());
  Value extra = release_for("linux", ".zip");
  extra["notes"] = "x";
  Value fewer = release_for("linux", ".zip");
  fewer.erase("sha256");
  // Four ways to differ from the offered release: another number kind, a member too many, a member
  // too few and no object at all.
  for (const Value& confirmed : {changed, extra, fewer, Value(nullptr)})
    EXPECT_EQ(updates.failure(confirmed),
              "De update is gewijzigd sinds de bevestiging. Controleer opnieuw en bevestig de actuele download.")
        << confirmed.dump();
  // A refusal must come before the update folder is created.
  EXPECT_FALSE(std::filesystem::exists(updates.folder()));

  // The manifest now offers something for another app only, which counts as no update and not as a
  // changed one.
  updates.site.manifest = manifest_with(Value{{"app", "mixlane"}, {"platform", "linux"}});
  EXPECT_EQ(updates.failure(release_for("linux", ".zip")), "Er is geen nieuwere update beschikbaar");
  Value old = release_for("linux", ".zip");
  // The same version as the installed 0.9.56. Confirmed and offered release are equal here, so
  // only the version can cause the refusal.
  old["version"] = "0.9.56";
  updates.site.manifest = manifest_with(old);
  EXPECT_EQ(updates.failure(old), "Er is geen nieuwere update beschikbaar");
  EXPECT_FALSE(std::filesystem::exists(updates.folder()));
}

// A fresh download, then the same again: found verified, not fetched.
TEST(AppUpdates, FindsAVerifiedCopyAgain) {
  Updates updates;
  const Value release = release_for("linux", ".zip");
  const auto first = updates.download(release);
  ASSERT_TRUE(first.ok()) << first.error().message;
  const std::string final_path = updates.folder() + "/DIVADI_zezododa_9.0.0.zip";
  EXPECT_EQ((*first)["path"], final_path);
  EXPECT_EQ((*first)["alreadyDownloaded"], false);
  EXPECT_EQ((*first)["release"]["path"], final_path);
  // The receipts file lies beside the package; the Android case below expects none.
  EXPECT_EQ(testing::names_in(updates.folder()),
            (std::vector<std::string>{".divadi-update-receipts.json", "DIVADI_zezododa_9.0.0.zip"}));
  // One request for the manifest and one for the package.
  EXPECT_EQ(updates.site.requests, 2);

  const auto again = updates.download(release);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ((*again)["alreadyDownloaded"], true);
  EXPECT_EQ(updates.site.requests, 3);  // the manifest only
}

// Another file under the final name stays as it is; a failed download
// leaves no part file.
TEST(AppUpdates, NeverOverwritesAndLeavesNoPartFile) {
  Updates updates;
  std::filesystem::create_directories(updates.folder());
  testing::write_file(updates.folder() + "/DIVADI_zezododa_9.0.0.zip", "van de gebruiker");
  EXPECT_EQ(updates.failure(release_for("linux", ".zip")),
            "Er staat al een bestand met deze naam maar de controle klopt niet. Hernoem of verplaats het zelf; het is "
            "niet overschreven.");
  EXPECT_EQ(testing::read_file(updates.folder() + "/DIVADI_zezododa_9.0.0.zip"), "van de gebruiker");

  // Clears the name, so that the next attempt gets past the existing-file refusal and reaches the
  // download.
  std::filesystem::remove(updates.folder() + "/DIVADI_zezododa_9.0.0.zip");
  // Also 17 bytes, with only the last letter changed: the size still matches, so the hash has to
  // catch it.
  updates.site.file = "het nieuwe pakkeT";
  EXPECT_EQ(updates.failure(release_for("linux", ".zip")), "Bestandscontrole mislukt; update niet bewaard");
  // The folder itself remains, but neither a part file nor a receipt may be in it.
  EXPECT_TRUE(testing::names_in(updates.folder()).empty());
}

// The other platforms' rows through the platform argument: Windows names
// an installer, Android a package in a folder of its own without receipts.
TEST(AppUpdates, OtherPlatformsLandWhereTheirRowsSay) {
  Updates windows;
  windows.site.manifest = manifest_with(release_for("windows", ".exe"));
  ASSERT_TRUE(windows.download(release_for("windows", ".exe"), "windows").ok());
  EXPECT_TRUE(std::filesystem::exists(windows.folder() + "/DIVADI_zezododa_9.0.0.exe"));

  Updates android;
  Value apk = release_for("android", ".apk");
  // The same extended object serves as manifest entry and as confirmation, because the two must
  // match exactly.
  apk.update(Value{{"packageName", "nl.divadi.app"}, {"versionCode", 9}, {"minSdk", 24}, {"abis", {"arm64-v8a"}}});
  android.site.manifest = manifest_with(apk);
  const auto result = android.download(apk, "android");
  ASSERT_TRUE(result.ok()) << result.error().message;
  const std::string path = (*result)["path"];
  // The package gets a fixed name here instead of the one in the URL.
  EXPECT_TRUE(path.ends_with("/update.apk"));
  EXPECT_EQ(testing::names_in(android.folder()).size(), 1u);
  EXPECT_TRUE(network::updates::read_receipts(android.folder(), "zezododa").empty());
}

}  // namespace
}  // namespace app::app_updates
