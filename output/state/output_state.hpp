#pragma once
// The output's shared records: the flags that every thread reads without a
// lock, and the state behind the output lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/following/preset_navigation.hpp"
#include "core/json/value.hpp"
#include "output/journal/journal.hpp"
#include "output/routes/route.hpp"
#include "output/rtpmidi/session_browser.hpp"
#include "output/state/worker_bell.hpp"
#include "platform/threads/stop_descriptor.hpp"

namespace output {

// Read and written without the output lock, by any thread.
struct OutputFlags {
  std::atomic<std::uint64_t> generation{1};  // raised by every switch-off; a job may only go out in its own
  std::atomic<bool> armed{false};
  platform::StopDescriptor stop;  // raised once, when the service ends; its threads wait on it
  std::atomic<bool> sleeping{false};
  WorkerBell bell;  // rung when a job is queued and at the stop
};

struct PreparedSlot {
  std::string job_id;
  std::chrono::steady_clock::time_point at;
};

struct OutputState {
  std::string config_path;  // output.json; the journal lies beside it
  RouteList routes;
  journal::Journal journal;
  std::string error;     // shown as "error"; while set, routes and song choices answer it
  bool blocked = false;  // the journal was unusable at start: nothing writes it until the next start
  std::optional<rtpmidi::SessionBrowser> discovery;
  std::optional<std::string> active;  // the job being sent
  std::optional<PreparedSlot> prepared;
  std::map<std::string, core::following::SentPreset> pending_navigation;  // by job id
  core::json::Value native_connection;
};

}  // namespace output
