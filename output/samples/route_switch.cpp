/*
 * Changes the stored sample route in steps that each end the switch on failure. The wanted route
 * is settled first, then the recorder app is asked or started where needed, and the library is
 * written last. A failure on the way therefore keeps the old route, though device audio may
 * already be stopped and output switched off.
 */
#include "output/samples/route_switch.hpp"

#include <string>

#include "core/following/sample_route.hpp"
#include "output/routes/messages.hpp"
#include "output/state/view_lookup.hpp"
#include "output/samples/library_read.hpp"

namespace output::samples {
namespace {

namespace msg = messages;
using core::json::Value;

core::Unexpected<core::Failure> refuse(std::string_view message) { return core::fail(std::string(message)); }

core::Result<std::string> chosen_route(const SampleContext& c, const Value& body) {
  // One member exactly, so `route` and `external_sampler` can't arrive together and contradict
  // each other.
  if (body.size() != 1) return refuse(msg::sampler_choice_invalid);
  if (const auto* route = core::json::text_member(body, "route")) {
    if (*route == "usb" || *route == "midi") return *route;
    if (*route != "device") return refuse(msg::unknown_play_route);
    CORE_TRY(const Value player, local_audio::player_status(*c.audio));
    if (!is_true(player, "available")) return refuse(msg::device_route_android_only);
    return *route;
  }
  // The boolean form reaches two routes only: true gives "midi", false gives "usb". A `route` that
  // is not text also lands here and is refused.
  const auto external = body.find("external_sampler");
  if (external == body.end() || !external->is_boolean()) return refuse(msg::choose_play_route);
  return std::string(external->get<bool>() ? "midi" : "usb");
}

core::Result<std::string> current_route(const SampleContext& c) {
  std::string route;
  // `on_library` hands back a JSON value, so the route leaves through the captured string.
  CORE_CHECK(on_library(c.library, [&](core::view::LibraryAccess& access) -> core::Result<Value> {
    route = core::following::sample_route(access.live().document().trigger_settings);
    return Value();
  }));
  return route;
}

}  // namespace

core::Result<void> switch_route(const SampleContext& c, const Value& body) {
  CORE_TRY(const std::string route, chosen_route(c, body));
  CORE_TRY(const std::string current, current_route(c));
  if (current == "usb" && route != "usb") {
    // A recorder app that does not answer cannot be playing for us.
    const auto value = c.recorder(Value{{"action", "status"}});
    if (value && (is_true(*value, "playing") || is_true(*value, "busy"))) return refuse(msg::stop_usb_first);
  }
  if (route == "usb") {
    // A device without output permission may still store "usb"; it just does not need the recorder
    // app running for that.
    CORE_TRY(const bool allowed, c.peer.output_allowed());
    if (allowed) CORE_CHECK(c.ensure_recorder());
  }
  CORE_CHECK(local_audio::stop_player(*c.audio));
  CORE_CHECK(c.disarm());
  CORE_CHECK(on_library(c.library, [&](core::view::LibraryAccess& access) -> core::Result<Value> {
    CORE_CHECK(core::following::set_sample_route(access.live(), route));
    return Value();
  }));
  return core::ok();
}

}  // namespace output::samples
