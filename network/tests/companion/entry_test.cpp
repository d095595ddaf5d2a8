#include "network/companion/entry.hpp"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "network/tests/companion/environment.hpp"

namespace network::companion {
namespace {

std::string key_list(std::size_t count, const std::string& last = "7") {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += (i == 0 ? "" : ",") + (i + 1 == count ? last : std::to_string(i));
  return text + "]";
}

const std::string good_key = key_list(32);

// Exactly app, port and key, once each, in any order and with white space
// around tokens; anything else is invalid.
TEST(CompanionEntry, ParsesOnlyTheExactShape) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {R"({"app":"setlist","port":41000,"key":)" + good_key + "}", true},
      {" \t\r\n{ \"key\" : " + good_key + " , \"port\":0, \"app\":\"recorder\" }\n  ", true},
      {R"({"app":"mixlane","port":65535,"key":)" + good_key + "}", true},
      {R"({"app":"setlist","port":65536,"key":)" + good_key + "}", false},
      {R"({"app":"setlist","port":-1,"key":)" + good_key + "}", false},
      {R"({"app":"setlist","port":1.0,"key":)" + good_key + "}", false},
      {R"({"app":"setlist","port":"1","key":)" + good_key + "}", false},
      {R"({"app":"Setlist","port":1,"key":)" + good_key + "}", false},
      {R"({"app":"setlist","port":1,"key":)" + key_list(31) + "}", false},
      {R"({"app":"setlist","port":1,"key":)" + key_list(33) + "}", false},
      {R"({"app":"setlist","port":1,"key":)" + key_list(32, "256") + "}", false},
      {R"({"app":"setlist","port":1,"key":)" + key_list(32, "-1") + "}", false},
      {R"({"app":"setlist","port":1,"key":)" + key_list(32, "7.5") + "}", false},
      {R"({"app":"setlist","port":1,"key":)" + good_key + R"(,"version":1})", false},
      {R"({"app":"setlist","port":1,"port":2,"key":)" + good_key + "}", false},
      {R"({"app":"setlist","key":)" + good_key + "}", false},
      {R"({"app":"setlist","port":1,"key":)" + good_key + "}x", false},
      {R"([{"app":"setlist","port":1,"key":)" + good_key + "}]", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const auto entry = parse_entry(c.text);
    EXPECT_EQ(entry.ok(), c.valid) << c.text;
    if (!entry.ok()) {
      EXPECT_EQ(entry.error().message, "Lokale appkoppeling ongeldig");
    }
  }
}

// The writer's text is compact, in declared order, and reads back the same.
TEST(CompanionEntry, WritesTheCompactTextInDeclaredOrder) {
  CompanionEntry entry{CompanionApp::recorder, 17'000, {}};
  for (std::size_t i = 0; i < entry.key.size(); ++i) entry.key[i] = static_cast<std::uint8_t>(255 - i);
  const auto text = entry_text(entry);
  EXPECT_TRUE(text.starts_with(R"({"app":"recorder","port":17000,"key":[255,254,253,)")) << text;
  EXPECT_TRUE(text.ends_with(",225,224]}")) << text;
  const auto back = parse_entry(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->app, entry.app);
  EXPECT_EQ(back->port, entry.port);
  EXPECT_EQ(back->key, entry.key);
}

class CompanionEntryFile : public ::testing::Test {
 protected:
  void SetUp() override { environment.set("DIVADI_SHOW_DATA", folder.path()); }
  void write(const std::string& text) { std::ofstream(folder.file("companion.json"), std::ios::binary) << text; }

  test::ScratchFolder folder;
  test::ScopedEnvironment environment;
};

// The size limit is 2,048 bytes of file, padding included.
TEST_F(CompanionEntryFile, ReadsUpToTheSizeLimit) {
  const std::string text = R"({"app":"setlist","port":1,"key":)" + good_key + "}";
  write(text + std::string(entry_file_limit - text.size(), ' '));
  EXPECT_TRUE(read_entry(CompanionApp::setlist).ok());
  write(text + std::string(entry_file_limit + 1 - text.size(), ' '));
  const auto refused = read_entry(CompanionApp::setlist);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Lokale appkoppeling ongeldig");
}

// The reader does not check whose entry it found; a missing file names the
// app that was asked for.
TEST_F(CompanionEntryFile, ReportsWhatItFound) {
  write(R"({"app":"recorder","port":1,"key":)" + good_key + "}");
  const auto found = read_entry(CompanionApp::setlist);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->app, CompanionApp::recorder);

  environment.set("MIXLANE_NATIVE_DATA", folder.file("mixlane"));
  const auto missing = read_entry(CompanionApp::mixlane);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "Mixlane is nog niet actief");
}

// Each app's override wins, even empty; otherwise its folder is
// nl.divadi.<id> in the data root, and without a home there is none.
TEST(CompanionApps, DataFoldersFollowOneRule) {
  test::ScopedEnvironment environment;
  for (const auto* name : {"DIVADI_SHOW_DATA", "MIXLANE_NATIVE_DATA", "DIVADI_RECORDER_DATA"})
    environment.set(name, {});
  environment.set("XDG_DATA_HOME", "/x/data");
  environment.set("DIVADI_RECORDER_DATA", "");
  environment.set("DIVADI_SHOW_DATA", "/srv/band");
  EXPECT_EQ(app_data_dir(CompanionApp::setlist).value(), "/srv/band");
  EXPECT_EQ(app_data_dir(CompanionApp::mixlane).value(), "/x/data/nl.divadi.mixlane");
  EXPECT_EQ(app_data_dir(CompanionApp::recorder).value(), "");
  environment.set("XDG_DATA_HOME", {});
  environment.set("HOME", {});
  const auto none = app_data_dir(CompanionApp::mixlane);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message, "Lokale appopslag niet beschikbaar");
  EXPECT_EQ(app_data_dir(CompanionApp::setlist).value(), "/srv/band");
}

// Only "1" in the variable counts; the argument counts whatever it holds.
TEST(CompanionApps, BackgroundStart) {
  struct Case {
    std::optional<std::string> variable;
    std::vector<std::string> arguments;
    bool background;
  };
  const Case cases[] = {
      {"1", {}, true},
      {"0", {}, false},
      {"true", {}, false},
      {"01", {}, false},
      {"", {}, false},
      {std::nullopt, {"--divadi-background"}, true},
      {"0", {"x", "--divadi-background"}, true},
      {std::nullopt, {"--divadi-background=1"}, false},
      {std::nullopt, {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_background_start(c.variable, c.arguments), c.background);
}

}  // namespace
}  // namespace network::companion
