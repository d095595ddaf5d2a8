/*
 * Maps a request target to a route and answers what the server needs to know about it: accepted
 * methods, Allow text, body limit, and where its work runs. Paths and Allow texts share one table,
 * but accepts decides by its own switch, so a changed method has to be entered in both.
 */
#include "browser-bridge/local_http/local_routes.hpp"

#include <array>

namespace browser_bridge::local_http {

namespace {

using boost::beast::http::verb;

struct Entry {
  std::string_view path;
  LocalRoute route;
  std::string_view allow;
};

constexpr std::array<Entry, 7> table{{
    {"/local/discover", LocalRoute::discover, "GET, HEAD"},
    {"/local/status", LocalRoute::status, "GET, HEAD"},
    {"/local/session", LocalRoute::session, "POST"},
    {"/local/member-profile", LocalRoute::member_profile, "GET, HEAD, PUT"},
    {"/local/member-profile/lan", LocalRoute::member_profile_lan, "POST"},
    {"/local/logout", LocalRoute::logout, "POST"},
    {"/local/ws", LocalRoute::websocket, "GET, HEAD"},
}};

}  // namespace

LocalRoute route_of(std::string_view target) {
  // Without a '?' find returns npos and the whole target is kept. "/local/status?x=1" matches as
  // "/local/status", while "/local/status/" matches no row and goes to the file route.
  const auto path = target.substr(0, target.find('?'));
  for (const auto& entry : table)
    if (entry.path == path) return entry.route;
  return LocalRoute::file;
}

bool accepts(LocalRoute route, verb method) {
  const bool get = method == verb::get || method == verb::head;
  switch (route) {
    case LocalRoute::session:
    case LocalRoute::logout:
    case LocalRoute::member_profile_lan: return method == verb::post;
    case LocalRoute::member_profile: return get || method == verb::put;
    case LocalRoute::file: return true;
    default: return get;
  }
}

std::string_view allowed_methods(LocalRoute route) {
  for (const auto& entry : table)
    if (entry.route == route) return entry.allow;
  // Reached for the file route, which has no row; accepts refuses it no method.
  return {};
}

std::size_t body_limit(LocalRoute route) {
  if (route == LocalRoute::member_profile) return 262'144;
  return route == LocalRoute::member_profile_lan ? 307'200 : default_body_limit;
}

bool relays_to_app(LocalRoute route) {
  return route == LocalRoute::member_profile || route == LocalRoute::member_profile_lan;
}

bool takes_json_body(LocalRoute route, verb method) {
  return route == LocalRoute::session && method == verb::post;
}

}  // namespace browser_bridge::local_http
