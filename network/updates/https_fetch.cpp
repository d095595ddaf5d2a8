#include "network/updates/https_fetch.hpp"

#include "network/gateway/http_client.hpp"
#include "network/https/client.hpp"

namespace network::updates {
namespace {

using network::https::ErrorKind;

Fetched fetch_once(const FetchRequest& request, const PieceSink& sink) {
  network::https::ClientSettings settings =
      network::gateway::http_client({}, /*mirl=*/false, /*direct_only=*/request.direct_only);
  settings.timeouts.connect = request.connect_timeout.value_or(request.timeout);
  // A slow but steady download may take longer in all: only each wait is
  // bounded.
  settings.timeouts.total = std::chrono::milliseconds(0);
  settings.timeouts.idle = request.timeout;
  int status = 0;
  // A head that came tells a reply cut off from one that never came.
  bool answered = false;
  network::https::Request get{.method = "GET", .url = request.url, .headers = {{"Accept", request.accept}}};
  get.on_head = [&](const network::https::Response& head) {
    status = static_cast<int>(head.status);
    answered = true;
    return !request.head_check || request.head_check(status, head.content_length());
  };
  get.on_body = [&](long, std::string_view piece) { return sink(status, piece); };
  const auto answer = network::https::send(settings, get);
  if (answer.ok()) return {.outcome = Fetched::Outcome::complete, .status = static_cast<int>(answer->status)};
  switch (answer.error().kind) {
    case ErrorKind::setup: return {.outcome = Fetched::Outcome::no_client};
    case ErrorKind::stopped: return {.outcome = Fetched::Outcome::stopped, .status = status};
    default:
      if (answered) return {.outcome = Fetched::Outcome::broken, .status = status};
      return {.outcome = Fetched::Outcome::no_answer};
  }
}

}  // namespace

Fetch https_fetch() { return fetch_once; }

}  // namespace network::updates
