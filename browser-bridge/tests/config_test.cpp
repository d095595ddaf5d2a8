#include "browser-bridge/server/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "core/tests/failing_file_steps.hpp"
#include "core/text/uuid.hpp"

namespace browser_bridge::server {
namespace {

constexpr std::uint64_t now = 1'800'000'000;
constexpr const char* id = "0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13";

std::string stored_text() {
  return std::string(R"({"identity":{"id":")") + id +
         R"(","service":"setlist","key":"-----BEGIN PRIVATE KEY-----\r\nAA==\r\n-----END PRIVATE KEY-----\r\n",)"
         R"("bundle":{"protocol":"p","id":"i","hostname":"h","namespace":"n","service":"setlist","role":"library",)"
         R"("certificate":"c","intermediate":"m","root":"r","root_hash":"rh","expires_at":1900000000000,)"
         R"("profile_url":"u"}},"enabled":false,)"
         R"("issued":{"g1":{"browser":"b","name":"Telefoon \"Anna\"","member":null,"expires":1800000100}},)"
         R"("revoked":[{"id":"g0","issuer":"s","at":1799999000,"signature":"x","certificate":"c","intermediate":"m"}]})";
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

// The stored form reads and writes back byte for byte.
TEST(BridgeConfig, StoredFormRoundTrip) {
  auto config = config_from_text(stored_text());
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_FALSE(config->enabled);
  EXPECT_EQ(config->issued.at("g1").name, "Telefoon \"Anna\"");
  EXPECT_EQ(config->identity.bundle->expires_at, 1'900'000'000'000u);
  EXPECT_EQ(config_text(*config), stored_text());
}

// A missing file gets a new identity, saved at once as 0600.
TEST(BridgeConfig, NewIdentity) {
  const testing::ScratchFolder folder;
  const auto path = folder.path("data/browser-bridge.json");
  auto config = load_config(path, now);
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_TRUE(core::text::is_uuid_text(config->identity.id));
  EXPECT_EQ(config->identity.id.size(), 36u);
  EXPECT_EQ(config->identity.service, "setlist");
  EXPECT_TRUE(config->identity.key.starts_with("-----BEGIN PRIVATE KEY-----\r\n"));
  const auto text = testing::ScratchFolder::read(path);
  EXPECT_EQ(text, R"({"identity":{"id":")" + config->identity.id + R"(","service":"setlist","key":)" +
                      core::json::Value(config->identity.key).dump() +
                      R"(,"bundle":null},"enabled":true,"issued":{},"revoked":[]})");
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(*load_config(path, now), *config);
}

// Each stored text that is no configuration, and the members that may be left out.
TEST(BridgeConfig, ReaderTable) {
  const auto with = [](std::string from, std::string to) {
    auto t = stored_text();
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const auto damaged = std::string(messages::config_damaged);
  const auto identity = std::string(messages::config_identity_invalid);
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"unknown at top", with(R"("enabled")", R"("x":1,"enabled")"), damaged},
      {"unknown in identity", with(R"("service":"setlist","key")", R"("service":"setlist","x":1,"key")"), damaged},
      {"unknown in issued", with(R"("member":null)", R"("member":null,"x":1)"), damaged},
      {"unknown in revoked", with(R"("at":1799999000)", R"("at":1799999000,"x":1)"), damaged},
      {"unknown in bundle", with(R"("protocol":"p")", R"("protocol":"p","x":{"y":1})"), ""},
      {"bundle under another name", with(R"(,"bundle":{"protocol")", R"(,"old":{"protocol")"), damaged},
      {"issued without member", with(R"("member":null,)", ""), ""},
      {"negative expires", with("1800000100", "-1"), damaged},
      {"member twice", with(R"("enabled":false)", R"("enabled":false,"enabled":true)"), damaged},
      {"issued key twice", with(R"("issued":{)", R"("issued":{"g1":{"browser":"old","name":"","expires":1},)"), ""},
      {"service mix", with(R"("service":"setlist","key")", R"("service":"mix","key")"), identity},
      {"id no uuid", with(id, "bridge"), identity},
      {"empty", "", damaged},
      {"trailing value", stored_text() + "{}", damaged},
  };
  for (const auto& c : cases) {
    auto r = config_from_text(c.text);
    EXPECT_EQ(r ? "" : r.error().message, c.expected) << c.name;
  }
  auto without_bundle = stored_text();
  const auto from = without_bundle.find(R"(,"bundle")");
  without_bundle.erase(from, without_bundle.find("}}", from) + 1 - from);
  auto config = config_from_text(without_bundle);
  ASSERT_TRUE(config) << without_bundle;
  EXPECT_FALSE(config->identity.bundle);
  EXPECT_EQ(config_from_text(with(R"("issued":{)", R"("issued":{"g1":{"browser":"old","name":"","expires":1},)"))
                ->issued.at("g1")
                .browser,
            "b");
}

// Files that exist but are no configuration stay as they were, and no key is made.
TEST(BridgeConfig, BadFilesUntouched) {
  const testing::ScratchFolder folder;
  const auto path = folder.path("browser-bridge.json");
  const auto limit = std::size_t{2'097'152};
  struct Case {
    const char* name;
    std::string text;
    std::string_view expected;
  };
  const Case cases[] = {
      {"zero bytes", "", messages::config_damaged},
      {"damaged", "{\"identity\":", messages::config_damaged},
      {"unknown member", R"({"x":1})", messages::config_damaged},
      {"one byte too large", stored_text() + std::string(limit + 1 - stored_text().size(), ' '),
       messages::config_too_large},
  };
  for (const auto& c : cases) {
    testing::ScratchFolder::write(path, c.text);
    auto r = load_config(path, now);
    EXPECT_EQ(r ? "" : r.error().message, c.expected) << c.name;
    EXPECT_EQ(testing::ScratchFolder::read(path), c.text) << c.name;
    EXPECT_NE(::access(folder.path("browser-bridge.tmp").c_str(), F_OK), 0) << c.name;
  }
  testing::ScratchFolder::write(path, stored_text() + std::string(limit - stored_text().size(), ' '));
  EXPECT_TRUE(load_config(path, now).ok());
}

// A link that loops is not a missing file: no new identity replaces it.
TEST(BridgeConfig, SymlinkLoopMakesNoKey) {
  const testing::ScratchFolder folder;
  const auto path = folder.path("browser-bridge.json");
  ASSERT_EQ(::symlink(path.c_str(), path.c_str()), 0);
  EXPECT_EQ(load_config(path, now).error().message, messages::config_unreadable);
  struct stat info {};
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_NE(::access(folder.path("browser-bridge.tmp").c_str(), F_OK), 0);
}

// Saving: a failed step or an oversized configuration changes nothing, and
// ended grants and old revocations leave the copy.
TEST(BridgeConfig, Saving) {
  const testing::ScratchFolder folder;
  const auto path = folder.path("browser-bridge.json");
  testing::ScratchFolder::write(path, stored_text());
  auto copy = *config_from_text(stored_text());
  copy.enabled = true;
  for (const auto step : core::testing::every_file_step) {
    if (step == core::testing::FileStep::open_folder || step == core::testing::FileStep::flush_folder) continue;
    const core::testing::FailingFileSteps steps(step, EIO);
    auto attempt = copy;
    EXPECT_EQ(save_config(path, attempt, now, steps).error().message, messages::config_not_saved)
        << core::testing::file_step_name(step);
    EXPECT_EQ(testing::ScratchFolder::read(path), stored_text()) << core::testing::file_step_name(step);
  }
  auto huge = copy;
  huge.issued["big"] = Issued{"b", std::string(2'097'152, 'x'), std::nullopt, now + 10};
  EXPECT_EQ(save_config(path, huge, now).error().message, messages::config_full);
  EXPECT_EQ(testing::ScratchFolder::read(path), stored_text());
  auto pruned = copy;
  pruned.issued["ended"] = Issued{"b", "", std::nullopt, now};
  pruned.revoked.push_back({"g2", "s", now - 15'552'300, "x", "c", "m"});
  pruned.revoked.push_back({"g3", "s", now - 15'552'301, "x", "c", "m"});
  ASSERT_TRUE(save_config(path, pruned, now));
  EXPECT_EQ(pruned.issued.size(), 1u);
  EXPECT_TRUE(pruned.issued.contains("g1"));
  ASSERT_EQ(pruned.revoked.size(), 2u);
  EXPECT_EQ(pruned.revoked[1].id, "g2");
  EXPECT_EQ(*config_from_text(testing::ScratchFolder::read(path)), pruned);
  EXPECT_EQ(live_grant_count(pruned, now + 99), 1u);
  EXPECT_EQ(live_grant_count(pruned, now + 100), 0u);
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(save_config("browser-bridge.json", copy, now).error().message, messages::storage_missing);
  EXPECT_EQ(save_config("/", copy, now).error().message, messages::storage_missing);
}

}  // namespace
}  // namespace browser_bridge::server
