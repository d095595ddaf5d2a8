/*
 * Exercises admission of web requests: slots per requester and for the device, message limits by
 * hour and day, and the release of slots by workers. The fixture gives each test a new state with
 * a clock the test moves by hand. An admitted request holds its slot until it is released or
 * destroyed, so how long a test keeps the result decides what the next request meets.
 */
#include "mirl/web/admission.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "core/crypto/sha256.hpp"
#include "mirl/tests/fake_stream.hpp"
#include "mirl/tests/web_fixture.hpp"

namespace {

using core::json::Value;
using mirl::test::key_of;

const Value question{{"message", "hoi"}};
const Value empty = Value::object();

class MirlAdmission : public ::testing::Test {
 protected:
  network::test::ScratchFolder folder;
  mirl::test::FakeClock clock;
  // Declared after `folder` and `clock` because its initialiser uses both.
  std::shared_ptr<mirl::web::WebAssistantState> state = mirl::test::make_state(folder.file("mirl-web.json"), clock);

  core::Result<mirl::web::TurnSlot> admit(int requester, const std::string& route, const Value& body = empty) {
    return mirl::web::admit_web_request(state, key_of(requester), route, body);
  }
  // Empty text means admitted. The slot dies on return, so a successful call leaves nothing
  // occupied and can be repeated at once.
  std::string refusal(int requester, const std::string& route, const Value& body = empty) {
    auto slot = admit(requester, route, body);
    return slot ? "" : slot.error().message;
  }
  std::uint64_t running() { return state->shared.lock()->running; }
};

TEST_F(MirlAdmission, OnePieceOfWorkPerRequesterAndThreeOnTheDevice) {
  auto turn = admit(1, "mirl/turn", question);
  ASSERT_TRUE(turn);
  for (const auto* route : {"mirl/turn", "mirl/open", "mirl/forget"})
    EXPECT_EQ(refusal(1, route), "Mirl is nog bezig met je vorige vraag.") << route;
  // The same requester may still ask for status and view during a turn, but both take a place on
  // the device, which makes three.
  auto status = admit(1, "mirl/status");
  auto view = admit(1, "mirl/view");
  ASSERT_TRUE(status && view);
  // Requester 2 has nothing running, so this refusal comes from the device's count.
  EXPECT_EQ(refusal(2, "mirl/status"), "Mirl is even druk via dit bandtoestel. Probeer het zo opnieuw.");
  status->release();
  status->release();  // once only
  EXPECT_EQ(running(), 2u);
  // Two of the three places are taken here, so the refusal is due to `purging` and not to the
  // count.
  state->shared.lock()->purging = true;
  EXPECT_EQ(refusal(2, "mirl/open"), "Mirl is even druk via dit bandtoestel. Probeer het zo opnieuw.");
  state->shared.lock()->purging = false;
  turn->release();
  // The view of requester 1 is still held; ending the turn alone clears the requester's mark.
  EXPECT_FALSE(state->shared.lock()->running_requesters.contains(key_of(1)));
  EXPECT_TRUE(admit(1, "mirl/turn"));  // released at once at the end of the statement
  // What remains is the view's slot.
  EXPECT_EQ(running(), 1u);
}

TEST_F(MirlAdmission, MessagesPerHourAndPerDay) {
  const auto ask = [&](int requester = 1) { return refusal(requester, "mirl/turn", question); };
  // Each slot is gone before the next question, so the 31st meets the hourly limit and not the
  // check for running work.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(ask(), "") << i;
  EXPECT_EQ(ask(), "Je hebt Mirl nu veel gevraagd. Probeer het later opnieuw of vraag het aan Beheer.");
  EXPECT_EQ(refusal(1, "mirl/turn", Value{{"retry", true}}), "");  // not a message
  EXPECT_EQ(ask(2), "");                                           // another grant
  // The first 30 are now 3,599 seconds old and still count; one second later, at 3,600, they no
  // longer do.
  clock.unix_seconds += 3'599;
  EXPECT_NE(ask(), "");
  clock.unix_seconds += 1;
  EXPECT_EQ(ask(), "");  // the refusals were not recorded
  // The 30 first messages plus the one just admitted; the retry is not in the history either.
  EXPECT_EQ(state->shared.lock()->history[key_of(1)].size(), 31u);

  // 150 within the day, at most 29 of them within the last hour.
  for (int i = 31; i < 150; ++i) {
    // At 130 seconds apart an ask sees at most 27 earlier ones within the hour (27 x 130 = 3,510,
    // 28 x 130 = 3,640), so the hourly limit stays out of play.
    clock.unix_seconds += 130;
    ASSERT_EQ(ask(), "") << i;
  }
  // The newest message is now exactly 3,600 seconds old, which empties the hour; the refusal must
  // come from the 150 of the day.
  clock.unix_seconds += 3'600;
  EXPECT_NE(ask(), "");
  // Copied while locked, since the next ask takes the lock itself and may drop the front entry.
  const auto oldest = state->shared.lock()->history[key_of(1)].front();
  clock.unix_seconds = oldest + 86'400;
  EXPECT_EQ(ask(), "");
}

TEST_F(MirlAdmission, TimesAfterNowCountAsNew) {
  // Counted are the time 50 seconds ahead and the one 3,599 seconds back; the one exactly 3,600
  // back falls out.
  std::deque<std::uint64_t> times{clock.unix_seconds + 50, clock.unix_seconds - 3'600, clock.unix_seconds - 3'599};
  EXPECT_EQ(mirl::web::count_last_hour(times, clock.unix_seconds), 2u);
  state->shared.lock()->history[key_of(1)] = std::deque<std::uint64_t>(150, clock.unix_seconds + 100'000);
  EXPECT_NE(refusal(1, "mirl/turn", question), "");
}

TEST_F(MirlAdmission, ConcurrentRequestsOfOneRequesterPassOneAtATime) {
  std::vector<std::thread> threads;
  std::mutex mutex;
  std::vector<mirl::web::TurnSlot> admitted;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      // The body is empty and the clock stands still, so the threads compete for the requester's
      // single place.
      auto slot = admit(1, "mirl/turn");
      if (!slot) return;
      std::lock_guard lock(mutex);
      // Kept until all threads are joined: a slot destroyed earlier would let a later thread in as
      // well and spoil the count.
      admitted.push_back(std::move(*slot));
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(admitted.size(), 1u);
}

TEST_F(MirlAdmission, AWorkerWhoseStreamClosedSendsNothingAndFreesItsSlot) {
  auto stream = std::make_shared<mirl::test::FakeStream>();
  stream->browser_closed = true;
  // The slot moves into the worker's data, so the worker's end is what frees it. It runs on the
  // test's own thread, and the results can be read straight after.
  mirl::web::TurnWorkerData data{admit(1, "mirl/turn").value(), stream, key_of(1), {}, {}, state};
  mirl::web::turn_worker(std::move(data));
  EXPECT_EQ(running(), 0u);
  EXPECT_TRUE(stream->events.empty());
}

TEST_F(MirlAdmission, AWorkerEndsWithErrorThenEndAfterItsSlotIsFree) {
  // The service is off limits here: a bad origin fails the status check.
  struct Watch final : mirl::web::BrowserStream {
    Watch(mirl::web::WebAssistantState& state) : state(state) {}
    bool closed() const override { return false; }
    bool send_event(std::string_view name, Value data) override {
      std::lock_guard lock(mutex);
      events.push_back({std::string(name), std::move(data)});
      // Samples the count at the moment of sending; reading it after the wait could not show
      // whether the slot was freed before the event or after it.
      running_at_send.push_back(state.shared.lock()->running);
      done.notify_all();
      return true;
    }
    mirl::web::WebAssistantState& state;
    std::mutex mutex;
    std::condition_variable done;
    std::vector<mirl::test::SentEvent> events;
    std::vector<std::uint64_t> running_at_send;
  };
  auto stream = std::make_shared<Watch>(*state);
  mirl::web::TurnWorkerData data{admit(1, "mirl/open").value(),
                                 stream,
                                 key_of(1),
                                 {"http://elders.example", "t", "via"},
                                 {"i", 0, std::nullopt, "b", "mirl/open", Value::object()},
                                 state};
  ASSERT_TRUE(mirl::web::spawn_turn_worker(std::move(data)));
  std::unique_lock lock(stream->mutex);
  // The predicate also covers events sent before the wait began, and the time limit turns a worker
  // that never ends into a failure instead of a hang.
  ASSERT_TRUE(stream->done.wait_for(lock, std::chrono::seconds(30), [&] { return stream->events.size() == 2; }));
  EXPECT_EQ(stream->events[0], (mirl::test::SentEvent{"error", Value{{"error", "Mirl praat alleen met divadi.nl"}}}));
  EXPECT_EQ(stream->events[1], (mirl::test::SentEvent{"end", Value::object()}));
  EXPECT_EQ(stream->running_at_send, (std::vector<std::uint64_t>{0, 0}));
}

TEST(MirlIssuerRecords, YieldsTheIssuersRecordsInKeyOrder) {
  std::map<std::string, mirl::web::Record> records;
  const auto hash = core::crypto::sha256_hex("issuer-1");
  records[key_of(1)] = {"c", 0, 0, hash, 0};
  records[key_of(2)] = {"c", 0, 0, std::nullopt, 0};
  records[key_of(3)] = {"c", 0, 0, hash, 0};
  std::set<std::string> seen;
  std::vector<std::string> found;
  // Each key found goes into `seen`, which is what moves the search on; the loop ends when no
  // unseen record of the issuer is left. The second record has no issuer hash and is passed over.
  while (const auto key = mirl::web::next_issuer_record(records, "issuer-1", seen)) {
    found.push_back(*key);
    seen.insert(*key);
  }
  EXPECT_EQ(found, (std::vector<std::string>{key_of(1), key_of(3)}));
  EXPECT_FALSE(mirl::web::next_issuer_record(records, "issuer-2", {}));
}

}  // namespace
