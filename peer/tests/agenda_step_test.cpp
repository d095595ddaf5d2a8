/*
 * Runs a dialing and an answering device through one session over an in-memory duplex and compares
 * what each holds afterwards with a table of expectations. Each row gives the two starting agenda
 * caches; both hubs then run the same short list of steps, ending with the agenda step. The row
 * passes when both sessions end without a message and the resulting caches, the cloud wakes and
 * the dialer's message count all match.
 */
#include "peer/live/agenda_step.hpp"

#include <gtest/gtest.h>

#include "core/constants.hpp"
#include "core/text/derived_id.hpp"
#include "peer/session/session_hub.hpp"
#include "peer/tests/live_seam.hpp"
#include "peer/tests/memory_duplex.hpp"

namespace peer {
namespace {

using core::agenda::Cache;
using core::agenda::Event;
using test::Device;

const std::string a_id = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";  // dials
const std::string b_id = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";  // answers

Event event(const std::string& uid, const std::string& title) {
  Event e;
  e.uid = uid;
  // The id follows from the uid, so a uid stands for the same event on both devices.
  e.id = core::text::derived_id(core::agenda_kind, uid);
  e.title = title;
  e.start = "2026-12-20";
  e.end = "2026-12-21";
  e.all_day = true;
  e.zone = "Europe/Amsterdam";
  e.source_present = true;
  return e;
}

Cache fetched(const std::string& at, std::vector<Event> events) { return Cache{std::move(events), at}; }

// Takes a copy, so the caller's event stays present. This is how an event is expected to survive
// when the cache that wins no longer lists it.
Event gone(Event e) {
  e.source_present = false;
  return e;
}

// Comparing with an empty text makes a failed session print its own message.
std::string message_of(const core::Result<void>& result) { return result.ok() ? "" : result.error().message; }

// From each start the two devices end with the caches the store rule makes
// of them; a side whose event list changed raises `changed` and wakes the
// cloud worker, and the caches cross only when the digests differ.
TEST(AgendaStep, ConvergesFromStartStates) {
  const Event gig = event("u1", "Optreden"), rehearsal = event("u2", "Repetitie");
  // Fetched before the fixture clock (2023-11-14): a fetch time far ahead of
  // the clock is refused.
  const Cache early = fetched("2023-11-01T10:00:00Z", {gig});
  const Cache late = fetched("2023-11-02T10:00:00Z", {rehearsal});
  struct Case {
    const char* what;
    std::optional<Cache> dialer, answerer;
    // Kept per side because the devices need not end equal: with equal fetch times each takes the
    // other's event and keeps its own as gone.
    std::optional<Cache> dialer_after, answerer_after;
    // Only the events count as a change: in the last row the dialer's fetch time moves from 1 to 2
    // November, yet nobody is woken.
    bool dialer_changed, answerer_changed, crossed;
  } cases[] = {
      {"no cache anywhere", {}, {}, {}, {}, false, false, false},
      {"equal caches", early, early, early, early, false, false, false},
      {"only the answerer has one", {}, early, early, early, true, false, true},
      {"only the dialer has one", early, {}, early, early, false, true, true},
      {"the dialer's is older", early, late, fetched(late.fetched_at, {rehearsal, gone(gig)}), late, true, false, true},
      {"the answerer's is older", late, early, late, fetched(late.fetched_at, {rehearsal, gone(gig)}), false, true,
       true},
      {"same time, other events", fetched(early.fetched_at, {gig}), fetched(early.fetched_at, {rehearsal}),
       fetched(early.fetched_at, {rehearsal, gone(gig)}), fetched(early.fetched_at, {gig, gone(rehearsal)}), true, true,
       true},
      {"equal events, later fetch", early, fetched(late.fetched_at, {gig}), fetched(late.fetched_at, {gig}),
       fetched(late.fetched_at, {gig}), false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh devices for each row, so the wake counts start at zero.
    Device dialer{a_id}, answerer{b_id};
    dialer.library.items.document.online_agenda = c.dialer;
    answerer.library.items.document.online_agenda = c.answerer;
    test::FakeClock clock;
    auto duplex = test::open_duplex(*parse_band_key(test::key_text), *parse_band_key(test::key_text), clock);
    // The message counts below depend on exactly this list of steps.
    const std::array<StepEntry, 3> steps{{session_steps[0], session_steps[1], {"agenda", make_agenda_step}}};
    SessionHub d(dialer.context(true, 17001), steps);
    SessionHub a(answerer.context(false, 17002), steps);
    const auto outcome = test::run_pair(d, a, *duplex, clock);
    EXPECT_EQ(message_of(outcome.dialer), "");
    EXPECT_EQ(message_of(outcome.answerer), "");
    EXPECT_EQ(dialer.library.items.document.online_agenda, c.dialer_after);
    EXPECT_EQ(answerer.library.items.document.online_agenda, c.answerer_after);
    EXPECT_EQ(dialer.cloud_wakes, c.dialer_changed ? 1 : 0);
    EXPECT_EQ(answerer.cloud_wakes, c.answerer_changed ? 1 : 0);
    // Hello and its version, plus its cache when the digests differ.
    EXPECT_EQ(duplex->dialer.messages_sent, c.crossed ? 3 : 2);
  }
}

}  // namespace
}  // namespace peer
