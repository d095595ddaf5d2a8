/*
 * Takes a sample command through a row of refusals before the output service sees it: that service
 * must be alive, the command allowed for this link and device, and the browser still leading under
 * the stamp in the body. Status requests go the same way but survive a failed leadership check;
 * their reply is then altered to say that samples cannot be started.
 */
#include "app/bridge_routes/sample_routes.hpp"

#include "app/bridge_routes/messages.hpp"
#include "app/bridge_routes/show_routes.hpp"

namespace app::bridge_routes {
namespace {

using core::json::Value;

constexpr std::string_view status_path = "output/samples_status";

// Whether the library's stored sample route is this device's own audio.
core::Result<bool> device_audio(const std::weak_ptr<LibraryState>& library) {
  const auto state = library.lock();
  if (!state) return core::fail(messages::app_stopped);
  auto held = state->lock();
  if (held.poisoned()) return core::fail(messages::library_busy);
  return (*held)->library_facts(0).sample_route == "device";
}

core::Result<void> check_command(const RouteServices& services, const browser_bridge::server::Claims& claims,
                                 std::string_view path, const Value& body) {
  if (path == "output/samples_download") return core::fail(messages::android_audio);
  if (body.is_object() && body.contains("route") && body.at("route") == "device")
    return core::fail(messages::android_audio);
  // Status leaves before the library is read and before the write check, so a read-only link gets
  // it even when the stored route is this device's audio.
  if (path == status_path) return core::ok();
  CORE_TRY(const bool on_device, device_audio(services.library));
  if (on_device) return core::fail(messages::android_audio);
  if (!claims.writable) return core::fail(messages::samples_read_only);
  return core::ok();
}

void mark_not_leading(Value& reply) {
  if (!reply.is_object()) return;
  // A missing or non-object `settings` is replaced by an empty object, so the two writes below
  // have a place to go.
  if (!reply.contains("settings") || !reply["settings"].is_object()) reply["settings"] = Value::object();
  reply["settings"]["can_start"] = false;
  reply["settings"]["permission_error"] = messages::samples_leader_only;
}

}  // namespace

core::Result<Value> sample_route(const RouteServices& services, const browser_bridge::server::Claims& claims,
                                 std::string_view path, const Value& body) {
  const auto output = services.output.lock();
  if (!output) return core::fail(messages::app_stopped);
  CORE_CHECK(check_command(services, claims, path, body));
  const auto peer = services.peer.lock();
  if (!peer) return core::fail(messages::peer_stopped);
  CORE_TRY(const auto stamp, presented_stamp(body));
  const auto leading = peer->ensure_still_leader(claims.browser, stamp);
  if (!leading && path != status_path) return core::unexpected(leading.error());
  if (!body.is_object()) return core::fail(messages::bad_sample_command);
  Value command = body;
  // The stamp was for the check above; the output service gets the command without it.
  command.erase("expected");
  CORE_TRY(auto reply, output->handle_action(path, command));
  if (!leading) mark_not_leading(reply);
  return reply;
}

}  // namespace app::bridge_routes
