/*
 * Chooses between the local proxy and a direct connection for an HTTPS client. A gateway found in
 * the slot is used without a probe; otherwise the stored client config counts only if its proxy
 * answers a status request now, since the file alone does not show that a proxy is running.
 */
#include "network/gateway/http_client.hpp"

#include "network/gateway/files.hpp"
#include "network/gateway/slot.hpp"
#include "network/gateway/sockets.hpp"
#include "network/gateway/status.hpp"

namespace network::gateway {
namespace {

bool proxy_answers(const std::string& url, const std::string& password) {
  const auto socket = connect_proxy(url, std::chrono::milliseconds(300), std::chrono::milliseconds(500));
  if (!socket || !send_all(socket->get(), status_request(password))) return false;
  const auto reply = read_to_close(socket->get(), 8192);
  // The status line is 15 characters plus CR LF, 17 bytes. A 407 for an outdated password
  // therefore counts as no proxy.
  return reply && reply->size() >= 17 && reply->starts_with("HTTP/1.1 200 OK\r\n");
}

}  // namespace

https::ClientSettings http_client(https::ClientSettings builder, bool mirl, bool direct_only) {
  std::string url, password;
  if (const auto gateway = gateway_in_slot()) {
    url = gateway->proxy_url;
    password = gateway->password;
  } else {
    auto config = read_client_config();
    if (!config || !proxy_answers(config->first, config->second)) return builder;
    std::tie(url, password) = std::move(*config);
  }
  https::Proxy proxy{std::move(url), std::string(proxy_user), std::move(password), {}};
  if (direct_only) proxy.connect_headers.push_back({"x-divadi-direct-only", "1"});
  if (mirl) proxy.connect_headers.push_back({"x-divadi-mirl", "1"});
  builder.proxy = std::move(proxy);
  return builder;
}

}  // namespace network::gateway
