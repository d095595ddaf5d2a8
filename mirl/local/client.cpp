/*
 * Sends one tool request over a fresh loopback channel and returns what the reply answers. The
 * body is checked before any connection is made; then each step builds on the one before: connect,
 * open the keyed session, set its timeouts, send actor and body, wait for the reply. A failing
 * step ends the call with a message.
 */
#include "mirl/local/client.hpp"

#include <chrono>
#include <cstdint>

#include "mirl/local/messages.hpp"
#include "mirl/local/tool_request.hpp"
#include "network/companion/loopback.hpp"
#include "network/local_link/envelope.hpp"
#include "network/local_link/messages.hpp"
#include "network/wire/labels.hpp"

namespace mirl::local {
namespace {

using core::json::Value;

constexpr std::chrono::milliseconds connect_timeout{800};
constexpr std::uint32_t socket_timeout_s = 12;

bool is_execution(const Value& body) {
  const std::string* op = core::json::text_member(body, "op");
  return op != nullptr && *op == "execute";
}

}  // namespace

core::Result<Value> tool_link_session(const Endpoint& endpoint, const std::string& actor, const Value& body) {
  CORE_CHECK(check_tool_request(body));
  auto socket = network::companion::connect_loopback(endpoint.port, connect_timeout);
  if (!socket) return core::fail(network::local_link::messages::other_app_inactive);
  CORE_TRY(auto session,
           network::wire::open_session(std::move(*socket), endpoint.key, true, network::wire::labels::assistant_tools));
  CORE_CHECK(network::wire::set_timeouts(session.socket(), socket_timeout_s));
  CORE_CHECK(network::wire::send_value(session, Value{{"actor", actor}, {"body", body}}));
  auto reply = network::wire::receive_value(session);
  // By now the request has gone out, so a missing reply does not show whether the other app ran
  // the action. The words around the channel's error keep the user from repeating it blindly.
  if (!reply && is_execution(body))
    return core::fail(std::string(messages::outcome_uncertain) + reply.error().message +
                      std::string(messages::do_not_repeat));
  if (!reply) return core::fail(reply.error().message);
  return network::local_link::answer_of(*reply, is_profile_read(body) ? max_profile_reply_bytes : max_reply_bytes);
}

}  // namespace mirl::local
