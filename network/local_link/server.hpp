#pragma once
// The server of a same-computer link: the sibling apps on this computer
// ask this app through it. It listens on 127.0.0.1 at a port the system
// picks and publishes port and a fresh key in its link file in the data
// folder; each connection opens the encrypted channel as responder with
// the link's label and carries one envelope and one reply.
//
// Threads: one server thread, which waits on its non-blocking listener and
// its stop, asking the activity check at least every 40 ms (taking a
// connection as soon as it waits), and one thread per connection, at most
// four at a time. While the activity check says the app sleeps, the
// listener is closed and the link file (when it is still ours) deleted; on
// waking the same port and key come back. Releasing the handle stops it
// all at once: the handle joins the server thread and the server thread
// its connections, each with a bounded wait; then the link file goes (when
// it is still ours). A connection that has not yet read its request gets no
// reply.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/local_link/link_file.hpp"
#include "network/wire/socket.hpp"
#include "platform/net/open_sockets.hpp"
#include "platform/threads/owned_thread.hpp"
#include "platform/threads/stop_descriptor.hpp"

namespace network::local_link {

inline constexpr int max_connections = 4;

// Whether the app is awake; asked once per pass of the server thread.
using ActivityCheck = std::function<bool()>;
// Called with the sender's name and a request that passed the link's
// check, from up to four connection threads at once.
using RequestHandler =
    std::function<core::Result<core::json::Value>(const std::string& actor, const core::json::Value& request)>;

// What makes one link differ from another.
struct LinkSetup {
  std::string_view file_name;    // the link file in the data folder
  std::string_view label;        // the channel's prologue (wire/labels.hpp)
  std::string_view not_started;  // no listener or no thread
  std::string_view not_usable;   // no non-blocking mode or no key
  // The shape a request must have before the handler sees it; its message
  // is the reply.
  std::function<core::Result<void>(const core::json::Value&)> check;
  // Actors closed without a reply, besides the empty one and those over
  // 200 bytes; none when unset.
  std::function<bool(std::string_view actor)> refuses_actor;
};

// The state the server thread and its connections share with the handle.
struct SharedFlags {
  platform::StopDescriptor stop;
  std::atomic<int> open_connections{0};
  // Shut down at the stop, so that no connection's read holds it.
  platform::OpenSockets sockets;
};

// A started server. Its destruction is the release.
class LocalLinkServer {
 public:
  LocalLinkServer(std::string path, std::shared_ptr<SharedFlags> flags, Endpoint endpoint, platform::OwnedThread thread)
      : path_(std::move(path)), flags_(std::move(flags)), endpoint_(endpoint), thread_(std::move(thread)) {}
  LocalLinkServer(const LocalLinkServer&) = delete;
  LocalLinkServer& operator=(const LocalLinkServer&) = delete;
  ~LocalLinkServer();

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const Endpoint& endpoint() const { return endpoint_; }

 private:
  std::string path_;
  std::shared_ptr<SharedFlags> flags_;
  Endpoint endpoint_;
  std::optional<platform::OwnedThread> thread_;
};

// Starts the server for the data folder `folder` (created with its parents).
// Messages: the setup's `not_started` and `not_usable`, "Lokale poort
// ontbreekt", "Appopslag niet beschikbaar", and those of
// `publish_link_file`. On failure nothing runs.
[[nodiscard]] core::Result<std::shared_ptr<LocalLinkServer>> start(const std::string& folder, LinkSetup setup,
                                                                   ActivityCheck is_active, RequestHandler handler);

}  // namespace network::local_link
