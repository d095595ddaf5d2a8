#include "platform/data_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

using platform::DataFolderSources;

// The override wins as it is; otherwise an absolute XDG_DATA_HOME, else
// HOME's ~/.local/share, each with the app's folder name.
TEST(DataFolder, ResolvesFromTheEnvironment) {
  struct Case {
    DataFolderSources sources;
    std::string expected;
  };
  const Case cases[] = {
      {{"/srv/band", "/x", "/home/a"}, "/srv/band"},
      {{"", "/x", "/home/a"}, ""},
      {{std::nullopt, "/x/data", "/home/a"}, "/x/data/nl.divadi.setlist"},
      {{std::nullopt, "/x/data/", "/home/a"}, "/x/data/nl.divadi.setlist"},
      {{std::nullopt, "relative/data", "/home/a"}, "/home/a/.local/share/nl.divadi.setlist"},
      {{std::nullopt, "", "/home/a"}, "/home/a/.local/share/nl.divadi.setlist"},
      {{std::nullopt, std::nullopt, "/home/a/"}, "/home/a/.local/share/nl.divadi.setlist"},
  };
  for (const auto& c : cases) {
    auto folder = platform::resolve_data_folder(c.sources);
    ASSERT_TRUE(folder.ok()) << c.expected;
    EXPECT_EQ(*folder, c.expected);
  }
}

// Without the override and without a home folder there is no data folder.
TEST(DataFolder, NoHomeMeansNoFolder) {
  for (const DataFolderSources& sources : {DataFolderSources{}, DataFolderSources{std::nullopt, "rel", ""}}) {
    auto folder = platform::resolve_data_folder(sources);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().message, "Lokale appopslag niet beschikbaar");
  }
}

// The folder and its missing parents are created private to the user; the
// empty path (the current folder) needs nothing.
TEST(DataFolder, CreatesMissingParentsPrivately) {
  const auto root = std::filesystem::temp_directory_path() / ("divadi-folder-" + std::to_string(::getpid()));
  const auto folder = root / "a" / "b";
  ASSERT_TRUE(platform::create_data_folder(folder.string()).ok());
  for (const auto& made : {root, root / "a", folder}) {
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700) << made;
  }
  EXPECT_TRUE(platform::create_data_folder("").ok());
  std::filesystem::remove_all(root);
}

// File paths join with exactly one slash; the empty folder is the current
// one.
TEST(DataFolder, FileInJoinsOnce) {
  EXPECT_EQ(platform::file_in("/d", "library.json"), "/d/library.json");
  EXPECT_EQ(platform::file_in("/d/", "library.json"), "/d/library.json");
  EXPECT_EQ(platform::file_in("", "library.json"), "library.json");
}

}  // namespace
