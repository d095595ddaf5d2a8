#include "peer/live/show_leadership.hpp"

#include <gtest/gtest.h>

#include <string>

#include "peer/session/session_hub.hpp"
#include "peer/tests/live_seam.hpp"
#include "peer/tests/memory_duplex.hpp"

namespace peer {
namespace {

using test::Device;

const std::string a_id = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string b_id = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";
const std::string c_id = "2d0a8b3e-5c3f-4a4d-9b22-ccddeeff0011";
const std::string choice_1 = "3e1b9c4f-6d40-4b5e-8c33-000000000001";
const std::string choice_2 = "3e1b9c4f-6d40-4b5e-8c33-000000000002";

Leadership stamp(std::uint64_t ms, std::uint32_t counter, std::string leader = b_id, std::string choice = choice_1) {
  return Leadership{1, std::move(leader), ms, counter, std::move(choice)};
}
live::Endpoint endpoint_of(std::string id, std::string name = "Drums", SocketAddress at = {{192, 168, 1, 20}, 17768}) {
  return live::Endpoint{std::move(id), std::move(name), at};
}

std::string message_of(const core::Result<bool>& result) { return result.ok() ? "" : result.error().message; }

enum class Mode { own_control, follow_other, lead };

// A peer's stamp is taken unless the stored one is newer; taking it turns
// a following or leading device to the new leader, and only then is the
// leader's endpoint entered in the table (not live yet).
TEST(ShowLeadership, ApplyTable) {
  struct Case {
    const char* what;
    std::optional<Leadership> stored;
    Mode mode;
    Leadership received;
    bool changed;
    bool entered;
    bool publish_after;
    std::optional<std::string> follow_after;
  } cases[] = {
      {"nothing stored, following another", {}, Mode::follow_other, stamp(1000, 0), true, true, false, b_id},
      {"a later counter wins", stamp(1000, 0, c_id), Mode::follow_other, stamp(1000, 1), true, true, false, b_id},
      {"an older stamp changes nothing", stamp(1000, 0, c_id), Mode::follow_other, stamp(999, 9), false, false, false,
       c_id},
      {"the greater choice wins a tie", stamp(1000, 0, b_id, choice_1), Mode::follow_other,
       stamp(1000, 0, b_id, choice_2), true, true, false, b_id},
      {"the smaller choice loses it", stamp(1000, 0, b_id, choice_2), Mode::follow_other,
       stamp(1000, 0, b_id, choice_1), false, false, false, c_id},
      {"an equal stamp refreshes the table only", stamp(1000, 0), Mode::follow_other, stamp(1000, 0), false, true,
       false, c_id},
      {"a leader steps back for a newer one", stamp(1000, 0, a_id), Mode::lead, stamp(2000, 0), true, true, false,
       b_id},
      {"own control keeps its mode", {}, Mode::own_control, stamp(1000, 0), true, true, false, std::nullopt},
      {"this device's own stamp, braced and upper-case, keeps it leading",
       {},
       Mode::lead,
       stamp(1000, 0, "{0B8E6F1C-3A1D-4E2B-9F00-AABBCCDDEEFF}"),
       true,
       false,
       true,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Device d(a_id);
    {
      auto band = d.peer.shared->band.lock();
      band->settings.leadership = c.stored;
      band->settings.publish = c.mode == Mode::lead;
      if (c.mode == Mode::follow_other) band->settings.follow = c_id;
    }
    std::optional<live::Endpoint> endpoint;
    if (c.received.leader == b_id) endpoint = endpoint_of(b_id);
    const auto result = apply_show_leadership(*d.peer.shared, 7, c.received, endpoint);
    ASSERT_TRUE(result.ok()) << message_of(result);
    EXPECT_EQ(*result, c.changed);
    auto band = d.peer.shared->band.lock();
    Leadership expected = c.changed ? c.received : *c.stored;
    expected.leader = c.changed && c.received.leader.front() == '{' ? a_id : expected.leader;
    EXPECT_EQ(band->settings.leadership, expected);
    EXPECT_EQ(band->settings.publish, c.publish_after);
    EXPECT_EQ(band->settings.follow, c.follow_after);
    const auto entry = band->peers.find(b_id);
    EXPECT_EQ(entry != band->peers.end(), c.entered);
    if (entry != band->peers.end()) {
      EXPECT_EQ(entry->second.name, "Drums");
      EXPECT_GE(Clock::now() - entry->second.last_heard, relayed_entry_age);
    }
  }
}

// Stamps and endpoints a device refuses, before anything is stored.
TEST(ShowLeadership, Refusals) {
  struct Case {
    const char* what;
    Leadership received;
    std::optional<live::Endpoint> endpoint;
    const char* text;
  } cases[] = {
      {"milliseconds 0", stamp(0, 0), {}, "Leidende nummerkeuze ongeldig"},
      {"milliseconds past 2^53 - 1", stamp(9'007'199'254'740'992, 0), {}, "Leidende nummerkeuze ongeldig"},
      {"a leader that is no UUID", stamp(1, 0, "drums"), {}, "Leidende nummerkeuze ongeldig"},
      {"a public address", stamp(1, 0), endpoint_of(b_id, "Drums", {{8, 8, 8, 8}, 17768}), "Leideradres ongeldig"},
      {"port 80", stamp(1, 0), endpoint_of(b_id, "Drums", {{192, 168, 1, 2}, 80}), "Leideradres ongeldig"},
      {"a name of 41 characters", stamp(1, 0), endpoint_of(b_id, std::string(41, 'x')), "Leideradres ongeldig"},
      {"a blank name", stamp(1, 0), endpoint_of(b_id, "  "), "Leideradres ongeldig"},
      {"another device's endpoint", stamp(1, 0), endpoint_of(c_id), "Leideradres ongeldig"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Device d(a_id);
    EXPECT_EQ(message_of(apply_show_leadership(*d.peer.shared, 7, c.received, c.endpoint)), c.text);
    auto band = d.peer.shared->band.lock();
    EXPECT_FALSE(band->settings.leadership);
    EXPECT_TRUE(band->peers.empty());
  }
}

// This device's own endpoint, relayed back by a follower, is not entered:
// the device would dial itself.
TEST(ShowLeadership, OwnEndpointIsNotEntered) {
  Device d(a_id);
  d.peer.shared->band.lock()->settings.publish = true;
  const auto result = apply_show_leadership(*d.peer.shared, 7, stamp(1000, 0, a_id),
                                            endpoint_of("{0B8E6F1C-3A1D-4E2B-9F00-AABBCCDDEEFF}"));
  ASSERT_TRUE(result.ok()) << message_of(result);
  auto band = d.peer.shared->band.lock();
  EXPECT_EQ(band->settings.leadership, stamp(1000, 0, a_id));
  EXPECT_TRUE(band->peers.empty());
}

// A full table of 16 devices without the leader: the stamp is taken and the
// table stays as it was.
TEST(ShowLeadership, FullTable) {
  Device d(a_id);
  {
    auto band = d.peer.shared->band.lock();
    for (int i = 0; i < 16; ++i) band->peers["p" + std::to_string(i)].id = "p" + std::to_string(i);
  }
  ASSERT_TRUE(apply_show_leadership(*d.peer.shared, 7, stamp(5, 0), endpoint_of(b_id)).ok());
  auto band = d.peer.shared->band.lock();
  EXPECT_EQ(band->peers.size(), 16u);
  EXPECT_EQ(band->settings.leadership, stamp(5, 0));
}

// The frames a dialer refuses from its peer.
TEST(ShowLeadership, PeerFrames) {
  struct Case {
    const char* text;
    const char* failure;
  } cases[] = {
      {R"({"show_leadership":2,"leadership":null,"endpoint":null})", "Onbekend leiderkeuzeprotocol"},
      {R"({"show_leadership":1,"leadership":null,"endpoint":{"id":"x","name":"Drums","address":"10.0.0.2:17768"}})",
       "Leideradres zonder leiderkeuze"},
      {R"({"show_leadership":1})", nullptr},
      {R"({"show_leadership":1,"endpoint":{"id":"x","name":"Drums","address":"10.0.0.2"}})", nullptr},
  };
  const std::array<StepEntry, 1> steps{{session_steps[4]}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Device d(a_id);
    SessionHub hub(d.context(true), steps);
    EXPECT_TRUE(hub.start().send.empty());
    const Progress after = hub.receive(c.text);
    EXPECT_EQ(after.failure, c.failure ? std::optional<std::string>(c.failure) : std::nullopt);
    // An unreadable frame is not answered.
    EXPECT_EQ(after.send.size(), std::string(c.text).find("address\":\"10.0.0.2\"") != std::string::npos ? 0u : 1u);
  }
}

// The table up to this step: a stamp taken here starts a new band link, so
// the later steps of the same session end at their lock.
constexpr auto up_to_leadership = std::span(session_steps).first(5);

// A leads, B follows, C meets only B: B relays A's stamp and A's address,
// so C follows A and knows where it listens.
TEST(ShowLeadership, RelayThroughAFollower) {
  Device a(a_id), b(b_id), c(c_id);
  {
    auto band = a.peer.shared->band.lock();
    band->settings.publish = true;
    band->settings.leadership = stamp(1000, 0, a_id);
  }
  b.peer.shared->band.lock()->settings.follow = a_id;
  c.peer.shared->band.lock()->settings.auto_follow = true;
  auto session = [](Device& dialer, Device& answerer, std::uint16_t dialer_port) {
    test::FakeClock clock;
    auto duplex = test::open_duplex(*parse_band_key(test::key_text), *parse_band_key(test::key_text), clock);
    SessionHub d(dialer.context(true, dialer_port), up_to_leadership);
    SessionHub an(answerer.context(false, 17990), up_to_leadership);
    return test::run_pair(d, an, *duplex, clock);
  };
  const auto first = session(a, b, 17001);
  EXPECT_TRUE(first.dialer.ok() && first.answerer.ok())
      << (first.dialer.ok() ? "" : first.dialer.error().message) << "|"
      << (first.answerer.ok() ? "" : first.answerer.error().message);
  // B saved the stamp, which started a new band link; the service's next
  // session runs under it (the test devices' sessions all run under 7).
  b.peer.shared->band.lock()->link_generation = 7;
  const auto second = session(b, c, 17002);
  EXPECT_TRUE(second.dialer.ok() && second.answerer.ok());

  auto band = c.peer.shared->band.lock();
  EXPECT_EQ(band->settings.leadership, stamp(1000, 0, a_id));
  EXPECT_EQ(band->settings.follow, a_id);
  EXPECT_FALSE(band->settings.auto_follow);
  ASSERT_EQ(band->peers.count(a_id), 1u);
  EXPECT_EQ(band->peers[a_id].address, (SocketAddress{{127, 0, 0, 1}, 17001}));
  EXPECT_EQ(band->peers[a_id].name, "Bas");
}

// A relayed entry that the receiver would refuse is not sent: the stamp
// goes alone, so one bad table entry cannot end the sessions.
TEST(ShowLeadership, BadEntryIsNotRelayed) {
  Device b(b_id), c(c_id);
  {
    auto band = b.peer.shared->band.lock();
    band->settings.follow = a_id;
    band->settings.leadership = stamp(1000, 0, a_id);
    band->peers[a_id].id = a_id;
    band->peers[a_id].name = "Bas";
    band->peers[a_id].address = {{8, 8, 8, 8}, 17768};
  }
  c.peer.shared->band.lock()->settings.auto_follow = true;
  test::FakeClock clock;
  auto duplex = test::open_duplex(*parse_band_key(test::key_text), *parse_band_key(test::key_text), clock);
  SessionHub d(b.context(true, 17002), up_to_leadership);
  SessionHub an(c.context(false, 17990), up_to_leadership);
  const auto outcome = test::run_pair(d, an, *duplex, clock);
  EXPECT_TRUE(outcome.answerer.ok()) << outcome.answerer.error().message;
  auto band = c.peer.shared->band.lock();
  EXPECT_EQ(band->settings.follow, a_id);
  EXPECT_EQ(band->peers.count(a_id), 0u);
}

}  // namespace
}  // namespace peer
