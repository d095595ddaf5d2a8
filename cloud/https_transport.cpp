#include "cloud/https_transport.hpp"

#include <algorithm>
#include <cstdint>

#include "cloud/constants.hpp"
#include "network/gateway/http_client.hpp"
#include "network/https/client.hpp"

namespace cloud {
namespace {

// A reply that broke off after its head is told apart from one that never
// came; the body is taken piece by piece, so that reading stops one piece
// past the caller's bound.
class HttpsTransport final : public Transport {
 public:
  explicit HttpsTransport(network::https::ClientSettings settings) : client_(std::move(settings)) {}

  std::optional<Reply> send(const Request& request, std::size_t body_cap) override {
    Reply reply;
    bool answered = false;
    network::https::Request outgoing{request.method, request.url, {}, request.body, {}};
    outgoing.headers.push_back({"Authorization", "Bearer " + request.token});
    for (const auto& [name, value] : request.headers) outgoing.headers.push_back({name, value});
    outgoing.on_head = [&](const network::https::Response& head) {
      answered = true;
      reply.status = head.status;
      // A body of announced length is kept in one piece of memory, not moved
      // to a larger one again and again as it grows; never past the cap.
      if (const auto length = head.content_length()) reply.body.reserve(std::min<std::uint64_t>(*length, body_cap));
      return true;
    };
    outgoing.on_body = [&](long, std::string_view piece) {
      reply.body.append(piece.substr(0, body_cap - std::min(body_cap, reply.body.size())));
      return reply.body.size() < body_cap;
    };
    auto response = client_.send(outgoing);
    if (response) {
      reply.status = response->status;
      reply.declared_length = response->content_length();
      return reply;
    }
    if (response.error().kind == network::https::ErrorKind::stopped) return reply;
    if (!answered) return std::nullopt;
    reply.broken = true;
    return reply;
  }

 private:
  network::https::Client client_;
};

}  // namespace

std::shared_ptr<Transport> https_transport(bool direct_only) {
  return timed_https_transport(direct_only, {std::chrono::milliseconds(connect_timeout_ms),
                                             std::chrono::milliseconds(request_timeout_ms), std::chrono::seconds(0)});
}

std::shared_ptr<Transport> timed_https_transport(bool direct_only, network::https::Timeouts timeouts) {
  network::https::ClientSettings settings;
  settings.timeouts = timeouts;
  settings.default_headers.push_back({"User-Agent", std::string(user_agent)});
  return std::make_shared<HttpsTransport>(network::gateway::http_client(std::move(settings), false, direct_only));
}

std::shared_ptr<Transport> document_transport(std::size_t) {
  network::https::ClientSettings settings;
  settings.timeouts.connect = std::chrono::seconds(20);
  settings.timeouts.total = std::chrono::milliseconds(0);
  settings.timeouts.idle = std::chrono::seconds(20);
  return std::make_shared<HttpsTransport>(std::move(settings));
}

}  // namespace cloud
