/*
 * Prunes Android download folders inside a scratch folder on disk and compares what is left with
 * what should be. download_folder builds each folder with a package in it and a chosen age, and
 * that age decides which ones are due for removal. A separate test pins the file, folder and part
 * file names that the platforms get.
 */
#include "network/updates/android_folders.hpp"

#include <gtest/gtest.h>

#include "network/tests/updates/scratch_folder.hpp"
#include "network/updates/file_names.hpp"

namespace network::updates {
namespace {

using testing::age_file;
using testing::write_file;

// Returns the bare folder name, which the tests join to the scratch path again. The ageing comes
// last because creating a file in a directory renews that directory's modification time.
std::string download_folder(const testing::ScratchFolder& folder, int days, const std::string& extra = {}) {
  const std::string path = update_folder(folder.path(), "android");
  std::filesystem::create_directories(path);
  write_file(path + "/update.apk", "apk");
  if (!extra.empty()) write_file(path + "/" + extra, "x");
  age_file(path, days);
  return std::filesystem::path(path).filename();
}

// The new folder and the two newest earlier ones stay; folders that hold
// more than the package, or are no download folders, are never touched.
TEST(AndroidFolders, KeepsTheNewestTwoEarlierDownloads) {
  testing::ScratchFolder folder("android");
  const std::string newest = download_folder(folder, 0);
  const std::string a = download_folder(folder, 1);
  const std::string b = download_folder(folder, 2);
  const std::string c = download_folder(folder, 3);
  const std::string d = download_folder(folder, 4);
  // At nine days this is the oldest download here, so its age would have it removed; the extra
  // file is what keeps it.
  const std::string crowded = download_folder(folder, 9, "notities.txt");
  std::filesystem::create_directories(folder.file("update-geen-uuid"));
  write_file(folder.file("update-geen-uuid/update.apk"), "x");
  // A plain file under a name shaped like a download folder's, to show that the name alone is not
  // enough to be removed.
  write_file(folder.file("update-3f2b8c1e-aaaa-4bbb-8ccc-123456789012"), "een bestand");
  age_file(folder.file("update-geen-uuid"), 30);

  prune_android_updates(folder.path(), folder.file(newest + "/update.apk"));

  // The folders of three and four days, c and d, are absent: a and b already fill the two places
  // for earlier downloads.
  auto expected = std::vector<std::string>{
      newest, a, b, crowded, "update-geen-uuid", "update-3f2b8c1e-aaaa-4bbb-8ccc-123456789012"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(testing::names_in(folder.path()), expected);
  (void)c;
  (void)d;
}

// A package that cannot be deleted keeps its folder; the walk goes on.
TEST(AndroidFolders, GoesOnPastAFolderThatCannotBeEmptied) {
  // Root is not held back by a directory's permission bits, so the mode set below would not stop
  // the deletion.
  if (::geteuid() == 0) GTEST_SKIP() << "root deletes anything";
  testing::ScratchFolder folder("android");
  const std::string newest = download_folder(folder, 0);
  download_folder(folder, 1);
  download_folder(folder, 2);
  const std::string stuck = download_folder(folder, 3);
  const std::string old = download_folder(folder, 4);
  ::chmod(folder.file(stuck).c_str(), 0500);
  // Mode 0500 takes away the write permission that deleting an entry from a directory needs. The
  // folders of one and two days fill the kept places, so both stuck and old are due, and only old
  // can go.
  prune_android_updates(folder.path(), folder.file(newest + "/update.apk"));
  ::chmod(folder.file(stuck).c_str(), 0700);
  EXPECT_TRUE(std::filesystem::exists(folder.file(stuck + "/update.apk")));
  EXPECT_FALSE(std::filesystem::exists(folder.file(old)));
}

TEST(FileNames, NamesEachPlatformsFile) {
  EXPECT_EQ(*update_file_name("1.2.3", "windows"), "DIVADI_zezododa_1.2.3.exe");
  EXPECT_EQ(*update_file_name("1.2.3", "linux"), "DIVADI_zezododa_1.2.3.zip");
  EXPECT_EQ(*update_file_name("1.2.3", "mac"), "DIVADI_zezododa_1.2.3.zip");
  EXPECT_EQ(*update_file_name("1.2.3", "android"), "update.apk");
  EXPECT_EQ(update_file_name("1.2.3", "beos").error().message, "Geen download voor dit apparaat");
  EXPECT_EQ(update_file_name("1.2", "linux").error().message, "App-update niet herkend");
  // Linux uses the given folder itself, while Android gets a separate folder with a recognisable
  // name.
  EXPECT_EQ(update_folder("/m", "linux"), "/m");
  EXPECT_TRUE(is_android_folder_name(std::filesystem::path(update_folder("/m", "android")).filename()));
  const std::string part = new_part_file_name();
  // The prefix takes 15 characters and the ending 5, which leaves 36 between them: 56 in all.
  EXPECT_TRUE(part.starts_with(".divadi-update-") && part.ends_with(".part") && part.size() == 15 + 36 + 5) << part;
}

}  // namespace
}  // namespace network::updates
