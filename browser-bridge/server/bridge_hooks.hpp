#pragma once
// `BridgeHooks`: everything the bridge asks of the app, in one interface.
// The bridge knows nothing of the library, the peer service, the output or
// the assistant; the app implements this once and hands it to the bridge's
// start, which keeps it for the bridge's whole life. The app's side holds
// its services only weakly, so the bridge never keeps them alive: when one
// is gone, the operation that needs it answers its own "gestopt" message.
//
// Thread rule: any operation may be called from any thread (the bridge's
// workers, its server's tasks, the blocking pool of a session), and the
// bridge calls them with none of its own locks held. Operations that may
// block (`touch_activity`, `member_profile`, `profile_snapshot`, `route`)
// run on a blocking pool, never on a server's task.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser-bridge/server/records.hpp"
#include "browser-bridge/server/tickets.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "platform/web_file.hpp"

namespace browser_bridge::stream {
// One outgoing assistant event stream of one browser connection; the
// stream channel defines it.
class StreamSender;
}  // namespace browser_bridge::stream

namespace browser_bridge::server {

// The bridge's own credentials toward the web service.
struct WebServiceCredentials {
  std::string token;  // a secret: never in a log line or a reply
  std::string role;   // "library"
};

class BridgeHooks {
 public:
  virtual ~BridgeHooks() = default;

  // The embedded web user interface's file for `path` ("/" is the start
  // page), or none for an unknown path.
  [[nodiscard]] virtual std::optional<platform::WebFile> asset(std::string_view path) = 0;

  // The feature tags of a session's "ready" message, in order.
  [[nodiscard]] virtual std::vector<std::string> features() = 0;

  // Starts the assistant's work on a LAN browser's "mirl/" request, whose
  // events then go out through `stream`; or a Dutch refusal. Returns
  // without waiting for the assistant.
  [[nodiscard]] virtual core::Result<void> assistant_request(const Claims& claims,
                                                             const std::optional<std::string>& device_name,
                                                             std::string_view path, const core::json::Value& body,
                                                             std::shared_ptr<stream::StreamSender> stream) = 0;

  // The grants of `issuer` that are valid now are exactly `grant_ids`: the
  // assistant forgets the record of every other grant of that issuer (and
  // only records it filed under this issuer). Runs on the caller's thread.
  virtual void grants_active(std::string_view issuer, const std::vector<std::string>& grant_ids) = 0;

  // The grant `grant_id` of `issuer` was revoked: the assistant forgets its
  // record, if it has one.
  virtual void grant_revoked(std::string_view issuer, std::string_view grant_id) = 0;

  // Sets whether the assistant's browser access is paused; the previous
  // value, or none when the app runs no browser assistant.
  virtual std::optional<bool> set_paused(bool paused) = 0;

  // Marks use of the app now, waking it when it sleeps; true when this call
  // woke it, false also when the app's activity record is gone or closed.
  virtual bool touch_activity() = 0;

  // The name the bridge shows for this device.
  [[nodiscard]] virtual std::string bridge_name() = 0;

  // The credentials of the bridge's own web-service requests; none in
  // headless test mode or while the device has no usable online link.
  [[nodiscard]] virtual std::optional<WebServiceCredentials> access_token() = 0;

  // A text that changes whenever what browsers show changes; none while the
  // app cannot tell. Callers compare answers byte for byte only.
  [[nodiscard]] virtual std::optional<std::string> live_state() = 0;

  // A personal link's member-profile request, already checked against the
  // session's grant. May block on the network.
  [[nodiscard]] virtual core::Result<core::json::Value> member_profile(const Claims& claims,
                                                                       const ProfileRequest& request) = 0;

  // A personal link's profile snapshot exchange; `ticket` is its local
  // access ticket as the bridge verified it, none for a link without one.
  // May block.
  [[nodiscard]] virtual core::Result<core::json::Value> profile_snapshot(const Claims& claims,
                                                                         const std::optional<VerifiedTicket>& ticket,
                                                                         const core::json::Value& request) = 0;

  // A browser session's request by path (shorter than 80 bytes) and body,
  // with the rights of `claims`; `context` is passed along unread. May
  // block on the library and on files.
  [[nodiscard]] virtual core::Result<core::json::Value> route(const Claims& claims, std::string_view path,
                                                              const core::json::Value& body,
                                                              const std::optional<std::string>& context) = 0;
};

}  // namespace browser_bridge::server
