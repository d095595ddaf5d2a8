/*
 * Turns a request body into one sibling app's id and answers ready only once making that app run
 * has succeeded.
 */
#include "app/companion/ensure_sibling.hpp"

#include "app/messages.hpp"
#include "network/companion/ensure.hpp"

namespace app {

core::Result<core::json::Value> ensure_sibling_app(const std::optional<core::json::Value>& body) {
  const auto request = body && !body->is_null() ? *body : core::json::Value::object();
  // A missing or null body has become an empty object by now, so it fails on its size of 0.
  if (!request.is_object() || request.size() != 1) return core::fail(message::app_choice_invalid);
  const auto member = request.find("app");
  const auto app = member != request.end() && member->is_string()
                       ? network::companion::app_from_id(member->get_ref<const std::string&>())
                       : std::nullopt;
  if (!app) return core::fail(message::unknown_sibling_app);
  CORE_CHECK(network::companion::ensure_app_running(*app));
  return core::json::Value{{"ready", true}};
}

}  // namespace app
