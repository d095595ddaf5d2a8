/*
 * Compares the status that status_snapshot builds from a device's band state and library with what
 * each situation should show, and ends with the library view that carries this status. linked and
 * heard prepare a BandState, which is moved into a PeerFixture; later changes go through the
 * fixture's band lock, its flags or its library, and then the snapshot is taken. Ages of peers are
 * measured against the running clock.
 */
#include "peer/status_snapshot.hpp"

#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "network/activity.hpp"
#include "peer/config/discovery.hpp"
#include "peer/tests/peer_fixture.hpp"

namespace peer {
namespace {

using core::json::Value;
using namespace std::chrono_literals;

// The time is taken at the call, so the peer is slightly older than ago once a status is made.
PeerEntry heard(std::string id, Clock::duration ago, bool publish = true) {
  PeerEntry entry;
  entry.id = id;
  entry.name = "toestel " + id;
  entry.publish = publish;
  entry.last_heard = Clock::now() - ago;
  entry.address = {{192, 168, 1, 20}, 17768};
  return entry;
}

BandState linked() {
  BandState state;
  state.settings.name = "Bas";
  state.settings.key = test::key_text;
  state.settings.enabled = true;
  state.settings.seeds = {{{10, 0, 0, 2}, 17768}};
  state.listening = 17768;
  return state;
}

// Uses EXPECT because an ASSERT cannot stand in a function that returns a value; a failed snapshot
// is reported and gives a null value.
Value status_of(test::PeerFixture& f) {
  auto status = status_snapshot(*f.shared);
  EXPECT_TRUE(status) << status.error().message;
  return status ? *status : Value();
}

Ownership owned_by(std::string root, bool conflict = false) { return Ownership{std::move(root), {}, conflict}; }

// A linked, awake device: every member, in its form; the band key itself
// never appears, only its group.
TEST(PeerStatus, LinkedDeviceShowsItsGroupNotItsKey) {
  BandState state = linked();
  state.peers.emplace("b", heard("b", 1s));
  state.settings.follow = "b";
  state.settings.leadership = Leadership{1, test::device, 5, 2, test::other_device};
  test::PeerFixture f(std::move(state));
  // The settings already hold the name Bas, so finding Keyboard below shows that the library's
  // name goes first.
  f.library->facts.name = "Keyboard";
  const Value status = status_of(f);
  EXPECT_EQ(status["configured"], true);
  EXPECT_EQ(status["group"], *config::discovery_id(f.shared->band.lock()->settings));
  EXPECT_EQ(status["seeds"], Value::array({"10.0.0.2:17768"}));
  EXPECT_EQ(status["listening"], 17768);
  EXPECT_EQ(status["error"], "");
  // True because b is followed, publishes and was heard a second ago; the follow setting is also
  // what makes private_browse false.
  EXPECT_EQ(status["following_live"], true);
  EXPECT_EQ(status["private_browse"], false);
  EXPECT_EQ(status["name"], "Keyboard");
  EXPECT_EQ(status["id"], test::device);
  EXPECT_EQ(status["digest"], "d1g3st");
  EXPECT_EQ(status["position"], (Value{{"current", nullptr}, {"set", nullptr}, {"index", nullptr}}));
  EXPECT_EQ(status["leadership"], (Value{{"version", 1},
                                         {"leader", test::device},
                                         {"milliseconds", 5},
                                         {"counter", 2},
                                         {"choice", test::other_device}}));
  EXPECT_EQ(status["peers"][0], (Value{{"id", "b"},
                                       {"name", "toestel b"},
                                       {"address", "192.168.1.20:17768"},
                                       {"online", true},
                                       {"publish", true},
                                       {"cue_capable", false},
                                       {"error", ""}}));
  EXPECT_EQ(core::json::canonical_text(status).find(test::key_text), std::string::npos);
}

// Without a band code: no group, no private browsing, the settings' name;
// a stored MIDI role is still shown.
TEST(PeerStatus, DeviceWithoutBand) {
  test::PeerFixture f;
  // The guard is a temporary that is gone at the end of the statement, which leaves the lock free
  // when the snapshot needs it.
  f.shared->band.lock()->settings.name = "Bas";
  f.library->binding = core::records::CueBinding{std::string(32, 'a'), owned_by(test::device)};
  const Value status = status_of(f);
  EXPECT_EQ(status["configured"], false);
  EXPECT_EQ(status["group"], nullptr);
  EXPECT_EQ(status["private_browse"], false);
  EXPECT_EQ(status["name"], "Bas");
  EXPECT_EQ(status["cue_owner"], (Value{{"root", test::device}, {"transfers", Value::array()}}));
}

// Private browsing: a band code and none of the three ways of sharing.
TEST(PeerStatus, PrivateBrowse) {
  struct Case {
    const char* name;
    void (*change)(Config&);
    bool private_browse;
  };
  // The follow case names a device that is not among the peers: the setting alone decides, not
  // whether the device can be reached.
  const Case cases[] = {
      {"none of them", [](Config&) {}, true},
      {"publish", [](Config& s) { s.publish = true; }, false},
      {"follow", [](Config& s) { s.follow = test::other_device; }, false},
      {"auto follow", [](Config& s) { s.auto_follow = true; }, false},
  };
  for (const auto& c : cases) {
    BandState state = linked();
    c.change(state.settings);
    test::PeerFixture f(std::move(state));
    EXPECT_EQ(status_of(f)["private_browse"], c.private_browse) << c.name;
  }
}

// Asleep or switched off: nothing listens or is online, but the table and
// the settings are still shown.
TEST(PeerStatus, InactiveServiceShowsNothingReachable) {
  struct Case {
    const char* name;
    // Takes the whole fixture and runs after it is built, because the pause flag and the activity
    // record lie outside the settings.
    void (*change)(test::PeerFixture&);
  };
  const Case cases[] = {
      {"switched off", [](test::PeerFixture& f) { f.shared->band.lock()->settings.enabled = false; }},
      {"service paused", [](test::PeerFixture& f) { f.shared->sleeping = true; }},
      {"app asleep", [](test::PeerFixture&) { network::install_activity_record([] { return true; }); }},
  };
  for (const auto& c : cases) {
    BandState state = linked();
    state.settings.follow = "b";
    state.error = "Netwerkpoort bezet";
    state.peers.emplace("b", heard("b", 1s));
    test::PeerFixture f(std::move(state));
    c.change(f);
    const Value status = status_of(f);
    // The activity record is not part of the fixture and would make a later case or test look
    // asleep. It is cleared before the checks because a failing ASSERT_EQ leaves the test at once.
    network::install_activity_record(nullptr);
    EXPECT_EQ(status["listening"], nullptr) << c.name;
    EXPECT_EQ(status["following_live"], false) << c.name;
    ASSERT_EQ(status["peers"].size(), 1u) << c.name;
    EXPECT_EQ(status["peers"][0]["online"], false) << c.name;
    EXPECT_EQ(status["seeds"].size(), 1u) << c.name;
    EXPECT_EQ(status["error"], "Netwerkpoort bezet") << c.name;
  }
}

// Online means heard within the last 8 whole seconds; following live also
// needs the followed device's publish mark.
TEST(PeerStatus, OnlineAndFollowingLive) {
  struct Case {
    const char* name;
    Clock::duration ago;
    bool publish;
    const char* follow;
    bool online;
    bool following_live;
  };
  // Whole seconds are counted: 7,900 ms gives 7, which is below 8, and 8,000 ms gives 8, which is
  // not. The first case leaves 100 ms for building the fixture and taking the status. In the last
  // two b is online, but following_live is false for want of a publish mark or of an entry for c.
  const Case cases[] = {
      {"7.9 s ago", 7900ms, true, "b", true, true},
      {"8.0 s ago", 8000ms, true, "b", false, false},
      {"not publishing", 1s, false, "b", true, false},
      {"following a device not in the table", 1s, true, "c", true, false},
  };
  for (const auto& c : cases) {
    BandState state = linked();
    state.settings.follow = c.follow;
    state.peers.emplace("b", heard("b", c.ago, c.publish));
    test::PeerFixture f(std::move(state));
    const Value status = status_of(f);
    EXPECT_EQ(status["peers"][0]["online"], c.online) << c.name;
    EXPECT_EQ(status["following_live"], c.following_live) << c.name;
  }
}

// Peers come in byte order of their ids.
TEST(PeerStatus, PeersInByteOrder) {
  BandState state = linked();
  // Capital Z (0x5A) sorts before a (0x61), and ab, being the start of abc, comes before it; an
  // order that ignored case would put Zed last.
  for (const char* id : {"abc", "ab", "Zed"}) state.peers.emplace(id, heard(id, 1s));
  test::PeerFixture f(std::move(state));
  const Value status = status_of(f);
  std::vector<std::string> ids;
  for (const auto& peer : status["peers"]) ids.push_back(peer["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"Zed", "ab", "abc"}));
}

// The MIDI role: merged with the settings' copy; a binding of another band
// link is shown unmerged and does not fail the status; `conflict` only when
// set.
TEST(PeerStatus, CueOwner) {
  BandState state = linked();
  state.settings.cue_owner = owned_by(test::device);
  test::PeerFixture f(std::move(state));
  // The test has set no binding yet, so the settings' copy is shown, and conflict is left out
  // rather than given as false.
  EXPECT_EQ(status_of(f)["cue_owner"], (Value{{"root", test::device}, {"transfers", Value::array()}}));

  // The settings still name test::device as root, so seeing only the other device's root shows
  // that the two were not merged.
  f.library->binding = core::records::CueBinding{std::string(32, 'f'), owned_by(test::other_device, true)};
  EXPECT_EQ(status_of(f)["cue_owner"],
            (Value{{"root", test::other_device}, {"transfers", Value::array()}, {"conflict", true}}));
}

// A poisoned band-state or library lock fails the whole status.
TEST(PeerStatus, PoisonedLocksAskForARestart) {
  test::PeerFixture library_poisoned(linked());
  library_poisoned.library->poisoned = true;
  EXPECT_EQ(status_snapshot(*library_poisoned.shared).error().message, messages::restart);

  test::PeerFixture band_poisoned(linked());
  // Poisons the lock through a holder that fails: the named guard is destroyed while the exception
  // unwinds. The exception is caught inside the thread, since one that left it would end the
  // program, and join makes sure this has happened before the snapshot.
  std::thread([&] {
    try {
      auto band = band_poisoned.shared->band.lock();
      throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
  }).join();
  EXPECT_EQ(status_snapshot(*band_poisoned.shared).error().message, messages::restart);
}

// The network view carries the status inside the library's own view.
TEST(PeerStatus, NetworkViewCarriesTheStatus) {
  test::PeerFixture f(linked());
  auto view = status_digest_position(*f.shared);
  ASSERT_TRUE(view) << view.error().message;
  const auto value = core::json::read(view->text(), 1 << 20);
  ASSERT_TRUE(value);
  // A direct snapshot gives d1g3st as digest; inside the network view it is the digest of the
  // view.
  EXPECT_EQ((*value)["network"]["digest"], "view-digest");
  EXPECT_EQ((*value)["network"]["configured"], true);
  EXPECT_TRUE((*value).contains("songs"));
}

}  // namespace
}  // namespace peer
