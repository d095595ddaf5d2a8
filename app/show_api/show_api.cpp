/*
 * Splits requests by the command's route. Paths that the command answers itself run without the
 * sleep test; the bridge and the dispatcher are reached only while the app is awake, and both get
 * the epoch read here to check it again under a permit. The command's own paths and the bridge
 * yield values that are turned into text here, while the dispatcher makes its own text.
 */
#include "app/show_api/show_api.hpp"

#include <cstdlib>
#include <string>

#include "app/companion/ensure_sibling.hpp"
#include "app/messages.hpp"
#include "app/show_api/dispatch.hpp"
#include "app/show_api/profile_exchange.hpp"
#include "app/show_api/routes.hpp"
#include "app/show_api/status.hpp"

namespace app {
namespace {

using core::json::Value;

// A call that waited for the permit is checked against the epoch of its start, so one left over
// from before a pause is refused.
core::Result<Value> bridge_path(AppContext& context, std::string_view path, const std::optional<Value>& body,
                                std::uint64_t epoch) {
  // The permit is held until the bridge has answered.
  CORE_TRY(const auto permit, context.activity->check_activity_epoch(epoch));
  return bridge_api(context.bridge, path, body ? *body : Value::object());
}

core::Result<Value> own_path(AppContext& context, CommandRoute route, const std::optional<Value>& body) {
  AppActivity& activity = *context.activity;
  switch (route) {
    case CommandRoute::gateway_status: return gateway_status();
    case CommandRoute::activity_touch: {
      // The touch comes before the epoch is read, so the reply carries the epoch that holds after
      // a resume.
      const bool resumed = activity.touch_activity();
      return Value{{"sleeping", false}, {"resumed", resumed}, {"epoch", activity.epoch()}};
    }
    case CommandRoute::activity_status:
      return Value{{"sleeping", activity.is_suspended()}, {"epoch", activity.epoch()}};
    case CommandRoute::companion_ensure: return ensure_sibling_app(body);
    // Both profile exchanges get the epoch of this moment and compare it before and after their
    // work.
    case CommandRoute::member_profile_lan: return lan_profile_exchange(context, body, activity.epoch());
    case CommandRoute::member_profile_cloud: return cloud_profile_request(context, body, activity.epoch());
    case CommandRoute::bridge:
    case CommandRoute::dispatcher: break;
  }
  // Reached for the bridge and the dispatcher, which show_api must keep away from here.
  std::abort();  // the caller sends only the paths answered here
}

// A failure passes through with its message and is not turned into reply text.
core::Result<platform::ReplyText> as_text(core::Result<Value> value) {
  CORE_TRY(const auto reply, std::move(value));
  return platform::reply_text(reply);
}

}  // namespace

core::Result<platform::ReplyText> show_api(AppContext& context, std::string_view path, std::optional<Value> body) {
  AppActivity& activity = *context.activity;
  const auto route = command_route(path);
  if (route != CommandRoute::bridge && route != CommandRoute::dispatcher)
    return as_text(own_path(context, route, body));

  if (activity.is_suspended()) return core::fail(std::string(message::app_paused));
  const auto epoch = activity.epoch();
  if (route == CommandRoute::bridge) return as_text(bridge_path(context, path, body, epoch));
  return show_api_dispatch(context, path, std::move(body), epoch);
}

}  // namespace app
