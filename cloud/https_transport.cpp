#include "cloud/https_transport.hpp"

#include <algorithm>
#include <cstdint>

#include "cloud/constants.hpp"
#include "network/gateway/http_client.hpp"
#include "network/https/client.hpp"

namespace cloud {
namespace {

// The reply as its head and the pieces of its body come in.
class Receiving {
 public:
  Receiving(const Request& request, std::size_t body_cap) : request_(request), cap_(body_cap) {
    if (request.hash_body) hash_.emplace();
  }

  bool head(const network::https::Response& head) {
    answered_ = true;
    reply_.status = head.status;
    if (request_.body_room != nullptr) {
      reply_.body.swap(*request_.body_room);
      reply_.body.clear();
    }
    // A body of announced length is kept in one piece of memory, not moved
    // to a larger one again and again as it grows; never past the cap.
    if (const auto length = head.content_length()) reply_.body.reserve(std::min<std::uint64_t>(*length, cap_));
    return true;
  }

  // Takes the piece, as far as the cap lets; false once the cap is reached.
  bool piece(std::string_view piece) {
    const auto kept = piece.substr(0, cap_ - std::min(cap_, reply_.body.size()));
    reply_.body.append(kept);
    if (hash_) hash_->update(kept);
    return reply_.body.size() < cap_;
  }

  [[nodiscard]] bool answered() const { return answered_; }

  Reply finish() {
    if (hash_) reply_.body_sha256 = hash_->finish();
    return std::move(reply_);
  }

 private:
  const Request& request_;
  std::size_t cap_;
  Reply reply_;
  std::optional<core::crypto::Sha256> hash_;
  bool answered_ = false;
};

// A reply that broke off after its head is told apart from one that never
// came; the body is taken piece by piece, so that reading stops one piece
// past the caller's bound.
class HttpsTransport final : public Transport {
 public:
  explicit HttpsTransport(network::https::ClientSettings settings) : client_(std::move(settings)) {}

  std::optional<Reply> send(const Request& request, std::size_t body_cap) override {
    Receiving receiving(request, body_cap);
    network::https::Request outgoing{request.method, request.url, {}, request.body, {}};
    outgoing.headers.push_back({"Authorization", "Bearer " + request.token});
    for (const auto& [name, value] : request.headers) outgoing.headers.push_back({name, value});
    outgoing.on_head = [&](const network::https::Response& head) { return receiving.head(head); };
    outgoing.on_body = [&](long, std::string_view piece) { return receiving.piece(piece); };
    auto response = client_.send(outgoing);
    if (!response && response.error().kind != network::https::ErrorKind::stopped && !receiving.answered())
      return std::nullopt;
    Reply reply = receiving.finish();
    if (response) {
      reply.status = response->status;
      reply.declared_length = response->content_length();
    } else if (response.error().kind != network::https::ErrorKind::stopped) {
      reply.broken = true;
    }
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
