#pragma once
// One connection of the companion endpoint, and the state the endpoint's
// threads share.

#include <atomic>

#include "network/companion/server.hpp"
#include "network/wire/socket.hpp"

namespace network::companion {

struct Endpoint {
  Endpoint(CompanionApp own_app, const EndpointKey& endpoint_key, Handlers endpoint_handlers)
      : own(own_app), key(endpoint_key), handlers(std::move(endpoint_handlers)) {}

  const CompanionApp own;
  const EndpointKey key;
  const Handlers handlers;
  std::atomic<bool> stop{false};
};

// Runs the channel as the responder and answers at most one request; the
// connection is closed on every way out. Nothing is reported.
void serve_connection(const Endpoint& endpoint, wire::Socket connection);

}  // namespace network::companion
