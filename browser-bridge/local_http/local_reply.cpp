/*
 * Builds the HTTP responses of the local API. error_reply and json_reply both end in
 * json_text_reply, so the content type and security headers of JSON answers are set in one place,
 * while plain_reply stands apart and adds no security headers.
 */
#include "browser-bridge/local_http/local_reply.hpp"

#include "browser-bridge/local_http/guard.hpp"
#include "core/json/canonical.hpp"

namespace browser_bridge::local_http {

namespace http = boost::beast::http;

Response error_reply(unsigned status, std::string_view message) {
  return json_reply(status, core::json::Value{{"error", message}, {"ready", false}});
}

Response json_reply(unsigned status, const core::json::Value& value) {
  return json_text_reply(status, core::json::canonical_text(value));
}

Response json_text_reply(unsigned status, std::string text) {
  // Beast writes HTTP versions as two digits, so 11 means HTTP/1.1.
  Response response{static_cast<http::status>(status), 11};
  response.set(http::field::content_type, "application/json");
  add_security_headers(response);
  response.body() = std::move(text);
  return response;
}

Response plain_reply(unsigned status, std::string text) {
  Response response{static_cast<http::status>(status), 11};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.body() = std::move(text);
  return response;
}

}  // namespace browser_bridge::local_http
