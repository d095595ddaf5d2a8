#pragma once
// The one way work caused by a LAN browser reaches the assistant service:
// the requester key must have its shape and the method and path must be on
// the browser list (mirl/web/request_lists.hpp); the body plays no part.
// A refused request sends nothing and answers {"error": "Deze
// Mirl-webaanvraag is niet toegestaan"}, without `status`; an allowed one
// answers what `post_json` answers, the key sent as the requester header.

#include <optional>
#include <string_view>

#include "core/json/value.hpp"
#include "mirl/web/service_client.hpp"

namespace mirl::web {

[[nodiscard]] ServiceAnswer allowed_service_request(std::string_view base_address, std::string_view token,
                                                    std::string_view requester_key, std::string_view method,
                                                    std::string_view path,
                                                    const std::optional<core::json::Value>& body);

}  // namespace mirl::web
