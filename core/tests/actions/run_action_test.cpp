/*
 * Checks that actions::run_action sends each request path to the right family of actions and that
 * the library file is written just when expected. Two signs decide a case: whether the error is
 * the unknown-path message, and whether library.json exists afterwards. The library is built in
 * memory and never saved by the fixture itself, so a file that appears must come from the action
 * under test.
 */
#include "core/actions/run_action.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/records/setlist.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core {
namespace {

namespace fs = std::filesystem;
using json::Value;
using testing::song;
using testing::song_id;

// The answer for a path that matches nothing. Any other error shows that the path was routed and
// that the action itself refused the request.
const std::string unknown = "Onbekende zezododaactie";
// Shared by the stored set list, set_value and the request bodies, which must all name the same
// item.
const std::string set_id = "1b4e28ba-2fa1-41d2-883f-0000000000a1";

// A live library with one song and one set list, committed in memory only,
// saved (if at all) into a folder of its own.
class Dispatch : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's folder, and
  // clearing first removes what an aborted run with the same id left behind.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("divadi-dispatch-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Deletes the file a previous case may have saved, since a leftover would count as a save by the
  // next one. Removing a file that is not there is no error.
  live::LiveLibrary fresh_library() {
    testing::LibraryFixture fixture;
    fixture.put(song(1, "Alpha"));
    records::Setlist setlist;
    setlist.id = set_id;
    setlist.name = "Zaal";
    setlist.songs = {song_id(1)};
    fixture.put("set:" + set_id, records::setlist_to_value(setlist));
    fs::remove(library_file());
    live::LiveLibrary live;
    live.library = library::LibraryState{std::move(fixture.document), library_file().string(), false};
    return live;
  }
  [[nodiscard]] fs::path library_file() const { return folder_ / "library.json"; }

  // Must stay declared before inputs_, which is initialised from it: members are initialised in
  // the order of their declaration.
  testing::FakeInputs platform_{1'700'000'000'000};
  live::ActionInputs inputs_{platform_};
  fs::path folder_;
};

// Equal to the set list that fresh_library stores, so set/save meets an existing item and empty
// heads are stale for it.
Value set_value() {
  records::Setlist setlist;
  setlist.id = set_id;
  setlist.name = "Zaal";
  setlist.songs = {song_id(1)};
  return records::setlist_to_value(setlist);
}

// Every path of the action table reaches its action, and an action saves the
// document exactly when the table says it changes it.
TEST_F(Dispatch, RoutingTable) {
  // A case with saves set to false covers both actions that merely read and requests that are
  // refused; either way no file may appear.
  struct Case {
    std::string path;
    Value body;
    bool saves;
  };
  // Song 2 is not in the library, so empty heads are correct for it and song/edit saves, while the
  // same empty heads make set/save fail.
  const Value new_song = records::song_to_value(song(2, "Beta"));
  const std::vector<Case> cases = {
      {"state", Value::object(), false},
      {"song/select", {{"id", song_id(1)}}, true},
      {"song/step", {{"direction", 1}}, true},
      {"set/select", {{"id", set_id}}, true},
      {"song/delete_preview", {{"id", song_id(1)}}, false},
      {"song/edit", {{"song", new_song}, {"heads", Value::array()}}, true},
      {"set/save", {{"set", set_value()}, {"heads", Value::array()}}, false},  // stale heads: refused
      {"link/set", {{"enabled", false}}, true},
      {"set/plan", {{"id", set_id}}, false},
      {"set/duration", {{"id", set_id}}, false},
      {"sync/export", Value::object(), false},
      {"sync/export_text", Value::object(), false},
      {"midi/preview", {{"id", song_id(1)}}, false},
      {"midi/trigger_preview", {{"id", song_id(1)}}, false},
      {"midi/settings", Value("x"), false},  // refused
  };
  for (const Case& c : cases) {
    // A new library for each case keeps a selection or edit made by one action from changing the
    // outcome of the next.
    live::LiveLibrary live = fresh_library();
    const auto answer = actions::run_action(live, c.path, c.body, inputs_);
    // A refusal is accepted here as long as the path was recognised.
    if (!answer.ok()) {
      EXPECT_NE(answer.error().message, unknown) << c.path;
    }
    // Checked after success and refusal alike; the outcome is printed because a missing file often
    // means the request was refused.
    EXPECT_EQ(fs::exists(library_file()), c.saves) << c.path << ": " << (answer.ok() ? "ok" : answer.error().message);
  }
  // The paths whose bodies above do not run them still reach their actions.
  for (const char* path : {"song/presets",
                           "set/delete",
                           "preset/save",
                           "song/delete",
                           "library/import_songs",
                           "library/import_titles",
                           "library/import_bundle",
                           "library/preview_bundle",
                           "library/import_bandhelper",
                           "library/preview_bandhelper",
                           "sync/import",
                           "sync/import_text",
                           "sync/versions",
                           "sync/resolve",
                           "agenda/feed",
                           "agenda/cache",
                           "agenda/cache_ics",
                           "agenda/link_set",
                           "agenda/preview_ics",
                           "agenda/import_ics",
                           "midi/navigate_preview",
                           "midi/simulate"}) {
    live::LiveLibrary live = fresh_library();
    // An array has no members to read, so each of these actions must refuse it with a message of
    // its own and without saving.
    const auto answer = actions::run_action(live, path, Value::array(), inputs_);
    ASSERT_FALSE(answer.ok()) << path;
    EXPECT_NE(answer.error().message, unknown) << path;
    EXPECT_FALSE(fs::exists(library_file())) << path;
  }
}

// Prefix families come first and match by prefix only; paths are compared
// byte for byte.
TEST_F(Dispatch, PrefixesAndUnknownPaths) {
  // One library serves all the paths below, because none of them may save; the check at the end
  // covers them together.
  live::LiveLibrary live = fresh_library();
  // Near misses: a family name without its slash, other capitals, a trailing space and the empty
  // path.
  for (const char* path : {"device", "smart", "State", "state ", "song/Edit", "", "midi/preset", "view"}) {
    const auto answer = actions::run_action(live, path, Value::object(), inputs_);
    ASSERT_FALSE(answer.ok()) << path;
    EXPECT_EQ(answer.error().message, unknown) << path;
  }
  // The bare prefix is enough to reach the family, which then answers with its own unknown-action
  // message instead of the general one.
  const auto smart = actions::run_action(live, "smart/", Value::object(), inputs_);
  ASSERT_FALSE(smart.ok());
  EXPECT_EQ(smart.error().message, "Onbekende slimme-lijstactie");
  // These may succeed or fail; what counts is that the general message does not come back.
  for (const char* path : {"midi/preset/delete", "midi/device/save", "device/rename", "view/x"}) {
    const auto answer = actions::run_action(live, path, Value::array(), inputs_);
    if (!answer.ok()) {
      EXPECT_NE(answer.error().message, unknown) << path;
    }
  }
  EXPECT_FALSE(fs::exists(library_file()));
}

}  // namespace
}  // namespace core
