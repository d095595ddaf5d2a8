#include "browser-bridge/server/session_driver.hpp"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "browser-bridge/server/session_messages.hpp"
#include "browser-bridge/server/session_sources.hpp"
#include "browser-bridge/server/start.hpp"
#include "browser-bridge/stream/send_event.hpp"
#include "browser-bridge/tests/live_bridge.hpp"
#include "browser-bridge/tests/session_client.hpp"

namespace browser_bridge::server {
namespace {

using testing::SessionClient;

// Hooks whose activity stamp and route wait at a gate the test opens, as
// the app's stamp waits while a command holds the command gate.
class GatedHooks : public testing::FakeHooks {
 public:
  bool touch_activity() override {
    pass_gate();
    return FakeHooks::touch_activity();
  }
  core::Result<core::json::Value> route(const Claims& claims, std::string_view path, const core::json::Value& body,
                                        const std::optional<std::string>& context) override {
    pass_gate();
    return FakeHooks::route(claims, path, body, context);
  }

  void open() {
    const std::lock_guard held(gate_);
    open_ = true;
    moved_.notify_all();
  }
  [[nodiscard]] int waiting() {
    const std::lock_guard held(gate_);
    return waiting_;
  }

 private:
  void pass_gate() {
    std::unique_lock held(gate_);
    ++waiting_;
    moved_.wait(held, [this] { return open_; });
  }

  std::mutex gate_;
  std::condition_variable moved_;
  bool open_ = false;
  int waiting_ = 0;
};

// A live bridge whose sessions hand their app calls to a pool of one thread.
struct LiveSessions {
  std::shared_ptr<platform::TaskPool> pool = std::make_shared<platform::TaskPool>(1, "test-bridge");
  std::shared_ptr<testing::FakeHooks> hooks;
  testing::LiveBridge live;
  testing::GrantedBrowser browser{live.shared().state.lock()->identity, unix_seconds()};

  explicit LiveSessions(std::shared_ptr<testing::FakeHooks> with_hooks = std::make_shared<testing::FakeHooks>())
      : hooks(with_hooks),
        live(std::optional<SocketAddress>({"127.0.0.1", 0}), browser_session(pool), testing::band_of_now(),
             testing::LeafKnobs{}.id, std::move(with_hooks)) {}

  [[nodiscard]] bool last_pause() {
    auto held = hooks->lock();
    return hooks->paused.back();
  }
  // Reads until the connection ends.
  static void until_closed(SessionClient& client) {
    while (client.try_read()) {
    }
  }
};

// An admitted session whose first request, a route, waits at the gate;
// none if it got no further.
std::unique_ptr<SessionClient> route_at_gate(LiveSessions& sessions, GatedHooks& hooks) {
  auto client = sessions.browser.admit(sessions.live.port());
  if (client == nullptr) return nullptr;
  client->write(sessions.browser.request("library/exchange"));
  if (!platform::test::eventually([&] { return hooks.waiting() == 1; })) return nullptr;
  return client;
}

std::string touch_reply(std::size_t n) {
  return R"({"id":")" + testing::nth_id(n) + R"(","ok":true,"type":"reply","value":{"sleeping":false}})";
}

std::string route_reply(std::size_t n) {
  return R"({"endpoints":[],"error":"Route ontbreekt","id":")" + testing::nth_id(n) +
         R"(","ok":false,"type":"reply"})";
}

// The stamp may wait for the app's command gate; meanwhile the server's
// thread goes on serving other browsers.
TEST(SessionDriver, TouchWaitsOnThePoolNotOnTheServer) {
  auto hooks = std::make_shared<GatedHooks>();
  LiveSessions sessions(hooks);
  auto waiting = sessions.browser.admit(sessions.live.port());
  ASSERT_NE(waiting, nullptr);
  waiting->write(sessions.browser.request("activity/touch"));
  ASSERT_TRUE(platform::test::eventually([&] { return hooks->waiting() == 1; }));

  SessionClient other(sessions.live.port());
  EXPECT_NE(other.read().find(R"("type":"challenge")"), std::string::npos);

  hooks->open();
  EXPECT_EQ(waiting->read(), touch_reply(1));
  EXPECT_EQ(hooks->touches, 1);
}

// Sleep pauses browser access and ends the open sessions; waking lifts the
// pause, and a browser signs in and works again.
TEST(SessionDriver, WakingLiftsThePauseOfSleep) {
  LiveSessions sessions;
  auto& shared = sessions.live.shared();
  auto before = sessions.browser.admit(sessions.live.port());
  ASSERT_NE(before, nullptr);

  set_bridge_sleeping(shared, true);
  LiveSessions::until_closed(*before);
  EXPECT_TRUE(sessions.last_pause());
  ASSERT_TRUE(platform::test::eventually([&] { return shared.server_port == 0; }));

  set_bridge_sleeping(shared, false);
  EXPECT_FALSE(sessions.last_pause());
  ASSERT_TRUE(platform::test::eventually([&] { return shared.server_port != 0; }));
  auto after = sessions.browser.admit(static_cast<std::uint16_t>(shared.server_port));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->round_trip(sessions.browser.request("activity/touch")), touch_reply(1));
}

// A bridge the user switched off stays paused when the app wakes.
TEST(SessionDriver, WakingKeepsASwitchedOffBridgePaused) {
  LiveSessions sessions;
  auto& shared = sessions.live.shared();
  shared.state.lock()->enabled = false;
  set_bridge_sleeping(shared, true);
  set_bridge_sleeping(shared, false);
  EXPECT_TRUE(sessions.last_pause());
}

// Each pass looks from the drawn source on, so whichever source is drawn
// wins when both are ready.
TEST(SessionDriver, FirstReadySourceFromTheDrawnStart) {
  struct Case {
    std::array<bool, 3> ready;
    std::size_t start;
    std::optional<std::size_t> picked;
  };
  const Case cases[] = {
      {{true, true, false}, 0, 0}, {{true, true, false}, 1, 1}, {{true, true, false}, 2, 0},
      {{false, true, false}, 0, 1}, {{true, false, true}, 1, 2}, {{false, false, true}, 0, 2},
      {{false, false, false}, 1, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(first_ready(c.ready, c.start), c.picked) << c.start;
}

// The first tick is due at once; ticks missed while the session was busy
// are all due at once afterwards, then the period holds again.
TEST(SessionDriver, LateTicksAreCaughtUp) {
  using namespace std::chrono_literals;
  SessionTicker ticks(tick_period);
  const SessionTicker::Clock::time_point t0{};
  EXPECT_FALSE(ticks.due(t0));
  ticks.start(t0);
  EXPECT_TRUE(ticks.due(t0));
  ticks.advance();
  EXPECT_FALSE(ticks.due(t0 + 149ms));
  ticks.start(t0 + 149ms);  // already started: nothing moves
  EXPECT_TRUE(ticks.due(t0 + 150ms));

  const auto late = t0 + 1000ms;
  int burst = 0;
  while (ticks.due(late)) {
    ticks.advance();
    ++burst;
  }
  EXPECT_EQ(burst, 6);  // the ticks of 150 ms to 900 ms
  EXPECT_EQ(ticks.next(), t0 + 1050ms);
}

// Hooks that accept an assistant request and keep its stream.
class StreamHooks : public testing::FakeHooks {
 public:
  core::Result<void> assistant_request(const Claims&, const std::optional<std::string>&, std::string_view,
                                       const core::json::Value&, std::shared_ptr<stream::StreamSender> sender) override {
    auto held = lock();
    stream_ = std::move(sender);
    return {};
  }
  [[nodiscard]] std::shared_ptr<stream::StreamSender> stream() {
    auto held = lock();
    return stream_;
  }

 private:
  std::shared_ptr<stream::StreamSender> stream_;
};

// Withdraws the browser's grant; the session's next tick ends it.
void withdraw_and_see_the_end(LiveSessions& sessions, SessionClient& client) {
  const auto claims = *parse_claims(sessions.browser.grant.payload);
  sessions.live.shared().state.lock()->revoked.push_back({claims.id, claims.issuer, unix_seconds(), "", "", ""});
  EXPECT_EQ(client.read(), R"({"error":")" + std::string(messages::connection_stopped) + R"(","type":"error"})");
}

// Requests written back to back, before any answer is read, are each
// answered once and in the order they came, whether the session answers
// them itself or the app's route does; every reply is the one a lone
// request gets.
TEST(SessionDriver, RequestsInARowAreAnsweredInOrder) {
  LiveSessions sessions;
  auto client = sessions.browser.admit(sessions.live.port());
  ASSERT_NE(client, nullptr);
  constexpr std::size_t count = 40;
  for (std::size_t n = 1; n <= count; ++n)
    client->write(sessions.browser.request(n % 3 == 0 ? "activity/touch" : "library/exchange"));
  for (std::size_t n = 1; n <= count; ++n) EXPECT_EQ(client->read(), n % 3 == 0 ? touch_reply(n) : route_reply(n));
  EXPECT_EQ(sessions.hooks->touches, static_cast<int>(count / 3));
}

// Hooks whose route throws.
class ThrowingHooks : public testing::FakeHooks {
 public:
  core::Result<core::json::Value> route(const Claims&, std::string_view, const core::json::Value&,
                                        const std::optional<std::string>&) override {
    throw std::runtime_error("kapot");
  }
};

// A route that throws ends its session with the interrupted route's text;
// the pool and the server serve the next browser.
TEST(SessionDriver, ARouteThatThrowsEndsItsSession) {
  LiveSessions sessions(std::make_shared<ThrowingHooks>());
  auto client = sessions.browser.admit(sessions.live.port());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->round_trip(sessions.browser.request("library/exchange")),
            R"({"error":")" + std::string(messages::route_interrupted) + R"(","type":"error"})");
  EXPECT_EQ(client->try_read(), std::nullopt);
  auto again = sessions.browser.admit(sessions.live.port());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->round_trip(sessions.browser.request("activity/touch")), touch_reply(1));
}

// A browser that goes away while its route runs leaves no session behind:
// the route finishes on the pool, its reply goes nowhere, and the pool and
// the server serve the next browser as before.
TEST(SessionDriver, ABrowserGoneBeforeItsAnswerEndsTheSession) {
  auto hooks = std::make_shared<GatedHooks>();
  LiveSessions sessions(hooks);
  auto& shared = sessions.live.shared();
  auto client = route_at_gate(sessions, *hooks);
  ASSERT_NE(client, nullptr);
  client.reset();

  hooks->open();
  ASSERT_TRUE(platform::test::eventually([&] { return shared.connections == 0; }));
  auto again = sessions.browser.admit(sessions.live.port());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->round_trip(sessions.browser.request("library/exchange")), route_reply(1));
}

// A tick that falls due while a route waits on the pool is handled once the
// reply is out, and the ticks go on after it.
TEST(SessionDriver, TicksGoOnAfterARouteOutlastsOne) {
  auto hooks = std::make_shared<GatedHooks>();
  LiveSessions sessions(hooks);
  auto client = route_at_gate(sessions, *hooks);
  ASSERT_NE(client, nullptr);
  std::this_thread::sleep_for(2 * tick_period);  // at least one tick falls due meanwhile
  hooks->open();
  EXPECT_NE(client->read().find(R"("error":"Route ontbreekt")"), std::string::npos);
  withdraw_and_see_the_end(sessions, *client);
}

// A stream value that wakes a waiting pass takes the place of its tick
// wait; the ticks go on after it.
TEST(SessionDriver, TicksGoOnAfterAStreamValue) {
  auto hooks = std::make_shared<StreamHooks>();
  LiveSessions sessions(hooks);
  auto client = sessions.browser.admit(sessions.live.port());
  ASSERT_NE(client, nullptr);
  EXPECT_NE(client->round_trip(sessions.browser.request("mirl/turn")).find(R"("accepted":true)"), std::string::npos);
  // Most often the pass waits by then; a value that comes earlier is found
  // by the next pass, which the test shows too.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(stream::send_event(*hooks->stream(), "text", core::json::Value{{"text", "Hoi"}}));
  EXPECT_NE(client->read().find(R"("type":"mirl")"), std::string::npos);
  withdraw_and_see_the_end(sessions, *client);
}

// A route still running when its serving run ends has no session to answer:
// its result is dropped, and the next run serves as before.
TEST(SessionDriver, APoolResultAfterItsSessionIsGoneIsDropped) {
  auto hooks = std::make_shared<GatedHooks>();
  LiveSessions sessions(hooks);
  auto& shared = sessions.live.shared();
  auto client = route_at_gate(sessions, *hooks);
  ASSERT_NE(client, nullptr);

  const auto first_run = *shared.run_id.lock();
  ASSERT_TRUE(notify_stop(shared.server_stop));
  LiveSessions::until_closed(*client);
  ASSERT_TRUE(platform::test::eventually(
      [&] { return shared.connections == 0 && *shared.run_id.lock() != first_run && shared.server_port != 0; }));

  hooks->open();
  // The pool's one thread has finished the route once it runs the next task.
  std::promise<void> drained;
  ASSERT_TRUE(sessions.pool->post([&] { drained.set_value(); }));
  drained.get_future().wait();

  auto again = sessions.browser.admit(static_cast<std::uint16_t>(shared.server_port));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->round_trip(sessions.browser.request("activity/touch")), touch_reply(1));
}

}  // namespace
}  // namespace browser_bridge::server
