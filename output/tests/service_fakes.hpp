#pragma once
// The library and the peer side of output tests: a live library behind a
// lock of its own, and a peer side whose answers a test sets.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "core/actions/run_action.hpp"
#include "core/following/library_digest.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/live_fixture.hpp"
#include "core/view/library_access.hpp"
#include "output/state/peer_gate.hpp"

namespace output::testing {

using core::json::Value;

// The live library of a test behind a lock of its own; its document is in
// the live library only while work runs, as the seam allows.
class TestLibrary final : public core::view::SharedLibrary, public core::view::LibraryAccess {
 public:
  core::testing::LiveFixture show;
  core::testing::FakeInputs platform{1'700'000'000'000};
  core::live::ActionInputs inputs{platform};

  // While set and answering true, the library counts as poisoned.
  std::function<bool()> refuse;

  core::Result<Value> with_lock(const Work& work) override {
    std::lock_guard lock(mutex_);
    if (refuse && refuse()) return core::fail("Herstart de app");
    return show.with_live([&](core::live::LiveLibrary&) { return work(*this); });
  }
  core::Result<Value> run_action(std::string_view path, Value body) override {
    return core::run_action(show.live, path, body, inputs);
  }
  std::string library_digest() const override { return core::following::library_digest(show.live.document()); }
  core::Result<core::json::ObjectPieces> status_view() override { return core::json::ObjectPieces(); }
  core::live::LiveLibrary* live_library() override { return &show.live; }

 private:
  std::mutex mutex_;
};

// A peer side whose answers a test sets.
class TestPeer final : public PeerGate {
 public:
  std::atomic<bool> following = false;
  std::atomic<bool> allowed = true;
  bool hook_refused = false;
  PeerGate::StopHook hook;
  core::Result<bool> device_recently_seen() override { return following.load(); }
  // Runs at the start of each output check, on the checking thread: a test
  // changes there what the checks see at a chosen point of a job.
  std::function<void()> on_output_check;
  // The MIDI-role check's refusal, none while this device holds the role;
  // set before the checks run or from `on_output_check`.
  std::optional<std::string> role_refusal;
  core::Result<bool> output_allowed() override {
    if (on_output_check) on_output_check();
    return allowed.load();
  }
  core::Result<void> check_midi_role() override {
    if (role_refusal) return core::fail(*role_refusal);
    return core::ok();
  }
  core::Result<Value> status_snapshot() override {
    Value owner = {{"root", "pc-1"}, {"transfers", Value::array()}, {"conflict", false}};
    return Value{{"id", "pc-1"},
                 {"name", "Laptop"},
                 {"configured", false},
                 {"peers", Value::array()},
                 {"cue_owner", std::move(owner)}};
  }
  core::Result<void> set_output_stop_hook(StopHook h) override {
    if (hook_refused) return core::fail("Herstart de bandapp");
    hook = std::move(h);
    return core::ok();
  }
  core::Result<Value> with_leader_action(const LeaderWork& work) override {
    std::lock_guard lock(leader_action_);
    if (leader_lock_broken) return core::fail("Herstart de bandapp");
    return work();
  }
  FollowedShow followed_show() override {
    std::lock_guard lock(mutex_);
    return followed;
  }
  std::optional<Value> sample_source_choice() override {
    std::lock_guard lock(mutex_);
    return source_choice;
  }
  void follow(FollowedShow show) {
    std::lock_guard lock(mutex_);
    followed = std::move(show);
  }
  void choose_source(std::optional<Value> choice) {
    std::lock_guard lock(mutex_);
    source_choice = std::move(choice);
  }

  bool leader_lock_broken = false;

 private:
  std::recursive_mutex leader_action_;
  std::mutex mutex_;
  FollowedShow followed;
  std::optional<Value> source_choice;
};

}  // namespace output::testing
