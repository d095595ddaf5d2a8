/*
 * Builds a SharedState whose transports, library and clocks are objects the test can reach too. A
 * Link creates these parts and hands them over by shared pointer, so a test can queue answers,
 * edit the library or move the time and then run the code against `shared`. Answers have to be
 * queued before the requests that use them; the requests sent can be read back afterwards.
 */
#pragma once
// The online link over a real library for tests: the library runs through
// core's action dispatcher behind a lock of its own, the web service is a
// scripted transport, and the clocks stand still unless a test moves them.

#include <chrono>
#include <deque>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cloud/shared_state.hpp"
#include "core/actions/run_action.hpp"
#include "core/following/library_digest.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/live_fixture.hpp"

namespace cloud::test {

inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline const std::string token = "divadi_token1_" + std::string(64, 'a');
inline const std::string device_code = "divadi-cloud-1|https://divadi.nl|" + token;

class TestLibrary final : public core::view::SharedLibrary, public core::view::LibraryAccess {
 public:
  core::testing::LiveFixture items;
  core::testing::FakeInputs platform{1'700'000'000'000};
  core::live::ActionInputs inputs{platform};
  bool poisoned = false;
  std::mutex mutex;

  // With `poisoned` set this fails before the mutex is touched and `work` does not run. Otherwise
  // `work` gets this same object and calls back into it with the mutex held; it must not call
  // with_lock again, as the mutex is not recursive.
  core::Result<core::json::Value> with_lock(const Work& work) override {
    if (poisoned) return core::fail("Herstart de app");
    std::lock_guard held(mutex);
    return items.with_live([&](core::live::LiveLibrary&) { return work(*this); });
  }
  // Takes no lock, which is what lets `work` call it from inside with_lock.
  core::Result<core::json::Value> run_action(std::string_view path, core::json::Value body) override {
    return core::run_action(items.live, path, body, inputs);
  }
  std::string library_digest() const override { return core::following::library_digest(items.live.document()); }
  core::Result<core::json::ObjectPieces> status_view() override { return core::json::ObjectPieces(); }
  core::live::LiveLibrary* live_library() override { return &items.live; }
};

// Replies in the order the test scripted them; every request is kept.
class ScriptedService final : public Transport {
 public:
  using Answer = std::function<std::optional<Reply>(const Request&)>;
  std::vector<Request> requests;
  std::deque<Answer> answers;
  std::mutex mutex;

  // The mutex covers the log and the queue only; the answer runs after its release, so it may send
  // again itself. The request is logged first, so one that finds the queue empty still counts and
  // ends like a lost connection.
  std::optional<Reply> send(const Request& request, std::size_t body_cap) override {
    Answer answer;
    {
      std::lock_guard held(mutex);
      requests.push_back(request);
      if (answers.empty()) return std::nullopt;
      answer = std::move(answers.front());
      answers.pop_front();
    }
    auto reply = answer(request);
    // Cuts without setting `broken`: 10 bytes under a cap of 4 come back as 4.
    if (reply && reply->body.size() > body_cap) reply->body.resize(body_cap);
    return reply;
  }
  void reply(long status, std::string body = {}) {
    answers.push_back([status, body](const Request&) { return Reply{status, std::nullopt, body, false}; });
  }
  void no_answer() {
    answers.push_back([](const Request&) { return std::nullopt; });
  }
};

struct Clocks {
  MonotonicTime now = MonotonicTime{} + std::chrono::hours(1);
  std::uint64_t unix_seconds = 1'700'000'000;
};

// The time functions share `clocks` and read it at each call, so a change shows at the next
// reading.
inline Surroundings test_surroundings(std::shared_ptr<Clocks> clocks) {
  return Surroundings{
      [] { return false; },
      [] { return false; },
      []() -> std::optional<core::json::Value> { return std::nullopt; },
      [clocks] { return clocks->now; },
      [clocks]() -> std::optional<std::uint64_t> { return clocks->unix_seconds; },
  };
}

struct Link {
  explicit Link(const std::string& folder, Record initial = {})
      : Link(folder, std::make_shared<ScriptedService>(), std::make_shared<ScriptedService>(), std::move(initial)) {}
  // `service` is null when `client` is another kind of transport.
  Link(const std::string& folder, std::shared_ptr<Transport> client, std::shared_ptr<Transport> direct_client,
       Record initial)
      : client(client),
        direct(direct_client),
        service(std::dynamic_pointer_cast<ScriptedService>(client)),
        shared(folder + "/cloud.json", client, direct_client, library, std::move(initial), test_surroundings(clocks)) {}

  std::shared_ptr<Transport> client;
  std::shared_ptr<Transport> direct;
  std::shared_ptr<ScriptedService> service;  // when the client is scripted
  std::shared_ptr<TestLibrary> library = std::make_shared<TestLibrary>();
  std::shared_ptr<Clocks> clocks = std::make_shared<Clocks>();
  // Has to stay last: members are built in order of declaration, and this one takes the library
  // and the clocks.
  SharedState shared;
};

// A record linked to the service with `token`.
inline Record linked_record() {
  Record record;
  record.enabled = true;
  record.origin = "https://divadi.nl";
  record.token = token;
  return record;
}

}  // namespace cloud::test
