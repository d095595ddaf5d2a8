/*
 * Checks who may send MIDI and whose show a device announces, by laying band states before the
 * permission functions. Most tests are tables: each row becomes a BandState, moves into a
 * PeerFixture and is judged by functions that take the fixture's shared state. The mode gate and
 * the role check are asked separately, because they can disagree. Functions that depend on age
 * receive the time as an argument, so their limits are tested exactly. Two tests end by breaking
 * the band-state lock, which must come last because nothing in them repairs it.
 */
#include "peer/output_permission.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "network/sample_choice/store.hpp"
#include "peer/tests/peer_fixture.hpp"

namespace peer {
namespace {

using test::device;
using test::other_device;

// An empty text stands for a passed check, so a table needs one column for both outcomes.
std::string message_of(const core::Result<void>& result) { return result.ok() ? "" : result.error().message; }

// Not in any peer table here, so messages about it have no name to show.
const std::string third = "2d0a8b3e-5c3f-4a4d-9b22-ccddeeff0011";
// A group that does not belong to the fixture's key; a binding under it therefore counts as one
// from another band.
const std::string group = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// The mode gate and the role check over the band modes and where the role
// is stored; sending needs the gate open and the role check passed.
TEST(OutputPermission, ModeAndRole) {
  using core::records::Transfer;
  // Gate and role are judged independently. Following while holding the role is blocked by the
  // mode although the role check passes; having no role anywhere leaves the gate open but fails
  // the role check.
  struct Case {
    const char* what;
    bool damaged = false;
    bool key = true;
    bool enabled = true;
    bool publish = true;
    std::optional<Ownership> owner;
    bool binding = false;  // a role stored in the library
    bool holder_known = true;
    bool blocked;
    // The text depends on who holds the role at the end of the transfers. Root to other_device
    // gives that peer's name, Drums; a further transfer to `third` ends at a device without an
    // entry and gives the general wording; a last transfer back to this device gives no text.
    const char* role_text;
  } cases[] = {
      {"alone, nothing stored", false, false, false, false, {}, false, true, false, ""},
      {"no key, a role left in the library",
       false,
       false,
       false,
       false,
       {},
       true,
       true,
       true,
       "Herstel eerst de ontbrekende bandkoppeling; MIDI-rol is bewaard"},
      {"settings unreadable at the start", true, true, true, true, Ownership{device, {}}, false, true, true,
       "Herstel eerst de lokale bandkoppeling"},
      {"leading and holding the role", false, true, true, true, Ownership{device, {}}, false, true, false, ""},
      {"following while holding the role", false, true, true, false, Ownership{device, {}}, false, true, true, ""},
      {"the band link switched off", false, true, false, true, Ownership{device, {}}, false, true, true, ""},
      {"no role anywhere",
       false,
       true,
       true,
       true,
       {},
       false,
       true,
       false,
       "Haal de MIDI-rol op via de online koppeling of het oorspronkelijke bandapparaat"},
      {"the role in conflict", false, true, true, true, Ownership{device, {}, true}, false, true, false,
       "Tegenstrijdige MIDI-overdracht; uitvoer geblokkeerd"},
      {"handed on twice: the last receiver holds it", false, true, true, true,
       Ownership{device, {Transfer{"t1", device, other_device}, Transfer{"t2", other_device, third}}}, false, true,
       false, "MIDI wordt verstuurd door het gekozen bandapparaat"},
      {"another device known by name", false, true, true, true,
       Ownership{device, {Transfer{"t1", device, other_device}}}, false, true, false,
       "MIDI wordt verstuurd door Drums"},
      {"handed back to this device", false, true, true, true,
       Ownership{device, {Transfer{"t1", device, other_device}, Transfer{"t2", other_device, device}}}, false, true,
       false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BandState state;
    state.settings_damaged = c.damaged;
    if (c.key) state.settings.key = test::key_text;
    state.settings.enabled = c.enabled;
    state.settings.publish = c.publish;
    state.settings.cue_owner = c.owner;
    // The index operator creates the entry; its id is then set to match the key it is stored
    // under.
    state.peers[other_device].id = other_device;
    state.peers[other_device].name = "Drums";
    test::PeerFixture fixture(std::move(state));
    // Put in the library after the fixture is built, so the checks below have to read it when they
    // are called.
    if (c.binding) fixture.library->binding = core::records::CueBinding{group, Ownership{device, {}}};
    const auto blocked = output_blocked_by_mode(*fixture.shared);
    // Needed before the value is read in the next line.
    ASSERT_TRUE(blocked.ok());
    EXPECT_EQ(*blocked, c.blocked);
    EXPECT_EQ(message_of(check_midi_role(*fixture.shared)), c.role_text);
  }
}

// A role bound to another band's group is refused until it is restored or
// unbound on purpose.
TEST(OutputPermission, BindingOfAnotherBand) {
  BandState state;
  state.settings.key = test::key_text;
  state.settings.enabled = true;
  state.settings.publish = true;
  test::PeerFixture fixture(std::move(state));
  // The settings name no role owner, and the binding's root is this very device. Only the group
  // can be the reason for the refusal.
  fixture.library->binding = core::records::CueBinding{group, Ownership{device, {}}};
  EXPECT_EQ(message_of(check_midi_role(*fixture.shared)),
            "Herstel eerst de bewaarde bandkoppeling of ontkoppel bewust");
}

// The gate answers the output: it keeps the output's hook in the peer's
// slot (the newest replaces the one before) and never keeps the output
// alive; a poisoned band-state lock is "Herstart de bandapp".
TEST(OutputPermission, GateForTheOutput) {
  test::PeerFixture fixture;
  // The fixture owns the object, so this pointer gets a deleter that does nothing; a normal one
  // would free it twice. The fixture is declared first and so outlives both this pointer and the
  // gate.
  std::shared_ptr<PeerShared> shared(fixture.shared.get(), [](PeerShared*) {});
  auto gate = output_gate(shared);
  int first = 0, second = 0;
  ASSERT_TRUE(gate->set_output_stop_hook([&first]() -> core::Result<void> {
                    ++first;
                    return core::ok();
                  })
                  .ok());
  ASSERT_TRUE(gate->set_output_stop_hook([&second]() -> core::Result<void> {
                    ++second;
                    return core::ok();
                  })
                  .ok());
  // Stops the output through the slot in the shared state and not through the gate, which shows
  // that both use the same hook.
  EXPECT_TRUE(stop_output(*shared).ok());
  // The first hook was replaced, not put in a chain, so it is never called.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  auto allowed = gate->output_allowed();
  ASSERT_TRUE(allowed.ok());
  // The fixture has default settings without a band, and a device on its own may send.
  EXPECT_TRUE(*allowed);
  // The exception leaves while the guard is still held. Its destruction during unwinding marks the
  // lock as broken, and later attempts to lock it report failure.
  try {
    auto held = shared->band.lock();
    throw 1;
  } catch (int) {
  }
  // All three questions need the band state, so each must return the error; a plain true or false
  // would be an invented answer.
  EXPECT_EQ(gate->output_allowed().error().message, "Herstart de bandapp");
  EXPECT_EQ(gate->check_midi_role().error().message, "Herstart de bandapp");
  EXPECT_EQ(gate->device_recently_seen().error().message, "Herstart de bandapp");
}

// Following a live leader: the followed device publishes and was heard
// fewer than 8 whole seconds ago, with the link on.
TEST(OutputPermission, FollowsLiveLeader) {
  // The first row meets every condition and each other row breaks one. At 7.9 s seven whole
  // seconds have passed, which is still live; at 8.0 s it is eight, which is not.
  struct Case {
    const char* what;
    std::chrono::milliseconds ago;
    bool publishes, enabled, follows;
    bool live;
  } cases[] = {
      {"heard 7.9 s ago", std::chrono::milliseconds(7900), true, true, true, true},
      {"heard 8.0 s ago", std::chrono::milliseconds(8000), true, true, true, false},
      {"the leader does not publish", std::chrono::milliseconds(10), false, true, true, false},
      {"the link is off", std::chrono::milliseconds(10), true, false, true, false},
      {"following nobody", std::chrono::milliseconds(10), true, true, false, false},
  };
  // One time for all rows, used both to set last_heard and to judge it, so the age is exactly
  // `ago` however long the test takes.
  const auto now = Clock::now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BandState state;
    state.settings.key = test::key_text;
    state.settings.enabled = c.enabled;
    if (c.follows) state.settings.follow = other_device;
    auto& entry = state.peers[other_device];
    entry.id = other_device;
    entry.publish = c.publishes;
    entry.last_heard = now - c.ago;
    test::PeerFixture fixture(std::move(state));
    // The function works on a state the caller has already locked. The guard is declared after the
    // fixture, so it lets go before the fixture is destroyed.
    auto band = fixture.shared->band.lock();
    EXPECT_EQ(follows_live_leader(*fixture.shared, *band, now), c.live);
  }
}

}  // namespace
}  // namespace peer

namespace peer {
namespace {

// Whose song the title thread announces: its own outside a band or while
// it publishes; in a band only the followed (or stored leader's) position,
// while that device publishes and was heard within 8 s.
TEST(OutputPermission, FollowedShow) {
  // Has a recognisable song and number, so the comparison at the end shows that the peer's
  // position is passed on unchanged.
  const core::show::StampedPosition stamp{"s", 3, {std::string("song"), std::nullopt, std::nullopt}};
  const auto now = Clock::now();
  struct Case {
    const char* what;
    bool key, publish, enabled, follow, leadership, peer_publishes;
    std::chrono::seconds heard_ago;
    // `managed` says the band decides what is announced, `position` that there is something to
    // announce. Managed without a position is the case of a lost or absent leader: the device must
    // not fall back on its own song.
    bool managed, position;
  } cases[] = {
      {"no band key", false, false, true, true, false, true, std::chrono::seconds(0), false, false},
      {"publishes itself", true, true, true, true, false, true, std::chrono::seconds(0), false, false},
      {"follows a live leader", true, false, true, true, false, true, std::chrono::seconds(7), true, true},
      {"the stored leader", true, false, true, false, true, true, std::chrono::seconds(0), true, true},
      {"leader heard 8 s ago", true, false, true, true, false, true, std::chrono::seconds(8), true, false},
      {"leader does not publish", true, false, true, true, false, false, std::chrono::seconds(0), true, false},
      {"nobody to follow", true, false, true, false, false, true, std::chrono::seconds(0), true, false},
      {"band link off", true, false, false, true, false, true, std::chrono::seconds(0), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BandState state;
    if (c.key) state.settings.key = test::key_text;
    state.settings.publish = c.publish;
    state.settings.enabled = c.enabled;
    if (c.follow) state.settings.follow = other_device;
    // The members are version, leader, milliseconds, counter and choice. In the row that uses this
    // no follow target is set, so the position can only be found through the stamp.
    if (c.leadership) state.settings.leadership = Leadership{1, other_device, 5, 0, "c"};
    auto& peer = state.peers[other_device];
    peer.id = other_device;
    peer.publish = c.peer_publishes;
    peer.position = stamp;
    peer.last_heard = now - c.heard_ago;
    test::PeerFixture fixture(std::move(state));
    const auto show = followed_show(*fixture.shared, now);
    EXPECT_EQ(show.managed, c.managed);
    // At 7 s the position is there and at 8 s it is gone, while `managed` stays true in both rows.
    EXPECT_EQ(show.position.has_value(), c.position);
    if (c.position) {
      EXPECT_EQ(*show.position, stamp);
    }
  }
}

// The recorder app is told the stored choice with every member of its file,
// nothing without one, and nothing once the band state is broken.
TEST(OutputPermission, SampleSourceChoiceForTheRecorder) {
  test::PeerFixture fixture;
  EXPECT_FALSE(sample_source_choice(*fixture.shared).has_value());

  network::sample_choice::Choice choice;
  choice.scope = group;
  choice.leader = {1, device, 1'714'000'000'000, 3, third};
  // This is 2^53 - 1, the top of the range in which a double holds every integer exactly. The
  // expected text has all its digits, so rounding or an exponent would fail the test.
  choice.revision = 9'007'199'254'740'991;
  choice.route = "usb";
  choice.name = "Drums";
  // The guard is a temporary and is released at the end of this line, before the next call needs
  // the band state.
  fixture.shared->band.lock()->sample_source.choice = choice;
  const auto announced = sample_source_choice(*fixture.shared);
  ASSERT_TRUE(announced.has_value());
  // Canonical text has its members in sorted order and no spaces, so the whole answer can be
  // compared as one string; a missing, extra or renamed member fails.
  EXPECT_EQ(core::json::canonical_text(*announced),
            "{\"leader\":{\"choice\":\"" + third + "\",\"counter\":3,\"leader\":\"" + device +
                "\",\"milliseconds\":1714000000000,\"version\":1},\"name\":\"Drums\","
                "\"revision\":9007199254740991,\"route\":\"usb\",\"scope\":\"" +
                group + "\",\"version\":1}");

  // Breaks the lock by throwing while it is held. The choice was stored before, so the empty
  // answer that follows comes from the lock and not from missing data.
  try {
    auto held = fixture.shared->band.lock();
    throw 1;
  } catch (int) {
  }
  EXPECT_FALSE(sample_source_choice(*fixture.shared).has_value());
}

}  // namespace
}  // namespace peer
