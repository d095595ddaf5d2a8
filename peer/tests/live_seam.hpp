#pragma once
// A device for session tests: its live library behind the seam the session
// steps use, run through the real action dispatcher, and its peer service's
// shared record with settings that take part in the band.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "core/actions/run_action.hpp"
#include "core/following/library_digest.hpp"
#include "core/following/show_position.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/live_fixture.hpp"
#include "core/view/library_access.hpp"
#include "peer/steps/session_parts.hpp"
#include "peer/tests/peer_fixture.hpp"

namespace peer::test {

class LiveSeam final : public core::view::SharedLibrary, public core::view::LibraryAccess {
 public:
  core::testing::LiveFixture items;
  core::testing::FakeInputs platform{1'700'000'000'000};
  core::live::ActionInputs inputs{platform};
  bool poisoned = false;
  std::mutex mutex;  // the library lock, for tests where sessions run on threads
  // Called before each action runs, with its path; an import of a peer's
  // store counts as "sync/import".
  std::function<void(std::string_view)> before_action;

  core::Result<core::json::Value> with_lock(const Work& work) override {
    if (poisoned) return core::fail("Herstart de app");
    std::lock_guard held(mutex);
    return items.with_live([&](core::live::LiveLibrary&) { return work(*this); });
  }
  core::Result<core::json::Value> run_action(std::string_view path, core::json::Value body) override {
    if (before_action) before_action(path);
    return core::run_action(items.live, path, body, inputs);
  }
  core::Result<void> import_store(const core::sync::Store& package) override {
    if (before_action) before_action("sync/import");
    return LibraryAccess::import_store(package);
  }
  std::string library_digest() const override { return core::following::library_digest(items.live.document()); }
  core::Result<core::json::ObjectPieces> status_view() override { return core::json::ObjectPieces(); }
  core::live::LiveLibrary* live_library() override { return &items.live; }

  [[nodiscard]] std::string digest() { return core::following::library_digest(items.document); }
};

inline BandState band_member(std::string name = "Bas") {
  BandState state;
  state.settings.name = std::move(name);
  state.settings.key = key_text;
  state.settings.enabled = true;
  state.link_generation = 7;
  return state;
}

// One device: its band record, its library and how often a session asked
// the cloud worker for a sync.
struct Device {
  PeerFixture peer{band_member()};
  LiveSeam library;
  int cloud_wakes = 0;

  explicit Device(std::string actor) {
    peer.library->facts.id = actor;
    library.items.document.actor = std::move(actor);
    library.items.with_live(
        [this](core::live::LiveLibrary& live) { core::following::start_show_time(live, library.platform); });
    EXPECT_TRUE(set_hook(peer.shared->cloud_wake_hook, CloudWakeHook([this] { ++cloud_wakes; })).ok());
  }

  [[nodiscard]] SessionContext context(bool initiator, std::uint16_t port = 17768) {
    Config settings;
    {
      auto band = peer.shared->band.lock();
      settings = band->settings;
    }
    return SessionContext{
        SessionParts{*peer.shared, library}, settings, 7, port, initiator, {127, 0, 0, 1}, {127, 0, 0, 1}};
  }
};

}  // namespace peer::test
