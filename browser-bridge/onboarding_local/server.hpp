#pragma once
// The same-computer onboarding link's server: the sibling mixer app on this
// computer asks this app for member identity operations through it. It
// listens on 127.0.0.1 at a port the system picks and publishes port and a
// fresh key in `onboarding-local.json`; each connection opens the encrypted
// channel as responder and carries one request and one reply.
//
// Threads: one server thread, which looks at its non-blocking listener at
// least every 40 ms (taking a connection as soon as it waits), and one
// thread per connection, at most four at a time; none is
// joined. While the activity check says the app sleeps, the listener is
// closed and the link file (when it is still ours) deleted; on waking the
// same port and key come back. Releasing the handle stops it all: the link
// file goes (when it is still ours), the server thread ends at its next
// pass and a connection that has not yet read its request gets no reply.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "browser-bridge/onboarding_local/link_file.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/wire/socket.hpp"

namespace browser_bridge::onboarding_local {

inline constexpr int max_connections = 4;

// Whether the app is awake; asked once per pass of the server thread.
using ActivityCheck = std::function<bool()>;
// Called with the sender's name and a request that passed `parse_request`,
// from up to four connection threads at once.
using RequestHandler =
    std::function<core::Result<core::json::Value>(const std::string& actor, const core::json::Value& request)>;

// The state the server thread and its connections share with the handle.
struct SharedFlags {
  std::atomic<bool> stop{false};
  std::atomic<int> open_connections{0};
};

// A started server. Its destruction is the release.
class LocalLinkServer {
 public:
  LocalLinkServer(std::string path, std::shared_ptr<SharedFlags> flags, Endpoint endpoint)
      : path_(std::move(path)), flags_(std::move(flags)), endpoint_(endpoint) {}
  LocalLinkServer(const LocalLinkServer&) = delete;
  LocalLinkServer& operator=(const LocalLinkServer&) = delete;
  ~LocalLinkServer();

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const Endpoint& endpoint() const { return endpoint_; }

 private:
  std::string path_;
  std::shared_ptr<SharedFlags> flags_;
  Endpoint endpoint_;
};

// Starts the server for the data folder `folder` (created with its parents).
// Messages: "Lokale onboardingkoppeling kon niet starten" (no listener or no
// thread), "Lokale onboardingkoppeling niet beschikbaar" (no non-blocking
// mode or no key), "Lokale poort ontbreekt", "Appopslag niet beschikbaar",
// and those of `publish_link_file`. On failure nothing runs.
[[nodiscard]] core::Result<std::shared_ptr<LocalLinkServer>> start(const std::string& folder, ActivityCheck is_active,
                                                                   RequestHandler handler);

// One connection: the channel as responder, one envelope, one reply. The
// connection is closed and the open-connection count lowered on every way
// out; nothing is reported.
void handle_connection(network::wire::Socket connection, const std::shared_ptr<SharedFlags>& flags,
                       const RequestHandler& handler, const Key& key);

}  // namespace browser_bridge::onboarding_local
