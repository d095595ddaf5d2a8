/*
 * Answers the web view's requests for the front end's files out of a lookup function. Registration
 * puts the lookup and the policy in one heap object, which WebKit hands back with each request and
 * which is deleted through the destroy callback. Found files and refusals leave through the same
 * response builder.
 */
#include "platform/window/gtk/app_scheme.hpp"

#include <memory>
#include <utility>

#include "platform/messages.hpp"
#include "platform/window/page_address.hpp"

namespace platform::window {
namespace {

struct Served {
  WebFileLookup files;
  std::string content_policy;
};

// Hands `bytes` over to a response with `status`; `headers` are taken over.
void finish(WebKitURISchemeRequest* request, guint status, const std::string& content_type, std::string bytes,
            SoupMessageHeaders* headers) {
  // The body points into this heap string instead of copying it, so the pointer is taken after the
  // move and the string lives until the last reference to the bytes is dropped.
  auto* owned = new std::string(std::move(bytes));
  GBytes* body = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& served = *static_cast<const Served*>(data);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Set before the lookup, so a 404 carries the policy too.
  soup_message_headers_append(headers, "Content-Security-Policy", served.content_policy.c_str());

  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto file = is_page_address(uri) && path != nullptr ? served.files(path) : std::nullopt;
  if (!file) {
    finish(request, 404, "text/plain; charset=utf-8", std::string(messages::not_found), headers);
    return;
  }
  finish(request, 200, file->content_type, std::move(file->bytes), headers);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, WebFileLookup files, std::string content_policy) {
  auto* served = new Served{std::move(files), std::move(content_policy)};
  webkit_web_context_register_uri_scheme(context, page_scheme, answer, served,
                                         [](gpointer data) { delete static_cast<Served*>(data); });
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), page_scheme);
}

}  // namespace platform::window
