#include "peer/live/cue_ownership_step.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "network/wire/typed.hpp"
#include "peer/live/frames.hpp"
#include "peer/session/session_hub.hpp"
#include "peer/tests/live_seam.hpp"
#include "peer/tests/memory_duplex.hpp"

namespace peer {
namespace {

using test::Device;

const std::string a_id = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";  // dials
const std::string b_id = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";  // answers
const std::string c_id = "2d0a8b3e-5c3f-4a4d-9b22-ccddeeff0011";

core::records::Transfer hand(const std::string& n, const std::string& from, const std::string& to) {
  return {"3e1b9c4f-6d40-4b5e-8c33-0000000000" + n, from, to};
}
Ownership role(const std::string& root, std::vector<core::records::Transfer> transfers = {}, bool conflict = false) {
  return Ownership{root, std::move(transfers), conflict};
}
Ownership conflicted(Ownership o) {
  o.conflict = true;
  return o;
}

std::string message_of(const core::Result<void>& result) { return result.ok() ? "" : result.error().message; }

struct Pair {
  Device dialer{a_id};
  Device answerer{b_id};
  test::FakeClock clock;
  std::optional<test::MemoryDuplex> duplex =
      test::open_duplex(*parse_band_key(test::key_text), *parse_band_key(test::key_text), clock);
  int dialer_stops = 0, answerer_stops = 0;

  Pair() {
    for (auto* d : {&dialer, &answerer}) {
      auto band = d->peer.shared->band.lock();
      band->peers[a_id].id = a_id;
      band->peers[b_id].id = b_id;
    }
    stop_hook(dialer, dialer_stops);
    stop_hook(answerer, answerer_stops);
  }
  static void stop_hook(Device& d, int& count) {
    EXPECT_TRUE(set_hook<OutputStopHook>(d.peer.shared->output_stop_hook, [&count]() -> core::Result<void> {
                  ++count;
                  return core::ok();
                }).ok());
  }
  static void own(Device& d, std::optional<Ownership> owner, std::optional<std::string> follow = {}) {
    auto band = d.peer.shared->band.lock();
    band->settings.cue_owner = std::move(owner);
    band->settings.follow = std::move(follow);
  }
  static std::optional<Ownership> stored(Device& d) { return d.peer.shared->band.lock()->settings.cue_owner; }
  static bool capable(Device& d, const std::string& id) { return d.peer.shared->band.lock()->peers[id].cue_capable; }

  // Up to this step by default: a save ends the session at the next one.
  test::PairOutcome run(std::span<const StepEntry> dialer_steps = std::span(session_steps).first(4),
                        std::span<const StepEntry> answerer_steps = std::span(session_steps).first(4)) {
    SessionHub d(dialer.context(true, 17001), dialer_steps);
    SessionHub a(answerer.context(false, 17002), answerer_steps);
    return test::run_pair(d, a, *duplex, clock);
  }
};

// From every start the two devices end with the same role, or each keeps
// its own marked as a conflict; the output goes off exactly where the stored
// role changed, and a device without a role takes a peer's only from a
// device it may trust with it.
TEST(CueOwnershipStep, ConvergesFromStartStates) {
  const Ownership a_to_b = role(a_id, {hand("01", a_id, b_id)});
  const Ownership a_to_c = role(a_id, {hand("02", a_id, c_id)});
  struct Case {
    const char* what;
    std::optional<Ownership> dialer, answerer;
    std::optional<std::string> dialer_follows;
    std::optional<Ownership> dialer_after, answerer_after;
  } cases[] = {
      {"no role anywhere", {}, {}, {}, {}, {}},
      {"the answerer created the role", {}, role(b_id), {}, role(b_id), role(b_id)},
      {"the dialer created the role", role(a_id), {}, {}, role(a_id), role(a_id)},
      {"a role rooted in a third device is not taken", {}, role(c_id), {}, {}, role(c_id)},
      {"unless the device follows its root", {}, role(c_id), c_id, role(c_id), role(c_id)},
      {"a role naming the receiver without hand-over is not taken", {}, role(a_id), {}, {}, role(a_id)},
      {"a role handed to the receiver is", {}, a_to_b, {}, a_to_b, a_to_b},
      {"the longer history wins", role(a_id), a_to_b, {}, a_to_b, a_to_b},
      {"both hold the same history", a_to_b, a_to_b, {}, a_to_b, a_to_b},
      {"diverging histories keep their own, in conflict", a_to_b, a_to_c, {}, conflicted(a_to_b), conflicted(a_to_c)},
      {"different roots keep their own, in conflict",
       role(a_id),
       role(b_id),
       {},
       conflicted(role(a_id)),
       conflicted(role(b_id))},
      {"a conflict spreads through a longer history",
       conflicted(role(a_id)),
       a_to_b,
       {},
       conflicted(role(a_id)),
       conflicted(a_to_b)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pair p;
    Pair::own(p.dialer, c.dialer, c.dialer_follows);
    Pair::own(p.answerer, c.answerer);
    const auto outcome = p.run();
    EXPECT_EQ(message_of(outcome.dialer), "");
    EXPECT_EQ(message_of(outcome.answerer), "");
    EXPECT_EQ(Pair::stored(p.dialer), c.dialer_after);
    EXPECT_EQ(Pair::stored(p.answerer), c.answerer_after);
    EXPECT_EQ(p.dialer_stops, c.dialer_after != c.dialer ? 1 : 0);
    EXPECT_EQ(p.answerer_stops, c.answerer_after != c.answerer ? 1 : 0);
    EXPECT_EQ(p.dialer.peer.shared->changed.load(), c.dialer_after != c.dialer);
    EXPECT_TRUE(Pair::capable(p.dialer, b_id));
    EXPECT_TRUE(Pair::capable(p.answerer, a_id));
    // What was saved is the library's binding as well.
    if (c.dialer_after != c.dialer) {
      ASSERT_TRUE(p.dialer.peer.library->binding);
      EXPECT_EQ(p.dialer.peer.library->binding->ownership, *c.dialer_after);
    }
  }
}

// A step that sends the given text as the answerer's frame and then waits.
template <const char* Text>
class FixedFrame final : public SessionStep {
 public:
  core::Result<StepState> begin(SessionRun&, Outbox& out) override {
    out.emplace_back(Text);
    return StepState::waiting;
  }
  core::Result<StepState> take(SessionRun&, std::string_view, Outbox&) override { return StepState::done; }
  Loss lost_receive(const SessionRun&) const override { return Loss::ends_step; }
};

constexpr char extra_member[] =
    R"({"cue_ownership":1,"ownership":{"root":"1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00","transfers":[]},"more":1})";
constexpr char protocol_300[] =
    R"({"cue_ownership":300,"ownership":{"root":"1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00","transfers":[]}})";
constexpr char transfer_without_to[] =
    R"({"cue_ownership":1,"ownership":{"root":"1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00","transfers":[{"id":"3e1b9c4f-6d40-4b5e-8c33-000000000001","from":"1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00"}]}})";
constexpr char protocol_2[] = R"({"cue_ownership":2,"ownership":null})";
constexpr char repeated_transfer[] =
    R"({"cue_ownership":1,"ownership":{"root":"1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00","transfers":[)"
    R"({"id":"3e1b9c4f-6d40-4b5e-8c33-000000000001","from":"1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00","to":"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff"},)"
    R"({"id":"3e1b9c4f-6d40-4b5e-8c33-000000000001","from":"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff","to":"1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00"}]}})";
constexpr char no_ownership_member[] = R"({"cue_ownership":1})";

template <const char* Text>
std::unique_ptr<SessionStep> make_fixed() {
  return std::make_unique<FixedFrame<Text>>();
}

// What the dialer makes of the answerer's frame: an unreadable one ends the
// step quietly and sends nothing back; another protocol or an invalid role
// ends the session, with nothing stored and the peer not marked capable.
TEST(CueOwnershipStep, PeerFrames) {
  struct Case {
    const char* what;
    std::unique_ptr<SessionStep> (*frame)();
    const char* dialer_text;
    bool capable;
  } cases[] = {
      {"an extra member", make_fixed<extra_member>, "", false},
      {"a protocol number past 255", make_fixed<protocol_300>, "", false},
      {"a transfer without `to`", make_fixed<transfer_without_to>, "", false},
      {"no ownership member reads as none", make_fixed<no_ownership_member>, "", true},
      {"protocol 2", make_fixed<protocol_2>, "Onbekend MIDI-koppelprotocol", false},
      {"a hand-over id given twice", make_fixed<repeated_transfer>, "Ongeldige MIDI-overdracht", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pair p;
    const std::array<StepEntry, 4> answerer_steps{
        {session_steps[0], session_steps[1], session_steps[2], {"fixed", c.frame}}};
    const int sent_before_cue = 1;  // the greeting's Hello; the libraries are equal
    const auto outcome = p.run(std::span(session_steps).first(4), answerer_steps);
    EXPECT_EQ(message_of(outcome.dialer), c.dialer_text);
    EXPECT_FALSE(Pair::stored(p.dialer));
    EXPECT_EQ(p.dialer_stops, 0);
    EXPECT_EQ(Pair::capable(p.dialer, b_id), c.capable);
    // Only a frame that was read is answered.
    const bool answered = c.capable || std::string(c.dialer_text) == "Onbekend MIDI-koppelprotocol";
    EXPECT_EQ(p.duplex->dialer.messages_sent, sent_before_cue + (answered ? 1 : 0));
  }
}

// A role change switches the output off before anything is stored: a hook
// that fails, or a band link that moved on while it ran, ends the session
// with nothing saved; a poisoned hook slot is "Herstart de bandapp".
TEST(CueOwnershipStep, OutputOffBeforeTheSave) {
  struct Case {
    const char* what;
    std::function<core::Result<void>(Device&)> hook;  // none: the slot is poisoned
    const char* text;
  } cases[] = {
      {"the output cannot be switched off", [](Device&) { return core::fail("Uitvoer weigert"); }, "Uitvoer weigert"},
      {"another save moved the band link meanwhile",
       [](Device& d) {
         ++d.peer.shared->band.lock()->link_generation;
         return core::ok();
       },
       "Netwerkkoppeling is gewijzigd"},
      {"a poisoned hook slot", nullptr, "Herstart de bandapp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pair p;
    Pair::own(p.answerer, role(b_id));
    if (c.hook) {
      Device* d = &p.dialer;
      ASSERT_TRUE(set_hook<OutputStopHook>(p.dialer.peer.shared->output_stop_hook, [d, hook = c.hook] {
                    return hook(*d);
                  }).ok());
    } else {
      try {
        auto held = p.dialer.peer.shared->output_stop_hook.lock();
        throw 1;
      } catch (int) {
      }
    }
    const auto outcome = p.run();
    EXPECT_EQ(message_of(outcome.dialer), c.text);
    EXPECT_FALSE(Pair::stored(p.dialer));
    EXPECT_FALSE(p.dialer.peer.library->binding);
    EXPECT_FALSE(p.dialer.peer.shared->changed.load());
  }
}

// Without an output hook installed the role is taken and saved all the same.
TEST(CueOwnershipStep, NoHookYet) {
  Pair p;
  *p.dialer.peer.shared->output_stop_hook.lock() = nullptr;
  Pair::own(p.answerer, role(b_id));
  const auto outcome = p.run();
  EXPECT_EQ(message_of(outcome.dialer), "");
  EXPECT_EQ(Pair::stored(p.dialer), role(b_id));
}

// A save starts a new band link, so a later step of the same session finds
// it moved and ends the session; the service dials again for the rest.
TEST(CueOwnershipStep, SaveEndsTheSessionAtTheNextStep) {
  Pair p;
  Pair::own(p.answerer, role(b_id));
  const auto outcome = p.run(session_steps, session_steps);
  EXPECT_EQ(message_of(outcome.dialer), "Netwerkkoppeling is gewijzigd");
  EXPECT_EQ(Pair::stored(p.dialer), role(b_id));
}

// Transport failures inside a live step: the answerer's send and receive and
// the dialer's receive end the step with success, the dialer's send ends the
// session; either way the channel is broken and no later step runs.
TEST(CueOwnershipStep, TransportFailures) {
  const std::array<StepEntry, 2> two_steps{{session_steps[3], session_steps[3]}};
  auto hub_for = [&](Device& d, bool initiator) {
    auto context = d.context(initiator);
    return SessionHub(std::move(context), two_steps);
  };
  auto with_peer = [](SessionHub& hub) {
    const_cast<SessionRun&>(hub.run()).peer_hello = Hello{1, b_id, "", 0, "", std::nullopt};
  };
  std::string frame;
  live::write_cue_frame(frame, live::CueOwnershipFrame{1, role(b_id)});

  Pair p;
  {
    SessionHub answerer = hub_for(p.answerer, false);
    with_peer(answerer);
    const Progress first = answerer.start();
    ASSERT_EQ(first.send.size(), 1u);
    const Progress lost = answerer.lost_send(first, 0, "Netwerkverbinding onderbroken");
    EXPECT_TRUE(lost.finished);
    EXPECT_FALSE(lost.failure);
    EXPECT_TRUE(lost.send.empty());
  }
  {
    SessionHub answerer = hub_for(p.answerer, false);
    with_peer(answerer);
    (void)answerer.start();
    const Progress lost = answerer.lost_receive("Synchronisatie duurde te lang");
    EXPECT_TRUE(lost.finished);
    EXPECT_TRUE(lost.send.empty());
  }
  {
    SessionHub dialer = hub_for(p.dialer, true);
    with_peer(dialer);
    EXPECT_TRUE(dialer.start().send.empty());
    const Progress lost = dialer.lost_receive("Netwerkverbinding onderbroken");
    EXPECT_TRUE(lost.finished);
    EXPECT_TRUE(lost.send.empty());
  }
  {
    SessionHub dialer = hub_for(p.dialer, true);
    with_peer(dialer);
    (void)dialer.start();
    const Progress answered = dialer.receive(frame);
    // The answer goes out, and the second step waits for the peer's frame.
    ASSERT_EQ(answered.send.size(), 1u);
    EXPECT_FALSE(answered.finished);
    const Progress lost = dialer.lost_send(answered, 0, "Netwerkverbinding onderbroken");
    EXPECT_EQ(lost.failure, "Netwerkverbinding onderbroken");
    EXPECT_TRUE(lost.send.empty());
  }
}

// A peer that closes the connection after the library exchange: the live
// step ends quietly on both sides and the session counts as done.
TEST(CueOwnershipStep, PeerGoneAfterTheLibrary) {
  Pair p;
  Pair::own(p.answerer, role(b_id));
  const auto outcome = p.run(std::span(session_steps).first(4), std::span(session_steps).first(3));
  EXPECT_EQ(message_of(outcome.dialer), "");
  EXPECT_EQ(message_of(outcome.answerer), "");
  EXPECT_FALSE(Pair::stored(p.dialer));
}

// The frame's written form: `conflict` only when set, null for no role.
TEST(CueOwnershipStep, FrameText) {
  struct Case {
    std::optional<Ownership> ownership;
    const char* text;
  } cases[] = {
      {{}, R"({"cue_ownership":1,"ownership":null})"},
      {role("r"), R"({"cue_ownership":1,"ownership":{"root":"r","transfers":[]}})"},
      {conflicted(role("r", {{"i", "r", "t"}})),
       R"({"cue_ownership":1,"ownership":{"root":"r","transfers":[{"id":"i","from":"r","to":"t"}],"conflict":true}})"},
  };
  for (const auto& c : cases) {
    std::string text;
    live::write_cue_frame(text, {1, c.ownership});
    EXPECT_EQ(text, c.text);
    auto back = network::wire::parse_record(text, live::read_cue_frame);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->ownership, c.ownership);
  }
}

}  // namespace
}  // namespace peer
