/*
 * Sends requests to the peer's network actions by path and JSON body and checks the answer, the
 * live settings and whether a settings file appeared. The usual path is one: a test prepares a
 * BandState, moves it into a PeerFixture that plays one device, calls act, and reads the result
 * back with live_settings. The refusal tables compare the settings as a whole, so even a partial
 * change shows. Hand-over tests also place a hook in the output-stop slot first, because the
 * action asks the output before it reads the request. A test with two devices builds two fixtures
 * that share nothing but the text passed between them.
 */
#include "peer/actions/network_actions.hpp"
#include "peer/actions/cue_transfer.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/following/leader_clock.hpp"
#include "core/following/messages.hpp"
#include "core/text/uuid.hpp"
#include "peer/base/messages.hpp"
#include "peer/requests.hpp"
#include "peer/tests/peer_fixture.hpp"

namespace peer {
namespace {

using core::json::Value;
using test::PeerFixture;

// A band code is the prefix with the key text directly behind it, so a test can spoil either half
// and keep the other good.
const std::string code_text = std::string(band_code_prefix) + test::key_text;

// A device already in a band: key present and link on. Role owner, leader stamp, follow target and
// seeds stay at their defaults, so a test that needs them sets them on its own copy before
// building the fixture.
Config linked() {
  Config s;
  s.name = "Gitaar";
  s.key = test::key_text;
  s.enabled = true;
  s.cue_protocol = 1;
  return s;
}

// Fills in only the settings; the peer table and the damaged mark keep their defaults and are set
// by the caller on the returned state.
BandState with(Config settings) {
  BandState state;
  state.settings = std::move(settings);
  return state;
}

// Returns a copy. The lock guard is a temporary that ends with this statement, so no test still
// holds the band state when it calls the next action.
Config live_settings(PeerFixture& f) { return f.shared->band.lock()->settings; }

// Without a body the action gets JSON null, which is how the tables express a request that carries
// nothing.
core::Result<Value> act(PeerFixture& f, std::string_view path, const Value& body = Value()) {
  return network_action(*f.shared, path, body);
}

// Every refusal names its reason and leaves the live settings and
// peer.json untouched.
TEST(PeerNetworkActions, RefusalsChangeNothing) {
  // Well formed except for the missing code, so a join with it is refused over the code and not
  // over the shape of the body.
  const Value name_only{{"name", "Bas"}};
  struct Case {
    const char* label;
    Config live;
    std::string path;
    Value body;
    std::string_view message;
  };
  // The key behind this prefix is a good one, so the refusal comes from the prefix alone and shows
  // that its case matters.
  const std::string upper_prefix = "DIVADI-PEER-1:" + test::key_text;
  // This device's own id in another spelling, with braces and capitals. That it is still
  // recognised shows the ids are not compared as raw text.
  const std::string braced_self = "{0B8E6F1C-3A1D-4E2B-9F00-AABBCCDDEEFF}";
  const std::vector<Case> cases{
      {"code without key", Config{}, "peer/code", Value(), messages::make_code_first},
      {"status in capitals", Config{}, "peer/STATUS", Value(), messages::unknown_action},
      {"status with a space", Config{}, "peer/status ", Value(), messages::unknown_action},
      {"create while linked, garbage body", linked(), "peer/create", Value("rommel"), messages::unlink_to_change_code},
      {"join while linked", linked(), "peer/join", Value{{"name", "Bas"}, {"code", code_text}},
       messages::unlink_to_change_code},
      {"join body unknown member", Config{}, "peer/join", Value{{"name", "Bas"}, {"extra", 1}},
       messages::check_link_details},
      {"join body without name", Config{}, "peer/join", Value{{"code", code_text}}, messages::check_link_details},
      {"create with a code", Config{}, "peer/create", Value{{"name", "Bas"}, {"code", code_text}},
       messages::new_code_needs_none},
      {"join without code", Config{}, "peer/join", name_only, messages::paste_whole_code},
      {"join prefix in capitals", Config{}, "peer/join", Value{{"name", "Bas"}, {"code", upper_prefix}},
       messages::paste_whole_code},
      {"join all-zero key", Config{}, "peer/join",
       Value{{"name", "Bas"}, {"code", std::string(band_code_prefix) + std::string(64, '0')}},
       messages::band_key_invalid},
      {"join short key", Config{}, "peer/join", Value{{"name", "Bas"}, {"code", std::string(band_code_prefix) + "abc"}},
       messages::band_key_invalid},
      {"seed on port 80", Config{}, "peer/create", Value{{"name", "Bas"}, {"seeds", {"192.168.1.20:80"}}},
       messages::seed_not_local},
      {"public seed", Config{}, "peer/create", Value{{"name", "Bas"}, {"seeds", {"8.8.8.8"}}},
       messages::seed_not_local},
      {"seed no address", Config{}, "peer/create", Value{{"name", "Bas"}, {"seeds", {"band.local"}}},
       messages::seed_unreadable},
      {"join following itself", Config{}, "peer/join",
       Value{{"name", "Bas"}, {"code", code_text}, {"follow", test::device}}, messages::cannot_follow_itself},
      {"join following itself braced", Config{}, "peer/join",
       Value{{"name", "Bas"}, {"code", code_text}, {"follow", braced_self}}, messages::cannot_follow_itself},
      {"settings following itself", linked(), "peer/settings",
       Value{
           {"name", "Bas"}, {"enabled", true}, {"publish", false}, {"follow", test::device}, {"seeds", Value::array()}},
       messages::cannot_follow_itself},
      {"settings body missing seeds", linked(), "peer/settings",
       Value{{"name", "Bas"}, {"enabled", true}, {"publish", false}}, messages::check_network_settings},
      {"blank name on a coupled device", Config{}, "peer/create", Value{{"name", "   "}}, messages::name_this_device},
      {"seventeen seeds", linked(), "peer/settings",
       Value{
           {"name", "Bas"}, {"enabled", true}, {"publish", false}, {"seeds", std::vector<std::string>(17, "10.0.0.2")}},
       messages::check_name_seeds_follow},
  };
  // A new fixture for each row, so a row that wrongly changed something cannot influence the next
  // one.
  for (const auto& c : cases) {
    PeerFixture f(with(c.live));
    const auto answer = act(f, c.path, c.body);
    // Must stop here on failure, since the next line reads the error of a result that would then
    // hold a value.
    ASSERT_FALSE(answer) << c.label;
    EXPECT_EQ(answer.error().message, c.message) << c.label;
    EXPECT_EQ(live_settings(f), c.live) << c.label;
    EXPECT_FALSE(std::filesystem::exists(f.path())) << c.label;
  }
}

// A new band: a fresh lower-case key, this device the MIDI-role root and,
// unless it does not publish, the leader; its code joins another device to
// the same key.
TEST(PeerNetworkActions, CreateThenJoinWithTheCode) {
  PeerFixture leader;
  // One seed is padded with spaces and one is empty, as form fields often are.
  const auto view = act(leader, "peer/create", Value{{"name", "Gitaar"}, {"seeds", {" 192.168.1.20 ", ""}}});
  ASSERT_TRUE(view) << view.error().message;
  EXPECT_TRUE((*view)["network"].is_object());
  const Config made = live_settings(leader);
  ASSERT_TRUE(made.key);
  EXPECT_TRUE(parse_band_key(*made.key));
  // The expected key is made by the same function from fixed inputs, so it needs no literal here.
  // The object is made on the heap to get an lvalue that lives until the end of the statement; a
  // plain temporary cannot bind to a non-const reference.
  EXPECT_EQ(*made.key, new_band_key(*std::make_unique<test::FixedInputs>()));
  EXPECT_TRUE(made.enabled && made.publish && !made.auto_follow && !made.bootstrap_blocked);
  // Two entries went in and one seed comes out: the spaces are trimmed, the empty entry is
  // dropped, and the address without a port gets the default one.
  EXPECT_EQ(made.seeds, (std::vector<Seed>{{{192, 168, 1, 20}, default_session_port}}));
  // A root with an empty transfer list means the root itself holds the MIDI role.
  EXPECT_EQ(made.cue_owner, (Ownership{test::device, {}, false}));
  ASSERT_TRUE(made.leadership);
  EXPECT_EQ(made.leadership->leader, test::device);
  EXPECT_TRUE(std::filesystem::exists(leader.path()));

  const auto code = act(leader, "peer/code");
  ASSERT_TRUE(code);
  PeerFixture member;
  // Spaces in front and a line break behind, as a copied code often has; the join must still find
  // the same key.
  const std::string pasted = "  " + (*code)["code"].get<std::string>() + "\n";
  ASSERT_TRUE(act(member, "peer/join", Value{{"name", "Bas"}, {"code", pasted}}));
  const Config joined = live_settings(member);
  EXPECT_EQ(joined.key, made.key);
  // The code carries a key and nothing else, so the new member has no role owner and no leader
  // stamp yet, and does not publish.
  EXPECT_FALSE(joined.publish || joined.cue_owner || joined.leadership);
  EXPECT_TRUE(joined.auto_follow);
  EXPECT_EQ(joined.cue_protocol, 1);

  PeerFixture quiet;
  ASSERT_TRUE(act(quiet, "peer/create", Value{{"name", "Toetsen"}, {"publish", false}}));
  // Not publishing removes only the leader stamp; the next check shows that the role root is
  // recorded all the same, so the two must not be tied together.
  EXPECT_FALSE(live_settings(quiet).leadership);
  EXPECT_EQ(live_settings(quiet).cue_owner, (Ownership{test::device, {}, false}));
}

// How a join sets its follow mode, and that the key is stored lower case.
TEST(PeerNetworkActions, JoinFollowMode) {
  std::string upper_key = test::key_text;
  // Digits pass through toupper unchanged; only the letters of the key differ from the stored
  // form.
  for (auto& c : upper_key) c = static_cast<char>(std::toupper(c));
  struct Case {
    Value extra;
    std::optional<std::string> follow;
    bool auto_follow;
  };
  // Following automatically is the default of a join. In the last row the request asks for both a
  // named device and automatic following; the named device wins and auto_follow ends up false.
  const std::vector<Case> cases{
      {Value::object(), std::nullopt, true},
      {Value{{"auto_follow", false}}, std::nullopt, false},
      {Value{{"follow", test::other_device}, {"auto_follow", true}}, test::other_device, false},
  };
  for (const auto& c : cases) {
    PeerFixture f;
    Value body{{"name", "Bas"}, {"code", std::string(band_code_prefix) + upper_key}};
    // Merges the extra members into the body. The empty object of the first row adds nothing,
    // which makes it the test of the defaults.
    body.update(c.extra);
    ASSERT_TRUE(act(f, "peer/join", body)) << c.extra.dump();
    const Config s = live_settings(f);
    EXPECT_EQ(s.key, test::key_text);
    EXPECT_EQ(s.follow, c.follow) << c.extra.dump();
    EXPECT_EQ(s.auto_follow, c.auto_follow) << c.extra.dump();
  }
}

// Settings keep the key and the role; a device that starts publishing takes
// the lead, one that already published turns to the stamped leader.
TEST(PeerNetworkActions, SettingsAndLeadership) {
  Config base = linked();
  base.cue_owner = Ownership{test::device, {}, false};
  test::FixedInputs clock;
  // No earlier stamp is passed in, so this is a first stamp, in the name of the other device.
  auto other_stamp = core::following::next_leader_stamp(std::nullopt, test::other_device, clock);
  ASSERT_TRUE(other_stamp);
  base.leadership = *other_stamp;
  // The same request serves both cases and names no key, role or leader, so whatever the settings
  // hold of those afterwards was kept or decided by the action.
  const Value publish{{"name", "Bas"}, {"enabled", true}, {"publish", true}, {"seeds", {"10.0.0.2:2000"}}};

  struct Case {
    bool live_publish;
    std::string leader;
    bool publish;
    std::optional<std::string> follow;
  };
  // Both cases ask to publish while the stored stamp names the other device. In the first,
  // publishing was off, so the request is a new choice: this device gets the stamp and follows
  // nobody. In the second it was already on, so nothing new was chosen: the stamp stays, publish
  // turns false and the device follows the stamped leader.
  for (const auto& c :
       {Case{false, test::device, true, std::nullopt}, Case{true, test::other_device, false, test::other_device}}) {
    Config live = base;
    live.publish = c.live_publish;
    PeerFixture f(with(live));
    ASSERT_TRUE(act(f, "peer/settings", publish));
    const Config s = live_settings(f);
    EXPECT_EQ(s.name, "Bas");
    EXPECT_EQ(s.key, base.key);
    EXPECT_EQ(s.cue_owner, base.cue_owner);
    EXPECT_EQ(s.seeds, (std::vector<Seed>{{{10, 0, 0, 2}, 2000}}));
    ASSERT_TRUE(s.leadership);
    EXPECT_EQ(s.leadership->leader, c.leader);
    EXPECT_EQ(s.publish, c.publish);
    EXPECT_EQ(s.follow, c.follow);
    EXPECT_FALSE(s.auto_follow);
  }
}

// Forgetting saves the defaults, blocked from bootstrapping, on any device;
// afterwards there is no code to show.
TEST(PeerNetworkActions, ForgetLeavesTheBand) {
  // The second round starts from plain defaults, so forgetting must also work on a device that
  // never had a key.
  for (const Config& live : {linked(), Config{}}) {
    PeerFixture f(with(live));
    // The body is a bare string on purpose; this action succeeds whatever the body holds.
    ASSERT_TRUE(act(f, "peer/forget", Value("genegeerd")));
    // Starting from defaults and comparing the whole Config proves that key, name and link are
    // gone, not only that the block was set.
    Config expected;
    expected.bootstrap_blocked = true;
    EXPECT_EQ(live_settings(f), expected);
    EXPECT_TRUE(std::filesystem::exists(f.path()));
    EXPECT_EQ(act(f, "peer/code").error().message, messages::make_code_first);
  }
}

// Mode requests that are refused change nothing.
TEST(PeerModeChange, Refusals) {
  struct Case {
    const char* label;
    Config live;
    bool settings_damaged;
    Value body;
    std::string_view message;
  };
  // The mode word is matched exactly, without trimming or folding case. A name is treated
  // differently: a single space counts as no name. The damaged row still has a key in its settings
  // and is refused nevertheless, so having a key is not enough.
  const std::vector<Case> cases{
      {"capital word", linked(), false, Value{{"mode", "Lead"}}, messages::choose_a_mode},
      {"trailing space", linked(), false, Value{{"mode", "lead "}}, messages::choose_a_mode},
      {"unknown member", linked(), false, Value{{"mode", "lead"}, {"x", 1}}, messages::choose_a_mode},
      {"no body", linked(), false, Value(), messages::choose_a_mode},
      {"no band key", Config{}, false, Value{{"mode", "lead"}}, messages::link_with_band_first},
      {"damaged settings", linked(), true, Value{{"mode", "follow"}}, messages::link_with_band_first},
      {"empty name", linked(), false, Value{{"mode", "self"}, {"name", " "}}, messages::name_this_device},
      {"public seed", linked(), false, Value{{"mode", "self"}, {"seeds", {"1.2.3.4"}}}, messages::seed_not_local},
  };
  for (const auto& c : cases) {
    BandState state = with(c.live);
    // The mark sits beside the settings in BandState and not in Config, so it has to be set
    // separately, before the state moves into the fixture.
    state.settings_damaged = c.settings_damaged;
    PeerFixture f(std::move(state));
    const auto answer = act(f, "peer/mode", c.body);
    ASSERT_FALSE(answer) << c.label;
    EXPECT_EQ(answer.error().message, c.message) << c.label;
    EXPECT_EQ(live_settings(f), c.live) << c.label;
    EXPECT_FALSE(std::filesystem::exists(f.path())) << c.label;
  }
}

// What each mode leaves in the settings, by the stored leadership.
TEST(PeerModeChange, ModesAndLeadership) {
  test::FixedInputs clock;
  const auto other_stamp = core::following::next_leader_stamp(std::nullopt, test::other_device, clock);
  const auto own_stamp = core::following::next_leader_stamp(std::nullopt, test::device, clock);
  // Both stamps are dereferenced in the table below, so the test must stop if either could not be
  // made.
  ASSERT_TRUE(other_stamp && own_stamp);
  struct Case {
    const char* mode;
    std::optional<Leadership> stored;
    bool publish;
    bool auto_follow;
    std::optional<std::string> follow;
  };
  // Following uses the stored stamp: with the other device's stamp the follow target becomes that
  // device and auto_follow is off. With this device's own stamp, or none, there is nobody to name,
  // since a device cannot follow itself, so auto_follow goes on instead.
  const std::vector<Case> cases{
      {"self", *other_stamp, false, false, std::nullopt}, {"follow", *other_stamp, false, false, test::other_device},
      {"follow", *own_stamp, false, true, std::nullopt},  {"follow", std::nullopt, false, true, std::nullopt},
      {"lead", *other_stamp, true, false, std::nullopt},
  };
  for (const auto& c : cases) {
    Config live = linked();
    // The device starts out following the other one, so modes that should end with no follow
    // target have to clear it; a forgotten reset would show.
    live.follow = test::other_device;
    live.leadership = c.stored;
    // The role belongs to the other device here. Choosing a mode, even to lead, must not move the
    // MIDI role.
    live.cue_owner = Ownership{test::other_device, {}, false};
    PeerFixture f(with(live));
    const auto view = act(f, "peer/mode", Value{{"mode", c.mode}});
    ASSERT_TRUE(view) << c.mode << ": " << view.error().message;
    EXPECT_TRUE((*view)["network"].is_object());
    const Config s = live_settings(f);
    EXPECT_EQ(s.publish, c.publish) << c.mode;
    EXPECT_EQ(s.auto_follow, c.auto_follow) << c.mode;
    EXPECT_EQ(s.follow, c.follow) << c.mode;
    EXPECT_EQ(s.name, live.name) << c.mode;
    EXPECT_EQ(s.cue_owner, live.cue_owner) << c.mode;
    // Only leading writes a new stamp. The other modes must leave the stored one exactly as it
    // was, including its absence.
    if (c.publish) {
      ASSERT_TRUE(s.leadership);
      EXPECT_EQ(s.leadership->leader, test::device);
    } else {
      EXPECT_EQ(s.leadership, c.stored) << c.mode;
    }
  }
}

// Leading again makes a newer stamp; a name and seeds in the request
// replace the stored ones.
TEST(PeerModeChange, LeadTwiceAndRename) {
  PeerFixture f(with(linked()));
  ASSERT_TRUE(act(f, "peer/mode", Value{{"mode", "lead"}}));
  // A copy, taken before the second request replaces the stamp in the live settings.
  const auto first = live_settings(f).leadership;
  ASSERT_TRUE(act(f, "peer/mode", Value{{"mode", "lead"}, {"name", "Drums"}, {"seeds", {"10.0.0.9"}}}));
  const Config s = live_settings(f);
  ASSERT_TRUE(first && s.leadership);
  // The time may be equal, because both requests can get the same millisecond from the clock. The
  // counter then has to decide which stamp is newer, so it must be exactly one higher.
  EXPECT_GE(s.leadership->milliseconds, first->milliseconds);
  if (s.leadership->milliseconds == first->milliseconds) {
    EXPECT_EQ(s.leadership->counter, first->counter + 1);
  }
  // Each choice to lead gets its own id, even when the same device chooses twice.
  EXPECT_NE(s.leadership->choice, first->choice);
  EXPECT_EQ(s.name, "Drums");
  EXPECT_EQ(s.seeds, (std::vector<Seed>{{{10, 0, 0, 9}, default_session_port}}));
}

// Never entered in the peer table by these tests, so it serves as the unknown receiver and as a
// foreign root.
const std::string third_device = "2d0a8b3e-5c3f-4a4d-9b22-ccddeeff0011";

// A band whose MIDI role this device holds, with the other device in the
// peer table as last heard `ago` before now.
BandState role_holder(Clock::duration ago = std::chrono::seconds(1), bool cue_capable = true) {
  Config live = linked();
  live.cue_owner = Ownership{test::device, {}, false};
  BandState state = with(live);
  PeerEntry entry;
  entry.id = test::other_device;
  entry.cue_capable = cue_capable;
  // The action reads its own, later time, so the real age is at least `ago`. A row with 8 s is
  // therefore surely too old, and one with 1 s keeps ample room below the limit.
  entry.last_heard = Clock::now() - ago;
  state.peers.emplace(entry.id, entry);
  return state;
}

// The request states which role history the sender believes in, and the action compares it with
// the stored one. This writes an Ownership in that form, so a test can send the true history or
// one that differs in a single point.
Value transfer_body(const Ownership& expected, const std::string& to = test::other_device) {
  // Starts as an explicit array, so a history without transfers is sent as an empty list and not
  // as null.
  Value transfers = Value::array();
  for (const auto& t : expected.transfers) transfers.push_back(Value{{"id", t.id}, {"from", t.from}, {"to", t.to}});
  return Value{{"to", to},
               {"expected", Value{{"root", expected.root}, {"transfers", transfers}, {"conflict", expected.conflict}}}};
}

// The counter is captured by reference and must live as long as the hook can be called; the
// refusal text is copied into it.
void install_counting_hook(PeerFixture& f, int& calls, std::optional<std::string> refusal = std::nullopt) {
  EXPECT_TRUE(set_hook<OutputStopHook>(f.shared->output_stop_hook, [&calls, refusal]() -> core::Result<void> {
    // Counted before the refusal, so an output that says no still counts as asked.
    ++calls;
    if (refusal) return core::fail(*refusal);
    return core::ok();
  }));
}

// Every refusal of a hand-over leaves the role, the settings and peer.json
// as they were; once the output answered, it stays switched off, whatever
// the body held.
TEST(PeerCueTransfer, RefusalsLeaveTheOutputOff) {
  // Three histories for the comparison: the true one, one differing only in its conflict mark, and
  // one with an extra transfer to the third device.
  const Ownership own{test::device, {}, false};
  Ownership conflicting = own;
  conflicting.conflict = true;
  const Ownership handed_on{
      test::device, {{"4e0b9c4f-6d40-4b5e-8c33-ddeeff001122", test::device, third_device}}, false};
  struct Case {
    const char* label;
    BandState state;
    Value body;
    std::string_view message;
    bool hook = true;
    std::optional<std::string> hook_refusal{};
  };
  BandState without_role = role_holder();
  without_role.settings.cue_owner.reset();
  BandState held_elsewhere = role_holder();
  held_elsewhere.settings.cue_owner = Ownership{third_device, {}, false};
  std::vector<Case> cases;
  // With an unreadable body and no hook, the answer is about the output: the hook is needed before
  // the body is looked at.
  cases.push_back({"no output hook", role_holder(), Value("rommel"), messages::output_not_ready, false});
  cases.push_back({"output refuses", role_holder(), transfer_body(own), "Uitvoer weigert", true, "Uitvoer weigert"});
  cases.push_back({"unreadable body", role_holder(), Value{{"to", test::other_device}}, messages::check_midi_transfer});
  cases.push_back({"extra member", role_holder(),
                   [&] {
                     Value b = transfer_body(own);
                     b["x"] = 1;
                     return b;
                   }(),
                   messages::check_midi_transfer});
  cases.push_back({"no role recorded", std::move(without_role), transfer_body(own), messages::midi_device_not_set});
  cases.push_back(
      {"only the conflict mark differs", role_holder(), transfer_body(conflicting), messages::midi_role_changed});
  cases.push_back(
      {"a hand-over the device never saw", role_holder(), transfer_body(handed_on), messages::midi_role_changed});
  cases.push_back(
      {"another root", role_holder(), transfer_body(Ownership{third_device, {}, false}), messages::midi_role_changed});
  cases.push_back(
      {"unknown receiver", role_holder(), transfer_body(own, third_device), messages::connect_new_midi_device});
  cases.push_back({"receiver quiet for 8 s", role_holder(std::chrono::seconds(8)), transfer_body(own),
                   messages::new_device_connected_and_capable});
  cases.push_back({"receiver without the cue channel", role_holder(std::chrono::seconds(1), false), transfer_body(own),
                   messages::new_device_connected_and_capable});
  // The stated history matches the stored one here, so the request passes the comparison and fails
  // only because this device is not the holder.
  cases.push_back({"another device holds the role", std::move(held_elsewhere),
                   transfer_body(Ownership{third_device, {}, false}),
                   core::following::messages::only_midi_device_hands_over});
  for (auto& c : cases) {
    // Must be copied before the next line moves the state away.
    const Config before = c.state.settings;
    PeerFixture f(std::move(c.state));
    int calls = 0;
    if (c.hook) install_counting_hook(f, calls, c.hook_refusal);
    const auto answer = act(f, "peer/cue_transfer", c.body);
    ASSERT_FALSE(answer) << c.label;
    EXPECT_EQ(answer.error().message, c.message) << c.label;
    // One call in each row with a hook, also when the body could not be read: the output is
    // stopped first and judged afterwards.
    EXPECT_EQ(calls, c.hook ? 1 : 0) << c.label;
    EXPECT_EQ(live_settings(f), before) << c.label;
    // The library's binding must not be written either, or settings and library would disagree
    // about the holder.
    EXPECT_EQ(f.library->sets, 0) << c.label;
    EXPECT_FALSE(std::filesystem::exists(f.path())) << c.label;
  }
}

// A receiver counts as heard while fewer than 8 whole seconds have passed:
// 7.999 s still does, 8 s no longer.
TEST(PeerCueTransfer, ReceiverHeardWithinSevenWholeSeconds) {
  for (const auto& [ago, taken] :
       {std::pair{std::chrono::milliseconds(7999), true}, std::pair{std::chrono::milliseconds(8000), false}}) {
    BandState state = role_holder();
    const auto heard = state.peers.at(test::other_device).last_heard;
    PeerFixture f(role_holder());
    // Calls the function beneath the action with a chosen time. Using last_heard plus the wanted
    // age makes the age exact; through act the running clock would push 7.999 s over the limit now
    // and then.
    const auto next =
        hand_over_midi_role(*f.shared, state, transfer_body(Ownership{test::device, {}, false}), heard + ago);
    EXPECT_EQ(next.ok(), taken) << ago.count();
    if (!taken) {
      EXPECT_EQ(next.error().message, messages::new_device_connected_and_capable);
    }
  }
}

// The holder hands the role to a device heard a second ago: one new
// hand-over under a fresh id, stored in peer.json and in the library's binding.
TEST(PeerCueTransfer, HandsTheRoleOver) {
  PeerFixture f(role_holder());
  int calls = 0;
  install_counting_hook(f, calls);
  const auto view = act(f, "peer/cue_transfer", transfer_body(Ownership{test::device, {}, false}));
  ASSERT_TRUE(view) << view.error().message;
  EXPECT_TRUE((*view)["network"].is_object());
  EXPECT_EQ(calls, 1);
  const auto owner = live_settings(f).cue_owner;
  ASSERT_TRUE(owner);
  // Must hold before the first transfer is read by index.
  ASSERT_EQ(owner->transfers.size(), 1u);
  const auto& handover = owner->transfers[0];
  EXPECT_TRUE(core::text::is_uuid_text(handover.id));
  EXPECT_EQ(handover.from, test::device);
  EXPECT_EQ(handover.to, test::other_device);
  // The root never changes with a hand-over. The holder follows from the list: root is this
  // device, its one transfer goes to the other device, so that one now holds the role.
  EXPECT_EQ(owner->root, test::device);
  ASSERT_TRUE(f.library->binding);
  // Both stores must carry the same history, fresh transfer id included.
  EXPECT_EQ(f.library->binding->ownership, *owner);
  EXPECT_TRUE(std::filesystem::exists(f.path()));

  // The role is no longer this device's to give.
  const auto again = act(f, "peer/cue_transfer", transfer_body(*owner));
  // The body repeats the history just stored, so it is not refused as changed; the refusal is
  // about who holds the role.
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, core::following::messages::only_midi_device_hands_over);
  // The refused second attempt also stopped the output, which makes two calls.
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace peer
