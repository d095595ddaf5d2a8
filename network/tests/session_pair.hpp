/*
 * Runs both halves of a handshake against each other in one test process and returns the two
 * outcomes apart, so that a test can give the ends different keys or labels and look at each
 * failure by itself.
 */
#pragma once
// Both ends of a session over loopback TCP, each with its own key and label.

#include <future>
#include <string_view>

#include "network/tests/loopback.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/session.hpp"

namespace network::test {

inline const wire::Key band_key{0x42, 0x17};

struct Opened {
  core::Result<wire::WireSession> initiator;
  core::Result<wire::WireSession> responder;
};

inline Opened open_pair(const wire::Key& init_key = band_key, std::string_view init_label = wire::labels::band_session,
                        const wire::Key& resp_key = band_key,
                        std::string_view resp_label = wire::labels::band_session) {
  auto [client, server] = tcp_pair();
  // The responder gets its own thread because each end waits for a message from the other. The
  // references it captures stay valid, since get() below waits for it.
  auto responder = std::async(std::launch::async, [&, s = std::move(server)]() mutable {
    return wire::open_session(std::move(s), resp_key, false, resp_label);
  });
  auto initiator = wire::open_session(std::move(client), init_key, true, init_label);
  return {std::move(initiator), responder.get()};
}

}  // namespace network::test
