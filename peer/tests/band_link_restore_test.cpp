/*
 * Checks how a device swaps its link to one band for a link to another, using real files in the
 * fixture's folder and a library that counts its writes. Each test starts from a device whose
 * memory, peer.json and library binding agree, calls the restore, and then compares all three
 * again. Together the tests pin the order of the work: checks first, then the output is switched
 * off, the old file backed up, and the binding and settings replaced. A failure at one point must
 * leave the earlier link in force.
 */
#include "peer/actions/band_link_restore.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "peer/config/discovery.hpp"
#include "peer/base/messages.hpp"
#include "peer/requests.hpp"
#include "peer/tests/failing_steps.hpp"
#include "peer/tests/peer_fixture.hpp"

namespace peer {
namespace {

namespace fs = std::filesystem;
using test::file_text;
using test::PeerFixture;

const std::string new_key = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";
const std::string new_code = std::string(band_code_prefix) + new_key;
// The same device as test::other_device in another spelling; the restore has to bring it back to
// the plain lower-case form.
const std::string braced_leader = "{1C9F7A2D-4B2E-4F3C-8A11-BBCCDDEEFF00}";

// A device of the old band that follows its leader, with its peer.json on
// disk and the old band's binding in its library.
Config following_old_band() {
  Config s;
  s.name = "Bas";
  s.key = test::key_text;
  s.enabled = true;
  s.follow = test::device;
  s.cue_protocol = 1;
  s.cue_owner = Ownership{test::device, {}, false};
  return s;
}

// Puts one set of settings both in memory and on disk, so a test can tell whether either of them
// moved. The output hook holds the fixture's address, so do not copy or move a fixture once the
// hook is installed.
struct RestoreFixture {
  PeerFixture f;
  std::string old_text;

  explicit RestoreFixture(Config live, bool damaged = false) : f(state(live, damaged)) {
    fs::create_directories(fs::path(f.path()).parent_path());
    // Kept to compare peer.json and the backup with the old text byte for byte.
    old_text = write_settings(live);
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // a test calls the restore.
    std::ofstream(f.path()) << old_text;
    // The binding's group is derived from settings with a key, so a device without a key or owner
    // starts with no binding.
    if (live.key && live.cue_owner)
      f.library->binding = core::records::CueBinding{*config::discovery_id(live), *live.cue_owner};
  }
  static BandState state(Config live, bool damaged) {
    BandState s;
    s.settings = std::move(live);
    s.settings_damaged = damaged;
    return s;
  }
  // Returns a copy; the lock is released again when the call returns.
  Config live() { return f.shared->band.lock()->settings; }
  // An output hook that counts its calls in `stops`, or refuses.
  void install_output_hook(std::optional<std::string> refusal = std::nullopt) {
    EXPECT_TRUE(set_hook<OutputStopHook>(f.shared->output_stop_hook, [this, refusal]() -> core::Result<void> {
      // Counted before the refusal, so a refused call shows up in the count as well.
      ++stops;
      if (refusal) return core::fail(*refusal);
      return core::ok();
    }));
  }
  int stops = 0;
  // Lists the files beside peer.json that carry the backup prefix, in no particular order. The
  // folder must exist, which the constructor sees to.
  std::vector<fs::path> backups() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(fs::path(f.path()).parent_path()))
      if (entry.path().filename().string().starts_with("peer.voor-aanmelden-")) out.push_back(entry.path());
    return out;
  }
};

// Refusals and the two "nothing to replace" answers change nothing: the
// settings, peer.json and the library stay, and no backup is made.
TEST(BandLinkRestore, RefusedOrNothingToReplace) {
  // Changes one aspect of a device that could otherwise be restored, so the refusal in that row
  // comes from that change.
  const auto with = [](auto change) {
    Config s = following_old_band();
    change(s);
    return s;
  };
  // The same key in another letter case is still the same band, so there is nothing to replace.
  std::string upper_same = test::key_text;
  for (auto& c : upper_same) c = static_cast<char>(std::toupper(c));
  struct Case {
    const char* label;
    Config live;
    bool damaged;
    std::string code;
    std::string leader;
    std::string_view message;  // empty: answers false
  };
  // A wrong prefix, or a space before it, makes the code invalid; a right prefix with a missing or
  // cut-off key makes the key invalid. Unlike join_band, which accepts spaces around the code, the
  // restore takes it only as it stands.
  const std::vector<Case> cases{
      {"code with a space before it", following_old_band(), false, " " + new_code, test::other_device,
       messages::band_code_invalid},
      {"prefix in capitals", following_old_band(), false, "DIVADI-PEER-1:" + new_key, test::other_device,
       messages::band_code_invalid},
      {"prefix only", following_old_band(), false, std::string(band_code_prefix), test::other_device,
       messages::band_key_invalid},
      {"short key", following_old_band(), false, new_code.substr(0, 40), test::other_device,
       messages::band_key_invalid},
      {"leader no UUID", following_old_band(), false, new_code, "gitaar", messages::leader_invalid},
      {"no band key", Config{}, false, new_code, test::other_device, ""},
      {"same key in capitals", following_old_band(), false, std::string(band_code_prefix) + upper_same,
       test::other_device, ""},
      {"damaged settings", following_old_band(), true, new_code, test::other_device, messages::settings_need_admin},
      {"bootstrap blocked", with([](Config& s) { s.bootstrap_blocked = true; }), false, new_code, test::other_device,
       messages::settings_need_admin},
      {"band wifi off", with([](Config& s) { s.enabled = false; }), false, new_code, test::other_device,
       messages::band_wifi_off},
      {"device leads", with([](Config& s) {
         // This device follows nobody either, so the row also shows that the message about leading
         // goes before the one about following nobody.
         s.publish = true;
         s.follow.reset();
       }),
       false, new_code, test::other_device, messages::restore_while_leading},
      {"device follows nobody", with([](Config& s) { s.follow.reset(); }), false, new_code, test::other_device,
       messages::restore_while_self},
  };
  for (const auto& c : cases) {
    RestoreFixture r(c.live, c.damaged);
    // Installed although no call is expected: a count of zero proves that the answer came before
    // the output was touched.
    r.install_output_hook();
    const auto binding = r.f.library->binding;
    const auto answer = restore_band_link(*r.f.shared, c.code, c.leader);
    EXPECT_EQ(r.stops, 0) << c.label;
    if (c.message.empty()) {
      ASSERT_TRUE(answer) << c.label << ": " << answer.error().message;
      EXPECT_FALSE(*answer) << c.label;
    } else {
      ASSERT_FALSE(answer) << c.label;
      EXPECT_EQ(answer.error().message, c.message) << c.label;
    }
    EXPECT_EQ(r.live(), c.live) << c.label;
    EXPECT_EQ(file_text(r.f.path()), r.old_text) << c.label;
    EXPECT_EQ(r.f.library->binding, binding) << c.label;
    // An equal binding alone would not reveal a write that was undone afterwards; the count of
    // writes does.
    EXPECT_EQ(r.f.library->sets, 0) << c.label;
    EXPECT_TRUE(r.backups().empty()) << c.label;
  }
}

// A following device takes the new key: the output switched off, one 0600
// backup of the old file, the old binding replaced by the new band's, the
// leader (given braced and in capitals) the root holder in its one
// spelling.
TEST(BandLinkRestore, ReplacesTheLinkAfterABackup) {
  RestoreFixture r(following_old_band());
  r.install_output_hook();
  // Lowered first, so that the raised flag seen below comes from the restore.
  r.f.shared->changed.store(false);
  const auto answer = restore_band_link(*r.f.shared, new_code, braced_leader);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_TRUE(*answer);
  EXPECT_EQ(r.stops, 1);

  const Config s = r.live();
  EXPECT_EQ(s.key, new_key);
  // The given leader is not followed directly: it is recorded as the cue owner, while the device
  // goes back to looking for a publisher by itself.
  EXPECT_FALSE(s.follow || s.leadership);
  EXPECT_TRUE(s.auto_follow && s.enabled && !s.publish);
  EXPECT_EQ(s.name, "Bas");
  EXPECT_EQ(s.cue_owner, (Ownership{test::other_device, {}, false}));
  ASSERT_TRUE(r.f.library->binding);
  // The group must come from the new key; a binding left on the old group would belong to the old
  // band.
  EXPECT_EQ(r.f.library->binding->group, *config::discovery_id(s));
  EXPECT_EQ(r.f.library->binding->ownership, *s.cue_owner);
  EXPECT_EQ(file_text(r.f.path()), write_settings(s));
  EXPECT_TRUE(r.f.shared->changed.load());

  const auto backups = r.backups();
  ASSERT_EQ(backups.size(), 1u);
  const std::string name = backups[0].filename().string();
  // A UUID in text form has 36 characters: 32 hex digits and 4 hyphens.
  const std::string id = name.substr(std::string("peer.voor-aanmelden-").size(), 36);
  EXPECT_EQ(name, "peer.voor-aanmelden-" + id + ".json");
  // Reading and writing the id back gives the same text only if the name uses the standard
  // spelling.
  EXPECT_EQ(core::text::uuid_to_text(*core::text::parse_uuid_text(id)), id);
  EXPECT_EQ(file_text(backups[0]), r.old_text);
  EXPECT_EQ(test::mode_of(backups[0]), 0600u);

  // Restoring the same band again finds nothing to replace.
  const auto again = restore_band_link(*r.f.shared, new_code, braced_leader);
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);
  EXPECT_EQ(r.backups().size(), 1u);
}

// A failed save puts the library's old binding back and keeps the backup; an
// output that cannot be switched off, or a backup that cannot be made, stops
// the restore before anything changes.
TEST(BandLinkRestore, FailuresKeepTheOldLink) {
  {
    // No backup exists after this refusal, which shows that the output is switched off before the
    // old file is copied.
    RestoreFixture r(following_old_band());
    r.install_output_hook("Uitvoer weigert");
    const auto answer = restore_band_link(*r.f.shared, new_code, test::other_device);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, "Uitvoer weigert");
    EXPECT_EQ(r.live(), following_old_band());
    EXPECT_EQ(r.f.library->sets, 0);
    EXPECT_TRUE(r.backups().empty());
  }
  {
    RestoreFixture r(following_old_band());
    const auto binding = r.f.library->binding;
    // The backup is already made when the rename fails, hence one backup below, while peer.json
    // still has its old text.
    const auto answer = restore_band_link(*r.f.shared, new_code, test::other_device, test::FailingSteps("rename"));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, messages::settings_not_saved);
    EXPECT_EQ(r.live(), following_old_band());
    EXPECT_EQ(r.f.library->binding, binding);
    EXPECT_EQ(file_text(r.f.path()), r.old_text);
    EXPECT_EQ(r.backups().size(), 1u);
  }
  {
    RestoreFixture r(following_old_band());
    // Here the backup itself fails, and zero library writes show that the binding is not touched
    // until a backup exists.
    const auto answer = restore_band_link(*r.f.shared, new_code, test::other_device, test::FailingSteps("create"));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, messages::old_link_not_backed_up);
    EXPECT_EQ(r.live(), following_old_band());
    EXPECT_EQ(r.f.library->sets, 0);
    EXPECT_TRUE(r.backups().empty());
  }
}

}  // namespace
}  // namespace peer
