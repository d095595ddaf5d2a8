/*
 * Pins the rules for the online settings: which configurations and band links pass, and what
 * reading and replacing `cloud.json` leave on disk. The first tests hand tables of values straight
 * to the checks. The later ones share a fixture with a temporary folder, where the settings file,
 * its key and its temporary file lie side by side. They go through `replace_settings_file` and
 * `read_start_settings`, then compare bytes, file modes and names. The Dutch messages are compared
 * whole, so a changed wording fails here too.
 */
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "cloud/config.hpp"
#include "cloud/settings_file.hpp"
#include "cloud/shared_state.hpp"
#include "cloud/tests/cloud_fixture.hpp"
#include "cloud/token_seal.hpp"

namespace cloud {
namespace {

using test::token;
namespace fs = std::filesystem;

const std::string paste_full = "Plak de volledige apparaatcode van divadi.nl";
const std::string use_code = "Gebruik een apparaatcode van https://divadi.nl/bandagenda/app";

// Success becomes the empty text, so one `expected` column in a table can hold both outcomes.
std::string message_of(const core::Result<void>& result) { return result.ok() ? "" : result.error().message; }

// The rule also binds a link that is off: origin and token must be both absent or both present.
// The origin must match exactly, so a trailing slash or plain http fails. Token faults have their
// own message: 77 characters, a capital among the 64 after the prefix, and another version in the
// prefix.
TEST(CloudConfig, ValidityRule) {
  const std::string origin = "https://divadi.nl";
  struct Case {
    Config config;
    std::string expected;
  } cases[] = {
      {{false, std::nullopt, std::nullopt}, ""},
      {{true, std::nullopt, std::nullopt}, use_code},
      {{true, origin, token}, ""},
      {{false, origin, token}, ""},
      {{true, origin + "/", token}, use_code},
      {{true, "http://divadi.nl", token}, use_code},
      {{true, std::nullopt, token}, use_code},
      {{false, origin, std::nullopt}, use_code},
      {{true, origin, token.substr(0, 77)}, paste_full},
      {{true, origin, "divadi_token1_" + std::string(63, 'a') + "A"}, paste_full},
      {{true, origin, "divadi_token2_" + std::string(64, 'a')}, paste_full},
  };
  for (const auto& c : cases)
    EXPECT_EQ(message_of(validate_config(c.config)), c.expected) << settings_text(c.config, c.config.token);
}

// A code is its prefix plus 64 digits, not all zero: 63 zeros and a 1 pass, 64 zeros fail, and
// `code + "1"` fails with 65. A capital F is refused in the code, while the leader may use
// capitals, braces, the urn form or no hyphens.
TEST(CloudConfig, BandLinkRule) {
  const std::string code = "divadi-peer-1:" + std::string(63, '0') + "1";
  const std::string leader = "5e7a11c0-0000-4000-8000-000000000001";
  struct Case {
    Pairing link;
    bool valid;
  } cases[] = {
      {{code, leader}, true},
      {{code, "5E7A11C0-0000-4000-8000-00000000000A"}, true},
      {{code, "{5e7a11c0-0000-4000-8000-000000000001}"}, true},
      {{code, "urn:uuid:5e7a11c0-0000-4000-8000-000000000001"}, true},
      {{code, "5e7a11c0000040008000000000000001"}, true},
      {{"divadi-peer-1:" + std::string(64, '0'), leader}, false},
      {{"divadi-peer-1:" + std::string(63, '0') + "F", leader}, false},
      {{code + "1", leader}, false},
      {{"divadi-peer-2:" + std::string(63, '0') + "1", leader}, false},
      {{"divadi", leader}, false},
      {{code, "not-a-uuid"}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(message_of(validate_band_link(c.link)), c.valid ? "" : "Online bandkoppeling is ongeldig")
        << c.link.code << " " << c.link.leader;
}

// Only the shape is checked here, which is why texts as short as "c" and "l" pass;
// `validate_band_link` judges the content. The array form is positional, code first and leader
// second, and writing gives the object form.
TEST(CloudConfig, PairingRecordAdmitsOnlyItsTwoMembers) {
  EXPECT_TRUE(pairing_from_value(core::json::Value{{"code", "c"}, {"leader", "l"}}));
  EXPECT_TRUE(pairing_from_value(core::json::Value::array({"c", "l"})));
  EXPECT_FALSE(pairing_from_value(core::json::Value{{"code", "c"}, {"leader", "l"}, {"x", 1}}));
  EXPECT_FALSE(pairing_from_value(core::json::Value{{"code", "c"}}));
  EXPECT_EQ(pairing_text({"c", "l"}), R"({"code":"c","leader":"l"})");
}

class CloudSettingsFile : public ::testing::Test {
 protected:
  core::testing::TemporaryFolder folder{"cloud-settings"};
  std::string path = (folder.path() / "cloud.json").string();
  // The stream is a temporary, so it is flushed and closed when the statement ends and the next
  // read sees the whole text. Each call replaces the earlier content.
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
};

TEST_F(CloudSettingsFile, StoredTokenIsSealedAndOpensAgain) {
  const Config linked{true, "https://divadi.nl", token};
  ASSERT_TRUE(replace_settings_file(path, linked, false));
  const std::string text = test::file_text(path);
  EXPECT_EQ(text.find(token), std::string::npos);
  // The first 14 characters are the fixed prefix, so this looks for the secret part alone, in case
  // it were stored without the prefix.
  EXPECT_EQ(text.find(token.substr(14)), std::string::npos);
  EXPECT_TRUE(text.starts_with(R"({"enabled":true,"origin":"https://divadi.nl","token":")")) << text;
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that `st_mode` also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((folder.path() / "cloud-token.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  const auto read = read_start_settings(path);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.config, linked);
  // The new text is first written under this temporary name, which must be gone once the
  // replacement has succeeded.
  EXPECT_FALSE(fs::exists(folder.path() / "cloud.tmp"));
}

TEST_F(CloudSettingsFile, UnlinkedStateHasItsExactBytes) {
  ASSERT_TRUE(replace_settings_file(path, Config{}, false));
  EXPECT_EQ(test::file_text(path), R"({"enabled":false,"origin":null,"token":null})");
}

TEST_F(CloudSettingsFile, PlainTokenIsReadAndSealedAtTheNextWrite) {
  write(R"({"enabled":true,"origin":"https://divadi.nl","token":")" + token + R"("})");
  const auto read = read_start_settings(path);
  ASSERT_EQ(read.error, "");
  // `open_token` takes a text in device-token form as it is, so reading needs no key file; the key
  // first appears with the write below.
  EXPECT_EQ(read.config.token, token);
  ASSERT_TRUE(replace_settings_file(path, read.config, false));
  EXPECT_EQ(test::file_text(path).find(token), std::string::npos);
}

TEST_F(CloudSettingsFile, SealedTokenWithoutItsKeyIsDamaged) {
  ASSERT_TRUE(replace_settings_file(path, Config{true, "https://divadi.nl", token}, false));
  // Reading never makes a key, so the sealed text cannot be opened and the caller gets a default
  // configuration, with the link off, instead of a half-filled one.
  fs::remove(folder.path() / "cloud-token.key");
  const auto read = read_start_settings(path);
  EXPECT_EQ(read.error,
            "Online instellingen beschadigd; lokale bibliotheek blijft beschikbaar. Koppel opnieuw om "
            "te herstellen.");
  EXPECT_TRUE(read.damaged);
  EXPECT_EQ(read.config, Config{});
}

// Padding with spaces keeps the JSON valid, so the two padded cases test only the size limit: 2048
// bytes pass and 2049 fail. Unknown members, duplicate members and trailing text count as damage.
// Text that parses but breaks the validity rule gives that rule's message, and is marked damaged
// as well.
TEST_F(CloudSettingsFile, StartReadTable) {
  const std::string suffix = "; lokale bibliotheek blijft beschikbaar. Koppel opnieuw om te herstellen.";
  const std::string unlinked = R"({"enabled":false,"origin":null,"token":null})";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {unlinked, ""},
      {unlinked + std::string(2048 - unlinked.size(), ' '), ""},
      {unlinked + std::string(2049 - unlinked.size(), ' '), "Online instellingen zijn ongeldig of te groot"},
      {R"({"enabled":false,"origin":null,"token":null,"x":1})", "Online instellingen beschadigd"},
      {R"({"enabled":false,"enabled":false,"origin":null,"token":null})", "Online instellingen beschadigd"},
      {R"({"enabled":false,"origin":null,"token":null} x)", "Online instellingen beschadigd"},
      {R"({"enabled":true,"origin":null,"token":null})", use_code},
      {R"({"enabled":true,"origin":"https://other.nl","token":")" + token + R"("})", use_code},
      {R"({"enabled":true,"origin":"https://divadi.nl","token":"garbage"})", "Online instellingen beschadigd"},
  };
  for (const auto& c : cases) {
    write(c.text);
    const auto read = read_start_settings(path);
    EXPECT_EQ(read.error, c.error.empty() ? "" : c.error + suffix) << c.text;
    EXPECT_EQ(read.damaged, !c.error.empty());
  }
}

TEST_F(CloudSettingsFile, FolderOrLinkInPlaceOfTheFile) {
  const std::string message =
      "Online instellingen zijn ongeldig of te groot; lokale bibliotheek blijft beschikbaar. "
      "Koppel opnieuw om te herstellen.";
  fs::create_directory(path);
  EXPECT_EQ(read_start_settings(path).error, message);
  fs::remove(path);
  write("x");
  fs::rename(path, folder.path() / "target.json");
  write(R"({"enabled":false,"origin":null,"token":null})");
  fs::rename(path, folder.path() / "good.json");
  // The target holds valid settings, so the refusal can only come from the link itself. A missing
  // file, checked last, is the normal state before linking and gives no error.
  fs::create_symlink(folder.path() / "good.json", path);
  EXPECT_EQ(read_start_settings(path).error, message);
  EXPECT_EQ(read_start_settings((folder.path() / "absent.json").string()).error, "");
}

TEST_F(CloudSettingsFile, DamagedFileIsMovedAsideBeforeTheFirstWrite) {
  write("{broken");
  ASSERT_TRUE(replace_settings_file(path, Config{}, true));
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("cloud.beschadigd-") && name.ends_with(".json")) {
      ++kept;
      // The name is 17 characters of prefix, 36 that tell copies apart and 5 for ".json", 58 in
      // all.
      EXPECT_EQ(name.size(), std::string("cloud.beschadigd-").size() + 36 + 5);
      EXPECT_EQ(test::file_text(entry.path().string()), "{broken");
    }
  }
  EXPECT_EQ(kept, 1);
}

TEST_F(CloudSettingsFile, DamagedFolderIsNeverWrittenOver) {
  fs::create_directory(path);
  // A folder in place of the file is not moved aside, so the replacement stops with an error of
  // its own and leaves the folder there.
  EXPECT_EQ(message_of(replace_settings_file(path, Config{}, true)),
            "Oude online instellingen kunnen niet worden bewaard");
  EXPECT_TRUE(fs::is_directory(path));
}

// The damage was seen at an earlier read, and the file may be gone by the time of the write.
// Having nothing to keep must not count as a failure to keep it.
TEST_F(CloudSettingsFile, DamagedFileDeletedMeanwhileDoesNotBlockRelinking) {
  EXPECT_TRUE(replace_settings_file(path, Config{}, true));
  EXPECT_EQ(test::file_text(path), R"({"enabled":false,"origin":null,"token":null})");
}

TEST_F(CloudSettingsFile, DamagedFileStaysWhenTheNewFileCannotBeWritten) {
  write("{broken");
  // A folder at the temporary name stops the write before anything moves.
  fs::create_directory(folder.path() / "cloud.tmp");
  // The message is the one for a failed save, not for a failed move, and the damaged text is still
  // under its own name.
  EXPECT_EQ(message_of(replace_settings_file(path, Config{}, true)),
            "Online instellingen konden niet worden opgeslagen");
  EXPECT_EQ(test::file_text(path), "{broken");
}

}  // namespace
}  // namespace cloud
