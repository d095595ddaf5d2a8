/*
 * Lets a service request through to post_json only when the requester key and the method with its
 * path both pass their checks; otherwise it returns an error before anything is sent.
 */
#include "mirl/web/allowed_request.hpp"

#include "mirl/web/messages.hpp"
#include "mirl/web/request_lists.hpp"
#include "mirl/web/shapes.hpp"

namespace mirl::web {

ServiceAnswer allowed_service_request(std::string_view base_address, std::string_view token,
                                      std::string_view requester_key, std::string_view method, std::string_view path,
                                      const std::optional<core::json::Value>& body) {
  if (!is_requester_key(requester_key) || !is_browser_request(method, path))
    return core::unexpected(error_object(messages::browser_request_refused));
  return post_json(base_address, token, method, path, body, requester_key);
}

}  // namespace mirl::web
