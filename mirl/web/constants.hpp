#pragma once
// The fixed names and limits of the assistant web service as the device
// speaks to it. The service's origin is the maker's one origin
// (core/maker_origin.hpp).

#include <cstddef>
#include <string_view>

namespace mirl::web {

// Every request path is relative to this path of the service origin.
inline constexpr std::string_view base_path = "/api/bandapp/v1/assistant";
inline constexpr std::string_view user_agent = "DIVADI-Zezododa-Mirl/0.1.0";
// The band member who looks after the assistant service, named when a
// device code no longer works.
inline constexpr std::string_view contact_name = "Anna";
// The header that names the browser requester to the service.
inline constexpr std::string_view requester_header = "X-Mirl-Web-Client";

// At most this much of an answer body is read, successes and errors alike.
inline constexpr std::size_t answer_limit = 1'048'576;

}  // namespace mirl::web
