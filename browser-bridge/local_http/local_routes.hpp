#pragma once
// The local API's route table: exact paths, the methods each accepts (a GET
// route also answers HEAD) and the body limit its readers hold a request
// to. Every other path belongs to the file responder, whatever the method.

#include <cstddef>
#include <string_view>

#include <ostream>  // verb.hpp needs it and lacks it

#include <boost/beast/http/verb.hpp>

namespace browser_bridge::local_http {

enum class LocalRoute { discover, status, session, member_profile, member_profile_lan, logout, websocket, file };

inline constexpr std::size_t default_body_limit = 32'768;

// The route of a request target's path; the query is not part of it.
[[nodiscard]] LocalRoute route_of(std::string_view target);

[[nodiscard]] bool accepts(LocalRoute route, boost::beast::http::verb method);

// The `Allow` value of a 405 answer.
[[nodiscard]] std::string_view allowed_methods(LocalRoute route);

[[nodiscard]] std::size_t body_limit(LocalRoute route);

// The two member-profile routes, whose work leaves the connection's thread.
[[nodiscard]] bool relays_to_app(LocalRoute route);

// The request's body is a JSON document its handler reads.
[[nodiscard]] bool takes_json_body(LocalRoute route, boost::beast::http::verb method);

}  // namespace browser_bridge::local_http
