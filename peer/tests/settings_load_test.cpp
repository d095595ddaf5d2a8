#include "peer/config/settings_load.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace peer {
namespace {

namespace fs = std::filesystem;

// What the start makes of each state of peer.json; an unusable file is left
// untouched and never stops the start.
TEST(PeerSettingsLoad, FileStates) {
  const fs::path folder = fs::path(::testing::TempDir()) / "peer-settings-load";
  fs::remove_all(folder);
  fs::create_directories(folder);
  struct Case {
    const char* name;
    std::string content;  // "<dir>" makes a folder of that name, "<none>" nothing
    std::string notice;   // before the suffix; empty: no notice
  };
  const Case cases[] = {
      {"missing", "<none>", ""},
      {"empty object", "{}", ""},
      {"named", R"(["Bas",null])", ""},
      {"exactly 65,536 bytes", "{\"name\":\"\"}" + std::string(65'536 - 11, ' '), ""},
      {"65,537 bytes", "{\"name\":\"\"}" + std::string(65'537 - 11, ' '), "Netwerkinstellingen ongeldig of te groot"},
      {"a folder", "<dir>", "Netwerkinstellingen ongeldig of te groot"},
      {"unknown member", R"({"naam":"a"})", "Netwerkinstellingen beschadigd"},
      {"name twice", R"({"name":"a","name":"b"})", "Netwerkinstellingen beschadigd"},
      {"enabled without key", R"(["Bas",null,true])", "Koppel eerst met een bandcode"},
  };
  for (const auto& c : cases) {
    const fs::path path = folder / (std::string(c.name) + ".json");
    if (c.content == "<dir>") fs::create_directories(path);
    else if (c.content != "<none>") std::ofstream(path) << c.content;
    const auto loaded = load_settings(path.string());
    EXPECT_EQ(loaded.notice, c.notice.empty() ? "" : c.notice + std::string(damaged_suffix)) << c.name;
    EXPECT_EQ(loaded.damaged, !c.notice.empty()) << c.name;
    if (!c.notice.empty()) {
      EXPECT_EQ(loaded.settings, Config{}) << c.name;
    }
    if (c.content != "<none>" && c.content != "<dir>") {
      EXPECT_TRUE(fs::exists(path)) << c.name;
    }
  }
  const auto named = load_settings((folder / "named.json").string());
  EXPECT_EQ(named.settings.name, "Bas");
}

}  // namespace
}  // namespace peer
