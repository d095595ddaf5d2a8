#include "peer/settings_save.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "peer/config/discovery.hpp"
#include "peer/base/messages.hpp"
#include "peer/tests/failing_steps.hpp"
#include "peer/tests/peer_fixture.hpp"

namespace peer {
namespace {

namespace fs = std::filesystem;
using test::mode_of;
using test::PeerFixture;

Config linked() {
  Config s;
  s.key = test::key_text;
  s.enabled = true;
  return s;
}

std::vector<fs::path> damaged_copies(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("peer.beschadigd-", 0) == 0) out.push_back(entry.path());
  return out;
}

// A save with a key writes the file 0600 with cue_protocol 1, leaves no
// temporary file and opens a new band link.
TEST(PeerSettingsSave, WritesTheFileAndOpensANewLink) {
  BandState state;
  state.error = "oude melding";
  state.listening = 17768;
  state.link_generation = 7;
  PeerFixture f(std::move(state));
  auto band = f.shared->band.lock();
  ASSERT_TRUE(save_settings(*f.shared, *band, linked()));
  const fs::path path = f.path();
  EXPECT_NE(test::file_text(path).find(R"("cue_protocol":1)"), std::string::npos);
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(mode_of(path.parent_path()), 0700u);
  EXPECT_FALSE(fs::exists(path.parent_path() / "peer.tmp"));
  EXPECT_EQ(band->link_generation, 8u);
  EXPECT_TRUE(band->error.empty());
  EXPECT_FALSE(band->listening);
  EXPECT_EQ(band->settings.cue_protocol, 1);
  EXPECT_TRUE(f.shared->changed);
  auto reread = read_settings(test::file_text(path));
  ASSERT_TRUE(reread);
  EXPECT_EQ(*reread, band->settings);
}

// Only a changed follow target raises follow_pending; a changed key empties
// the peer table instead.
TEST(PeerSettingsSave, FollowAndKeyChanges) {
  BandState state;
  state.settings = linked();
  PeerEntry guitar;
  guitar.id = "a";
  state.peers["a"] = guitar;
  PeerFixture f(std::move(state));
  auto band = f.shared->band.lock();
  Config follow = copy_settings(band->settings);
  follow.follow = test::device;
  ASSERT_TRUE(save_settings(*f.shared, *band, follow));
  EXPECT_TRUE(band->follow_pending);
  EXPECT_EQ(band->peers.size(), 1u);

  band->follow_pending = false;
  Config rekeyed = copy_settings(band->settings);
  rekeyed.key = std::string(63, '0') + "7";
  rekeyed.follow = test::other_device;
  ASSERT_TRUE(save_settings(*f.shared, *band, rekeyed));
  EXPECT_TRUE(band->peers.empty());
  EXPECT_FALSE(band->follow_pending);
}

// A damaged file is kept aside (0600) before the new one takes its place.
TEST(PeerSettingsSave, KeepsADamagedFileAside) {
  BandState state;
  state.settings_damaged = true;
  PeerFixture f(std::move(state));
  fs::create_directories(fs::path(f.path()).parent_path());
  std::ofstream(f.path()) << "{kapot";
  auto band = f.shared->band.lock();
  ASSERT_TRUE(save_settings(*f.shared, *band, linked()));
  const auto copies = damaged_copies(fs::path(f.path()).parent_path());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(test::file_text(copies[0]), "{kapot");
  EXPECT_EQ(mode_of(copies[0]), 0600u);
  EXPECT_EQ(copies[0].filename().string().size(), std::string("peer.beschadigd-.json").size() + 36);
  EXPECT_FALSE(band->settings_damaged);
  EXPECT_TRUE(read_settings(test::file_text(f.path())));
}

// A save that fails late, after the library's binding was replaced, puts the
// previous binding back and leaves the band state as it was.
TEST(PeerSettingsSave, ALateFailureRestoresTheLibraryBinding) {
  BandState state;
  state.settings_damaged = true;  // and no peer.json to keep aside
  state.link_generation = 3;
  PeerFixture f(std::move(state));
  Config next = linked();
  next.cue_owner = Ownership{test::device, {}, false};
  f.library->binding.reset();
  auto band = f.shared->band.lock();
  auto saved = save_settings(*f.shared, *band, next);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, messages::old_not_safe);
  EXPECT_EQ(f.library->sets, 2) << "set, then restored";
  EXPECT_FALSE(f.library->binding);
  EXPECT_EQ(band->link_generation, 3u);
  EXPECT_TRUE(band->settings_damaged);
  EXPECT_FALSE(band->settings.key);
  EXPECT_FALSE(fs::exists(f.path()));
}

using test::FailingSteps;

// A save that fails at any step of the file leaves peer.json, the damaged
// mark and the library's binding as they were (the binding put back when it
// was already replaced). Once peer.json holds the new text, only the
// folder's flush can still fail: then the band state and the binding follow
// the file.
TEST(PeerSettingsSave, EachFailedFileStepLeavesFileAndBindingInAgreement) {
  struct Case {
    const char* step;
    bool saved;
    int binding_sets;
  };
  const Case cases[] = {
      {"create", false, 0}, {"write", false, 0}, {"flush", false, 0}, {"rename", false, 2}, {"flush folder", true, 1},
  };
  for (const auto& c : cases) {
    BandState state;
    state.settings_damaged = true;
    PeerFixture f(std::move(state));
    fs::create_directories(fs::path(f.path()).parent_path());
    std::ofstream(f.path()) << "{damaged";
    Config next = linked();
    next.cue_owner = Ownership{test::device, {}, false};
    f.library->binding.reset();
    auto band = f.shared->band.lock();
    const auto result = save_settings(*f.shared, *band, next, FailingSteps(c.step));
    EXPECT_EQ(static_cast<bool>(result), c.saved) << c.step;
    EXPECT_EQ(f.library->sets, c.binding_sets) << c.step;
    if (c.saved) {
      EXPECT_TRUE(f.library->binding) << c.step;
      EXPECT_FALSE(band->settings_damaged) << c.step;
      EXPECT_EQ(read_settings(test::file_text(f.path()))->key, test::key_text) << c.step;
      EXPECT_EQ(damaged_copies(fs::path(f.path()).parent_path()).size(), 1u) << c.step;
      continue;
    }
    EXPECT_EQ(result.error().message, messages::settings_not_saved) << c.step;
    EXPECT_FALSE(f.library->binding) << c.step;
    EXPECT_TRUE(band->settings_damaged) << c.step;
    EXPECT_EQ(band->link_generation, 0u) << c.step;
    EXPECT_EQ(test::file_text(f.path()), "{damaged") << c.step;
    EXPECT_TRUE(damaged_copies(fs::path(f.path()).parent_path()).empty()) << c.step;
  }
}

// Failures before anything is written.
TEST(PeerSettingsSave, EarlyRefusals) {
  {
    PeerFixture f;
    f.library->binding = core::records::CueBinding{std::string(32, 'f'), Ownership{test::device, {}, false}};
    auto band = f.shared->band.lock();
    EXPECT_EQ(save_settings(*f.shared, *band, linked()).error().message, messages::unbind_first);
    EXPECT_FALSE(fs::exists(fs::path(f.path()).parent_path()));
  }
  {
    PeerFixture f;
    fs::create_directories(f.path());
    auto band = f.shared->band.lock();
    EXPECT_EQ(save_settings(*f.shared, *band, linked()).error().message, messages::settings_not_a_file);
    EXPECT_EQ(band->link_generation, 0u);
  }
}

// The library binding follows the settings: their ownership under their
// group with a key, none without one.
TEST(PeerSettingsSave, LibraryBindingFollowsTheSettings) {
  PeerFixture f;
  auto band = f.shared->band.lock();
  Config next = linked();
  next.cue_owner = Ownership{test::device, {}, false};
  ASSERT_TRUE(save_settings(*f.shared, *band, next));
  ASSERT_TRUE(f.library->binding);
  EXPECT_EQ(f.library->binding->group, *config::discovery_id(next));
  EXPECT_EQ(f.library->binding->ownership, *next.cue_owner);
  ASSERT_TRUE(save_settings(*f.shared, *band, Config{}));
  EXPECT_FALSE(f.library->binding);
}

}  // namespace
}  // namespace peer
