/*
 * Checks how the text of a user-dirs file becomes a download folder. Each case hands over the
 * whole text with /home/ann as the home, so the expected paths don't depend on who runs the test.
 */
#include "platform/downloads_folder.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The forms the desktop writes, and what it means by the others.
TEST(DownloadsFolder, ReadsTheDesktopsUserDirs) {
  struct Case {
    std::string text;
    std::optional<std::string> folder;
  };
  // Set twice, the last line wins: $HOME/a then $HOME/b gives /home/ann/b. The bare home, a
  // relative path and a value lacking either quote give no folder.
  const Case cases[] = {
      {"# door xdg-user-dirs\nXDG_DESKTOP_DIR=\"$HOME/Bureaublad\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n",
       "/home/ann/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"/data/binnen\"", "/data/binnen"},
      {"  XDG_DOWNLOAD_DIR=\"$HOME/Mijn \\\"spul\\\"\"\n", "/home/ann/Mijn \"spul\""},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "/home/ann/b"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"relatief\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=$HOME/Downloads\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/open\n", std::nullopt},
      {"#XDG_DOWNLOAD_DIR=\"/x\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(download_dir_of_user_dirs(c.text, "/home/ann"), c.folder) << c.text;
}

}  // namespace
}  // namespace platform
