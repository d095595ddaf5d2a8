/*
 * Wakes an app or starts it, with one guarded slot per app holding the time of its last failed
 * start. ensure_app_running holds that slot from the first wake to the end of the wait, so calls
 * for one app queue up while different apps do not hinder each other. A start counts as successful
 * only when the new instance answers a wake.
 */
#include "network/companion/ensure.hpp"

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <thread>

#include "network/companion/ask.hpp"
#include "network/companion/entry.hpp"
#include "network/companion/messages.hpp"
#include "platform/data_folder.hpp"
#include "platform/start_detached.hpp"
#include "platform/threads/guarded.hpp"

namespace network::companion {
namespace {

using Clock = std::chrono::steady_clock;

// The time of the last failed start attempt; none after a successful wake.
using Slot = platform::Guarded<std::optional<Clock::time_point>>;

Slot& slot_of(CompanionApp app) {
  static std::array<Slot, all_apps.size()> slots;
  return slots[static_cast<std::size_t>(app)];
}

bool wakes(CompanionApp app) {
  const auto entry = read_entry(app);
  // A missing or unreadable entry counts as an app that does not run, not as an error.
  return entry && activate_app(app, *entry, false);
}

std::string outer(CompanionApp app, std::string_view inner) {
  return "DIVADI " + std::string(display_name(app)) + ": " + std::string(inner);
}

std::string divadi_named(CompanionApp app, std::string_view text) {
  return "DIVADI " + std::string(display_name(app)) + std::string(text);
}

// Steps that start the program and wait; their failure is the inner text.
core::Result<void> start_and_wait(CompanionApp app) {
  if (in_test_environment()) return core::fail(std::string(messages::test_environment));
  CORE_TRY(const auto program, installed_program(app));
  struct stat info {};
  if (::stat(program.c_str(), &info) != 0) return core::fail(divadi_named(app, messages::not_installed));
  const platform::StartOptions options{.search_path = false, .own_session = true, .quiet_streams = true};
  if (!platform::start_detached({program, "--divadi-background"}, options))
    return core::fail(divadi_named(app, messages::could_not_start));
  const auto deadline = Clock::now() + start_wait;
  for (;;) {
    // The wake comes before the deadline test, so at least one is tried, and an app that gets
    // ready during the last pause still counts.
    if (wakes(app)) return core::ok();
    if (Clock::now() >= deadline) return core::fail(std::string(messages::background_not_ready));
    std::this_thread::sleep_for(start_poll);
  }
}

}  // namespace

core::Result<std::string> installed_program(CompanionApp app) {
  const auto root = platform::resolve_data_root(platform::data_folder_sources_from_environment());
  if (!root) return core::fail(std::string(messages::installation_missing));
  const std::string name(display_name(app));
  return platform::file_in(*root, "Programs/DIVADI/" + name + "/DIVADI " + name);
}

bool in_test_environment() {
  for (const char* name :
       {"DIVADI_SHOW_DATA", "MIXLANE_NATIVE_DATA", "DIVADI_RECORDER_DATA", "DIVADI_MIRL_DEV_ORIGIN"}) {
    if (std::getenv(name) != nullptr) return true;
  }
  return false;
}

core::Result<void> ensure_app_running(CompanionApp app) {
  // A second caller waits here and then usually finds the app awake at the first wake below,
  // without starting it again.
  auto failed_at = slot_of(app).lock();
  if (failed_at.poisoned()) return core::fail(std::string(messages::start_slot_unusable));
  if (wakes(app)) {
    failed_at->reset();
    return core::ok();
  }
  // After a failure at 0 s, a call at 2 s gets the retry message and one at 3 s may start the app
  // again. The wake above still runs, so an app started by hand is found at once.
  if (*failed_at && Clock::now() - **failed_at < start_backoff)
    return core::fail(std::string(display_name(app)) + std::string(messages::retry_later));
  if (wakes(app)) {
    failed_at->reset();
    return core::ok();
  }
  // The time of a failure is taken after this returns, so the back-off runs from the end of the
  // wait. A refusal because of the test environment is recorded as a failed start too.
  auto started = start_and_wait(app);
  if (started) {
    failed_at->reset();
    return core::ok();
  }
  *failed_at = Clock::now();
  return core::fail(outer(app, started.error().message));
}

void forget_failed_starts() {
  for (const auto app : all_apps) slot_of(app).lock()->reset();
}

}  // namespace network::companion
