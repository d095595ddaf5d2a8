#pragma once
// One browser request after its intake checks: dispatched by path to the
// bridge's own handling ("activity/touch", "mirl/…", the two member-profile
// paths) or to the app's route, and its reply made.
//
// Work that may block (the activity stamp, the two profile exchanges, the
// route) is not done here: it comes back as an `AppCall` for the app's
// blocking pool, and the reply is made by `finish_call` from its result.
// Replies of the profile paths and of the route carry the band's endpoints,
// looked up anew; the stamp's reply is never stored.
//
// Runs on the session's thread; takes the state lock, the app link's lock
// and the discovery lock, each alone and briefly; calls the hooks with no
// lock held.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/records.hpp"
#include "browser-bridge/stream/stream_channel.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

// Work for the app's blocking pool.
using AppCall = std::function<core::Result<core::json::Value>(BridgeHooks&)>;

enum class CallKind { touch, lan_profile, cloud_profile, route };

// The connection's ends that an assistant stream sends through.
struct StreamEnds {
  std::shared_ptr<std::atomic<bool>> closed;
  std::shared_ptr<stream::StreamChannel> channel;
};

// Who asks: the session's bridge, its admitted claims, the local web
// session's key for a browser on this computer, and the connection's
// stream ends (none: assistant requests are refused).
struct RequestScope {
  BridgeShared& bridge;
  const Claims& claims;
  const std::optional<std::string>& local_key;
  const std::optional<StreamEnds>& stream;
};

// A reply to send now or a call to run first; `store`: its reply is kept
// for repeats.
struct Dispatched {
  std::string reply;
  bool store = true;
  std::optional<AppCall> call;
  CallKind kind = CallKind::route;
};

// Checks path and body and dispatches; a failure is the reason the
// session ends for. A routed call takes the message's body with it.
[[nodiscard]] core::Result<Dispatched> dispatch_request(const RequestScope& scope, core::json::Value message,
                                                        const std::string& id);

// The reply to a call's result; none as result: the work was interrupted.
[[nodiscard]] core::Result<std::string> finish_call(const RequestScope& scope, CallKind kind, const std::string& id,
                                                    std::optional<core::Result<core::json::Value>> result);

}  // namespace browser_bridge::server
