#pragma once
// The companion endpoint: this app's server for its sibling apps on the same
// computer. It listens on 127.0.0.1 at a port the system picks, publishes
// port and a fresh key in `companion.json`, and serves each connection over
// the encrypted channel as the responder: one exact status question and its
// answer, or one exact activation ("open" or "wake") and its ready answer.
// Anything else, or anything for another app, is closed without an answer.
//
// Threads: one accept thread, which waits on its listener and its stop
// descriptor at once, and one thread per connection, at most four at a time,
// which the accept thread owns. Releasing the registration stops the accept
// thread and joins it, and it joins its connections, each with a bounded
// wait. The handlers are called from the connection threads, up to four at
// once, without a lock of ours.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/companion/entry.hpp"
#include "network/companion/query.hpp"

namespace network::companion {

inline constexpr int max_connections = 4;
inline constexpr std::uint32_t activation_timeout_s = 2;
inline constexpr std::uint32_t question_timeout_s = 5;
inline constexpr std::uint32_t upload_timeout_s = 40;

struct Handlers {
  // Each is called from any thread, possibly at the same time as itself.
  std::function<core::Result<core::json::Value>(CompanionQuery)> query;
  std::function<core::Result<void>()> open;
  std::function<core::Result<void>()> wake;
};

class EndpointThread;

// What a started endpoint leaves with its app for the app's lifetime.
struct CompanionRegistration {
  std::string path;                        // the `companion.json` written
  std::shared_ptr<EndpointThread> thread;  // the accept thread; its last release stops and joins it
  EndpointKey key{};                       // the key written into that file
};

// Starts the endpoint of `own` in `folder` (created with its parents).
// Messages: "Appkoppeling kon niet starten" (bind, or no thread),
// "Appkoppeling niet beschikbaar" (non-blocking mode, no key, or no stop
// descriptor),
// "Apppoort ontbreekt", "Appopslag ontbreekt", "Appkoppeling niet
// opgeslagen". On failure nothing runs and the listener is closed.
[[nodiscard]] core::Result<CompanionRegistration> start_endpoint(CompanionApp own, const std::string& folder,
                                                                 Handlers handlers);

// This program's endpoint: always the setlist app's.
[[nodiscard]] core::Result<CompanionRegistration> start_server(const std::string& folder, Handlers handlers);

// Stops the endpoint (its threads joined, each with a bounded wait) and
// deletes its `companion.json` while that still holds
// the registration's key (another instance may have written its own since);
// port and app are not compared. Every error is ignored.
void release_registration(const CompanionRegistration& registration);

}  // namespace network::companion
