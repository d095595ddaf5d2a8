/*
 * Drives the online actions through `handle_action` and checks their messages, the record they
 * leave and the file they write. Each test has its own temporary folder and link, so state carries
 * over only within a test. A last test calls the shared-state functions directly and follows the
 * wake count and the generation through requests and a hold. Tests set record fields by hand where
 * a running worker would otherwise change them.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "cloud/actions.hpp"
#include "cloud/tests/cloud_fixture.hpp"

namespace cloud {
namespace {

using core::json::Value;
using test::device_code;
using test::token;

class CloudActions : public ::testing::Test {
 protected:
  core::testing::TemporaryFolder folder{"cloud-actions"};
  test::Link link{folder.path().string()};

  // Success gives the empty text, so one comparison covers both accepted and refused calls.
  std::string message(std::string_view path, const Value& body) {
    auto answer = handle_action(link.shared, path, body);
    return answer.ok() ? "" : answer.error().message;
  }
  // Copies the record; the temporary access releases the lock at the end of the statement, so
  // later calls can take it.
  Record record() { return *link.shared.state.lock(); }
};

TEST_F(CloudActions, DeviceCodeTable) {
  const std::string full = "Plak de volledige online apparaatcode";
  // White space around the whole code is dropped, including the Unicode spaces U+00A0, U+2003 and
  // U+3000. Inside the code it counts: a space before the origin or before the token is refused,
  // each with its own message. The last row puts a stray byte 14 characters in.
  struct Case {
    std::string code;
    std::string expected;
  } cases[] = {
      {device_code, ""},
      {" \n\t" + device_code + "\r\n ", ""},
      {"\u00a0\u2003" + device_code + "\u3000", ""},
      {"divadi-cloud-1| https://divadi.nl|" + token, "Gebruik een apparaatcode van https://divadi.nl/bandagenda/app"},
      {"divadi-cloud-1|https://divadi.nl| " + token, "Plak de volledige apparaatcode van divadi.nl"},
      {device_code + "|extra", full},
      {"divadi-cloud-2|https://divadi.nl|" + token, full},
      {"https://divadi.nl|" + token, full},
      {"", full},
      // Broken UTF-8 is no white space, wherever it stands.
      {" \xC9", full},
      {"\xE9" + device_code, full},
      {device_code.substr(0, 14) + "\xCD" + device_code.substr(14), full},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message("cloud/connect", Value{{"code", c.code}}), c.expected) << c.code;
    // An accepted code leaves a link behind, which would make the next row's connect fail as
    // already linked.
    if (c.expected.empty()) {
      ASSERT_EQ(message("cloud/forget", Value::object()), "");
    }
  }
}

// An extra member, a number and a bare text are refused, while an array holding just the code is
// accepted as a body.
TEST_F(CloudActions, ConnectBodiesAndLinkedRefusal) {
  EXPECT_EQ(message("cloud/connect", Value{{"code", device_code}, {"x", 1}}), "Controleer de apparaatcode");
  EXPECT_EQ(message("cloud/connect", Value{{"code", 7}}), "Controleer de apparaatcode");
  EXPECT_EQ(message("cloud/connect", Value("text")), "Controleer de apparaatcode");
  EXPECT_EQ(message("cloud/connect", Value::array({device_code})), "");
  const auto linked = record();
  EXPECT_TRUE(linked.enabled);
  EXPECT_EQ(linked.token, token);
  // Only the one successful connect raised the generation from 0; the three refused bodies did not
  // touch it.
  EXPECT_EQ(linked.generation, 1u);
  EXPECT_EQ(message("cloud/connect", Value{{"code", device_code}}),
            "Ontkoppel eerst om een andere apparaatcode te gebruiken");
  // Switching off keeps the link itself, so another connect is still refused until the link is
  // forgotten.
  EXPECT_EQ(message("cloud/settings", Value{{"enabled", false}}), "");
  EXPECT_EQ(message("cloud/connect", Value{{"code", device_code}}),
            "Ontkoppel eerst om een andere apparaatcode te gebruiken");
}

TEST_F(CloudActions, SettingsAndRefresh) {
  EXPECT_EQ(message("cloud/settings", Value{{"enabled", "yes"}}), "Controleer de online instelling");
  EXPECT_EQ(message("cloud/settings", Value{{"enabled", true}}),
            "Gebruik een apparaatcode van https://divadi.nl/bandagenda/app");
  EXPECT_EQ(message("cloud/refresh", Value::object()), "Zet eerst de online bibliotheek aan");
  EXPECT_EQ(message("cloud/settings", Value{{"enabled", false}}), "");
  // Switching off without a link still writes the file, with null for the origin and the token.
  EXPECT_EQ(test::file_text(link.shared.settings_path), R"({"enabled":false,"origin":null,"token":null})");
  EXPECT_EQ(message("cloud/other", Value::object()), "Onbekende online actie");
  ASSERT_EQ(message("cloud/connect", Value{{"code", device_code}}), "");
  {
    // Connecting already asked for a round, so the flag is cleared and an unusable entry planted
    // to make the effect of the refresh visible.
    auto locked = link.shared.state.lock();
    locked->requested = false;
    locked->unusable["d"] = "h";
  }
  const auto wakes = link.shared.wake.load();
  auto status_after = handle_action(link.shared, "cloud/refresh", Value::object());
  ASSERT_TRUE(status_after);
  // Busy follows from the new request together with the enabled link, although no round is
  // running.
  EXPECT_EQ((*status_after)["busy"], true);
  EXPECT_TRUE(record().unusable.empty());
  EXPECT_EQ(link.shared.wake.load(), wakes + 1);
}

TEST_F(CloudActions, StatusHasElevenMembersAndNoSecret) {
  ASSERT_EQ(message("cloud/connect", Value{{"code", device_code}}), "");
  auto status = handle_action(link.shared, "cloud/status", Value::object());
  ASSERT_TRUE(status);
  std::vector<std::string> keys;
  for (const auto& [key, value] : status->items()) keys.push_back(key);
  // The keys come out in alphabetical order, so a new status member has to be added at its sorted
  // place.
  EXPECT_EQ(keys, (std::vector<std::string>{"bridge_mode", "busy", "configured", "digest", "enabled", "error",
                                            "gateway", "generation", "last_success", "name", "warning"}));
  // Searching for the part after the first 14 characters also catches a token written out without
  // its beginning.
  EXPECT_EQ(status->dump().find(token.substr(14)), std::string::npos);
  EXPECT_EQ(status->dump().find("divadi.nl"), std::string::npos);
  EXPECT_EQ((*status)["configured"], true);
  EXPECT_EQ((*status)["last_success"], Value());
  // A SHA-256 digest is 32 bytes, hence 64 hexadecimal digits.
  EXPECT_EQ((*status)["digest"].get<std::string>().size(), 64u);
}

// Expects `busy || (requested && enabled)`: a request alone does not show while the link is off,
// but a running round does.
TEST_F(CloudActions, BusyMapping) {
  struct Case {
    bool busy, requested, enabled, expected;
  } cases[] = {
      {false, false, false, false}, {false, true, false, false}, {false, true, true, true},
      {true, false, false, true},   {true, false, true, true},   {false, false, true, false},
  };
  for (const auto& c : cases) {
    {
      // The block ends the access before `status` needs the record itself.
      auto locked = link.shared.state.lock();
      locked->busy = c.busy;
      locked->requested = c.requested;
      locked->enabled = c.enabled;
      locked->last_success = 17;
    }
    auto document = status(link.shared);
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["busy"], c.expected) << c.busy << c.requested << c.enabled;
    EXPECT_EQ((*document)["enabled"], c.enabled);
    EXPECT_EQ((*document)["last_success"], 17);
  }
}

TEST_F(CloudActions, ForgetMovesADamagedFileAside) {
  std::ofstream(link.shared.settings_path) << "{broken";
  // Set by hand, as the start read that would notice the broken file does not run here.
  link.shared.state.lock()->settings_damaged = true;
  EXPECT_EQ(message("cloud/forget", Value::object()), "");
  // Each matching name adds 1, so the check fails both when the damaged file was lost and when it
  // was kept twice.
  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    kept += entry.path().filename().string().starts_with("cloud.beschadigd-");
  EXPECT_EQ(kept, 1);
  EXPECT_FALSE(record().settings_damaged);
}

// The status carries the library's digest, so it cannot be answered from the record alone.
TEST_F(CloudActions, PoisonedLibraryAsksForARestart) {
  link.library->poisoned = true;
  EXPECT_EQ(message("cloud/status", Value::object()), "Herstart de bandapp");
}

TEST(CloudSharedState, TokenRequestAndHold) {
  core::testing::TemporaryFolder folder{"cloud-shared"};
  test::Link link{folder.path().string()};
  // The link starts switched off, so this request is dropped and the wake count stays 0.
  request_sync(link.shared);
  EXPECT_EQ(link.shared.wake.load(), 0u);
  // The flag starts as true; clearing it shows that a dropped request leaves it alone.
  link.shared.state.lock()->requested = false;
  request_sync(link.shared);
  EXPECT_FALSE(link.shared.state.lock()->requested);
  {
    auto locked = link.shared.state.lock();
    locked->origin = "https://divadi.nl";
    locked->token = token;
  }
  // Origin and token are both in place, so only the switch withholds the token.
  EXPECT_EQ(access_token(link.shared), std::nullopt);
  link.shared.state.lock()->enabled = true;
  EXPECT_EQ(access_token(link.shared), token);
  request_sync(link.shared);
  EXPECT_EQ(link.shared.wake.load(), 1u);
  // Neither the direct edits nor `request_sync` raise the generation, so it is still 0. The access
  // ends with the statement, which lets `set_hold` take the lock.
  EXPECT_TRUE(lock_if_unchanged(link.shared, 0));
  set_hold(link.shared, true);
  // The hold raised the generation to 1, so the number matches and the hold alone causes the
  // refusal.
  auto held = lock_if_unchanged(link.shared, 1);
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error().message, "Online koppeling is gewijzigd");
  link.shared.state.lock()->requested = false;
  set_hold(link.shared, false);
  EXPECT_TRUE(link.shared.state.lock()->requested);
  // Releasing raised the generation to 2: the number from during the hold is refused and the new
  // one accepted.
  EXPECT_FALSE(lock_if_unchanged(link.shared, 1));
  EXPECT_TRUE(lock_if_unchanged(link.shared, 2));
}

}  // namespace
}  // namespace cloud
