/*
 * Runs the real worker thread against a fake service and checks when rounds start, which client
 * they use and what they record. The fixture puts a gate before each of the two clients; a round
 * stops there at its manifest request until the test lets it through, so a test can act at a known
 * point in the round. Results are read from the worker's shared state under its lock, and from the
 * requests the fake service has seen. The last tests use other clients, to cover an escaping
 * exception and a failed start.
 */
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include <gtest/gtest.h>

#include "cloud/actions.hpp"
#include "cloud/tests/cloud_fixture.hpp"
#include "cloud/tests/fake_service.hpp"
#include "cloud/worker.hpp"

namespace cloud {
namespace {

using core::json::Value;
using namespace std::chrono_literals;

// A service whose manifest request waits until the test lets it go, so that
// a test can act while a round is under way.
class GatedService final : public Transport {
 public:
  explicit GatedService(test::FakeService& service) : inner_(service) {}
  std::optional<Reply> send(const Request& request, std::size_t cap) override {
    if (test::FakeService::key_of(request) == "GET manifest") {
      std::unique_lock held(mutex);
      // Counted before the wait, so a test can see that the request has arrived while the fake
      // service has not. With one release the first request passes (1 <= 1) and a second waits (2
      // > 1).
      ++manifests;
      changed.notify_all();
      changed.wait(held, [&] { return open || manifests <= released; });
    }
    // The mutex is free again here, so the test can use the gate while the inner client answers.
    return inner_.send(request, cap);
  }
  void wait_for_manifests(int n) {
    std::unique_lock held(mutex);
    ASSERT_TRUE(changed.wait_for(held, 30s, [&] { return manifests >= n; }));
  }
  void release_one() {
    std::lock_guard held(mutex);
    ++released;
    changed.notify_all();
  }
  // Stays open for good, so later requests pass without a release. Releasing a worker joins its
  // thread, which cannot end while held at the gate; a test opens the gate before its worker goes.
  void open_gate() {
    std::lock_guard held(mutex);
    open = true;
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  int manifests = 0;
  int released = 0;
  bool open = false;

 private:
  test::ServiceClient inner_;
};

const std::string own_id = "aaaaaaaa-0000-4000-8000-000000000001";

class CloudWorker : public ::testing::Test {
 protected:
  CloudWorker() { service.add_device(test::token, own_id, "Anna"); }
  ~CloudWorker() override { gate->open_gate(); }

  // The default wait is long enough that time-outs normally play no part; tests about time-outs
  // pass a short one.
  std::unique_ptr<Worker> start(std::chrono::milliseconds wait = 15'000ms,
                                std::optional<Surroundings> surroundings = std::nullopt) {
    WorkerOptions options;
    options.clients = [this](bool direct) -> std::shared_ptr<Transport> { return direct ? direct_gate : gate; };
    options.surroundings = surroundings ? std::move(*surroundings) : test::test_surroundings(clocks);
    options.wait = wait;
    auto worker = Worker::start(library, (folder.path() / "cloud.json").string(), std::move(options));
    // An `ASSERT` cannot be used in a function that returns a value, so a failed start is recorded
    // here and comes back as null.
    EXPECT_TRUE(worker) << (worker ? "" : worker.error().message);
    return worker ? std::move(worker).value() : nullptr;
  }
  void link(Worker& worker) {
    ASSERT_TRUE(handle_action(worker.shared(), "cloud/connect", Value{{"code", test::device_code}}));
  }
  // Waits until no round runs or is wanted.
  Record settled(Worker& worker) {
    for (int i = 0; i < 3000; ++i) {
      {
        // The inner block gives the lock back before the sleep; the worker needs it to finish its
        // round. `next_round` clears `requested` and sets `busy` under one lock, so no gap between
        // the two can look settled.
        auto locked = worker.shared().state.lock();
        if (!locked->busy && !locked->requested) return *locked;
      }
      std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "the worker did not settle";
    return {};
  }

  core::testing::TemporaryFolder folder{"cloud-worker"};
  test::FakeService service;
  // Both gates lead to the same `service`, so its request list covers both clients, while each
  // gate's `manifests` tells them apart.
  std::shared_ptr<GatedService> gate = std::make_shared<GatedService>(service);
  std::shared_ptr<GatedService> direct_gate = std::make_shared<GatedService>(service);
  std::shared_ptr<test::TestLibrary> library = std::make_shared<test::TestLibrary>();
  std::shared_ptr<test::Clocks> clocks = std::make_shared<test::Clocks>();
};

TEST_F(CloudWorker, WithoutSettingsItWaitsAndALinkStartsARound) {
  auto worker = start();
  {
    auto locked = worker->shared().state.lock();
    EXPECT_FALSE(locked->enabled);
    EXPECT_EQ(locked->error, "");
  }
  gate->open_gate();
  link(*worker);
  const Record record = settled(*worker);
  EXPECT_EQ(record.error, "");
  // `finish_round` takes the time from the surroundings, so the test clock gives an exact value to
  // compare.
  EXPECT_EQ(record.last_success, clocks->unix_seconds);
  EXPECT_EQ(service.requests("GET manifest").size(), 1u);
}

TEST_F(CloudWorker, RequestsDuringARoundGiveExactlyOneMore) {
  auto worker = start();
  link(*worker);
  gate->wait_for_manifests(1);
  // The worker cleared `requested` when the round began, so the first request asks for one more
  // round and the second adds nothing: 1 + 1 = 2 manifests.
  request_sync(worker->shared());
  request_sync(worker->shared());
  gate->open_gate();
  settled(*worker);
  EXPECT_EQ(service.requests("GET manifest").size(), 2u);
}

TEST_F(CloudWorker, HoldDuringARoundRecordsNothingAndReleaseStartsANewRound) {
  auto worker = start();
  link(*worker);
  gate->wait_for_manifests(1);
  // A marker for the check below: a recorded success would clear it and a recorded failure would
  // replace it.
  worker->shared().state.lock()->error = "earlier";
  set_hold(worker->shared(), true);
  gate->release_one();
  // `settled` does not fit here: a held worker starts no round and so does not clear `requested`.
  // Only `busy` is sure to fall.
  for (int i = 0; i < 3000 && worker->shared().state.lock()->busy; ++i) std::this_thread::sleep_for(10ms);
  {
    auto locked = worker->shared().state.lock();
    EXPECT_FALSE(locked->busy);
    EXPECT_EQ(locked->error, "earlier");
    EXPECT_EQ(locked->last_success, std::nullopt);
  }
  EXPECT_TRUE(service.requests("PUT snapshot").empty());
  gate->open_gate();
  set_hold(worker->shared(), false);
  const Record record = settled(*worker);
  EXPECT_EQ(record.error, "");
  EXPECT_TRUE(record.last_success);
}

TEST_F(CloudWorker, TimeOutsAskForAutomaticRoundsThroughTheDirectClient) {
  gate->open_gate();
  direct_gate->open_gate();
  auto worker = start(50ms);
  link(*worker);
  direct_gate->wait_for_manifests(1);
  // Further time-outs may have asked more by now; only the link's own
  // round went through the other client.
  std::lock_guard held(gate->mutex);
  // The gate's mutex is held because the worker is still running and may be counting.
  EXPECT_EQ(gate->manifests, 1);
}

// While online work is paused a time-out asks for no round, so the direct
// client stays unused; a request still runs through the other client.
TEST_F(CloudWorker, WhilePausedTimeOutsAskForNothingButARequestRuns) {
  gate->open_gate();
  direct_gate->open_gate();
  struct Asked {
    std::mutex mutex;
    std::condition_variable changed;
    int times = 0;
  };
  auto asked = std::make_shared<Asked>();
  Surroundings surroundings = test::test_surroundings(clocks);
  // `next_round` asks this only after a time-out with the link on, so counting the calls shows
  // that time-outs have really passed before the test looks at the direct client. The counter is
  // shared by pointer because the function moves into the worker's state.
  surroundings.online_paused = [asked] {
    std::lock_guard held(asked->mutex);
    ++asked->times;
    asked->changed.notify_all();
    return true;
  };
  auto worker = start(20ms, std::move(surroundings));
  link(*worker);
  gate->wait_for_manifests(1);
  {
    std::unique_lock held(asked->mutex);
    ASSERT_TRUE(asked->changed.wait_for(held, 30s, [&] { return asked->times >= 3; }));
  }
  EXPECT_EQ(direct_gate->manifests, 0);
  request_sync(worker->shared());
  gate->wait_for_manifests(2);
  EXPECT_EQ(direct_gate->manifests, 0);
}

TEST_F(CloudWorker, ReleaseWhileWaitingEndsTheThread) {
  auto worker = start();
  // The destructor raises the wake and joins, so reaching the next line is the check itself.
  worker.reset();
  SUCCEED();
}

TEST_F(CloudWorker, DamagedFileIsReportedAndTheLinkStartsOff) {
  // Written before the start, because the worker reads its settings only once. The text says
  // enabled but has no origin or token, so the start falls back to a link that is off.
  std::ofstream(folder.path() / "cloud.json") << R"({"enabled":true})";
  auto worker = start();
  auto locked = worker->shared().state.lock();
  EXPECT_FALSE(locked->enabled);
  EXPECT_TRUE(locked->settings_damaged);
  EXPECT_EQ(locked->error,
            "Gebruik een apparaatcode van https://divadi.nl/bandagenda/app; lokale bibliotheek blijft beschikbaar. "
            "Koppel opnieuw om te herstellen.");
}

// A transport that fails the way no caller reports: by throwing.
class ThrowingService final : public Transport {
 public:
  std::optional<Reply> send(const Request&, std::size_t) override { throw std::runtime_error("broken"); }
};

// The throw ends in the catch of `run`, which poisons the state and lets the thread end. After
// that an action must answer with the restart message and no token may be handed out.
TEST_F(CloudWorker, AFailureEscapingARoundPoisonsTheState) {
  WorkerOptions options;
  options.clients = [](bool) { return std::make_shared<ThrowingService>(); };
  options.surroundings = test::test_surroundings(clocks);
  auto worker = Worker::start(library, (folder.path() / "cloud.json").string(), std::move(options));
  ASSERT_TRUE(worker);
  // The round the connect wakes may throw and poison the state before the
  // connect itself answers, so only the state after it counts.
  (void)handle_action((*worker)->shared(), "cloud/connect", Value{{"code", test::device_code}});
  for (int i = 0; i < 3000 && !(*worker)->shared().state.lock().poisoned(); ++i) std::this_thread::sleep_for(10ms);
  auto status = handle_action((*worker)->shared(), "cloud/status", Value::object());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message, "Herstart de bandapp");
  EXPECT_EQ(access_token((*worker)->shared()), std::nullopt);
}

// The clients are checked before the shared state and the thread are made, so a failed start
// leaves nothing to join.
TEST_F(CloudWorker, MissingClientStopsTheStart) {
  WorkerOptions options;
  options.clients = [](bool) { return nullptr; };
  auto worker = Worker::start(library, (folder.path() / "cloud.json").string(), std::move(options));
  ASSERT_FALSE(worker);
  EXPECT_EQ(worker.error().message, "Online netwerkclient kon niet starten");
}

}  // namespace
}  // namespace cloud
