/*
 * Brings an accepted or dialed TCP connection to the point where the session hub can run over it.
 * session_hub takes the steps in order, and the first failure ends the session: peer address, band
 * key, own address, then the encrypted channel. The addresses are written into the context before
 * the hub takes it over.
 */
#include "peer/session/band_session.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstring>

#include "network/wire/labels.hpp"
#include "peer/steps/messages.hpp"
#include "peer/session/session_hub.hpp"
#include "peer/session/wire_driver.hpp"

namespace peer {
namespace {

using Address = std::array<std::uint8_t, 4>;

core::Result<Address> ipv4_of(const sockaddr_storage& stored) {
  if (stored.ss_family != AF_INET) return core::fail(std::string(messages::only_local_ipv4));
  Address address;
  std::memcpy(address.data(), &reinterpret_cast<const sockaddr_in&>(stored).sin_addr.s_addr, address.size());
  return address;
}

// A session is a conversation of small messages, several of them sent in a
// row: left to Nagle's rule, each such second message would wait for the
// peer's delayed acknowledgement of the first. Failing that, it is only
// slower.
void no_delay(int socket) {
  const int on = 1;
  (void)::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

core::Result<Address> peer_ipv4(int socket) {
  sockaddr_storage stored{};
  socklen_t length = sizeof stored;
  if (::getpeername(socket, reinterpret_cast<sockaddr*>(&stored), &length) != 0)
    return core::fail(std::string(messages::address_missing));
  CORE_TRY(const Address address, ipv4_of(stored));
  // Only the peer's address is held to the private ranges; local_ipv4 leaves out this check.
  if (!is_private_address(address)) return core::fail(std::string(messages::only_local_ipv4));
  return address;
}

core::Result<Address> local_ipv4(int socket) {
  sockaddr_storage stored{};
  socklen_t length = sizeof stored;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&stored), &length) != 0)
    return core::fail(std::string(messages::local_address_missing));
  return ipv4_of(stored);
}

core::Result<void> session_hub(SessionContext context, network::wire::Socket socket) {
  CORE_TRY(context.peer_address, peer_ipv4(socket.get()));
  if (!context.settings.key) return core::fail(std::string(messages::band_key_missing));
  CORE_TRY(const BandKey key, parse_band_key(*context.settings.key));
  CORE_TRY(context.local_address, local_ipv4(socket.get()));
  // This must come before open_session, which takes the socket over; the messages that open the
  // channel then go out without the delay too.
  no_delay(socket.get());
  CORE_TRY(network::wire::WireSession channel,
           network::wire::open_session(std::move(socket), key, context.initiator, network::wire::labels::band_session));
  // The context is moved away here, so whatever else needs it, such as `initiator` above, has to
  // be read earlier.
  SessionHub hub(std::move(context));
  return drive_session(hub, channel);
}

}  // namespace peer
