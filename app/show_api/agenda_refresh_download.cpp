/*
 * Downloads a calendar feed into one string and turns each failure into a user message. The head
 * callback notes the status and may stop the transfer; that note later tells a server that never
 * answered from an answer that broke off or was refused. Size is judged on the announced length
 * and again on the body received.
 */
#include "app/show_api/agenda_refresh_download.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "app/messages.hpp"
#include "core/text/utf8.hpp"
#include "network/gateway/http_client.hpp"
#include "network/https/client.hpp"

namespace app {
namespace {

namespace https = network::https;

constexpr std::string_view feed_user_agent = "DIVADI-Zezododa/0.7.5";

bool success(long status) { return status >= 200 && status <= 299; }

https::ClientSettings feed_client() {
  https::ClientSettings builder;
  builder.timeouts.connect = std::chrono::seconds(8);
  builder.timeouts.total = std::chrono::seconds(18);
  // The client gets the limit too, since an answer need not announce its length.
  builder.reply_limit = feed_limit_bytes;
  return network::gateway::http_client(std::move(builder), false, false);
}

std::string status_failure(long status) {
  return std::string(message::feed_status_failed) + std::to_string(status) +
         std::string(message::feed_status_failed_end);
}

// Which message a failed request gets depends on whether its head had come.
std::string request_failure(const https::Error& error, std::optional<long> head_status) {
  // With a head in, a broken connection counts as interrupted. A stop after a 404 gives the
  // message with 404 in it; a stop after a 200 can only concern the size.
  if (!head_status)
    return std::string(error.kind == https::ErrorKind::setup ? message::feed_client_failed : message::feed_unreachable);
  if (error.kind != https::ErrorKind::stopped) return std::string(message::feed_interrupted);
  if (!success(*head_status)) return status_failure(*head_status);
  return std::string(message::feed_too_large);
}

}  // namespace

core::Result<std::string> download_feed(std::string_view url) {
  https::Request request;
  request.url = std::string(url);
  request.headers = {{"Accept", "text/calendar"}, {"User-Agent", std::string(feed_user_agent)}};
  std::optional<long> head_status;
  // A failed status needs none of the body, and an announced length above
  // the limit is refused before any of it is read.
  request.on_head = [&](const https::Response& head) {
    // Noted before the verdict, so that a refused head still counts as received in
    // `request_failure`.
    head_status = head.status;
    const auto length = head.content_length();
    // A length equal to the limit passes, as does a missing one.
    return success(head.status) && !(length && *length > feed_limit_bytes);
  };
  auto reply = https::send(feed_client(), request);
  if (!reply) return core::fail(request_failure(reply.error(), head_status));
  if (!success(reply->status)) return core::fail(status_failure(reply->status));
  // Catches a body over the limit whose length was not announced, should the client hand it over
  // whole.
  if (reply->body.size() > feed_limit_bytes) return core::fail(std::string(message::feed_too_large));
  if (!core::text::utf8::is_valid(reply->body)) return core::fail(std::string(message::feed_not_utf8));
  // A member of the reply is not moved implicitly on return; without the move the whole feed would
  // be copied.
  return std::move(reply->body);
}

}  // namespace app
