#pragma once
// The companion endpoint: this app's server for its sibling apps on the same
// computer. It listens on 127.0.0.1 at a port the system picks, publishes
// port and a fresh key in `companion.json`, and serves each connection over
// the encrypted channel as the responder: one exact status question and its
// answer, or one exact activation ("open" or "wake") and its ready answer.
// Anything else, or anything for another app, is closed without an answer.
//
// Threads: one accept thread, which polls its non-blocking listener every
// 30 ms and ends by itself once the stop flag is set (nobody joins it), and
// one thread per connection, at most four at a time. The handlers are called
// from the connection threads, up to four at once, without a lock of ours.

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

inline constexpr std::chrono::milliseconds accept_poll{30};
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

// What a started endpoint leaves with its app for the app's lifetime.
struct CompanionRegistration {
  std::string path;                          // the `companion.json` written
  std::shared_ptr<std::atomic<bool>> stop;   // set once: the endpoint stops accepting
  EndpointKey key{};                         // the key written into that file
};

// Starts the endpoint of `own` in `folder` (created with its parents).
// Messages: "Appkoppeling kon niet starten" (bind, or no thread),
// "Appkoppeling niet beschikbaar" (non-blocking mode, or no key),
// "Apppoort ontbreekt", "Appopslag ontbreekt", "Appkoppeling niet
// opgeslagen". On failure nothing runs and the listener is closed.
[[nodiscard]] core::Result<CompanionRegistration> start_endpoint(CompanionApp own, const std::string& folder,
                                                                 Handlers handlers);

// This program's endpoint: always the setlist app's.
[[nodiscard]] core::Result<CompanionRegistration> start_server(const std::string& folder, Handlers handlers);

// Stops the endpoint and deletes its `companion.json` while that still holds
// the registration's key (another instance may have written its own since);
// port and app are not compared. Every error is ignored.
void release_registration(const CompanionRegistration& registration);

}  // namespace network::companion
