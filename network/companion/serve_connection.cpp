/*
 * Serves a single request on an accepted connection: opens the encrypted session, receives one
 * value, and passes it on as a question or an activation. Both paths compare the whole request
 * with the form they expect, look at the stop flag, and only then call a handler. A request that
 * does not match gets no reply, while a handler's failure is sent back as an `error` object.
 */
#include "network/companion/serve_connection.hpp"

#include <string>

#include "core/json/equal.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/session.hpp"

namespace network::companion {
namespace {

using core::json::Value;

std::uint32_t timeout_for(const CompanionQuery& query) {
  return std::holds_alternative<DiagnosticUpload>(query) ? upload_timeout_s : question_timeout_s;
}

Value refusal(const core::Failure& failure) { return Value{{"error", failure.message}}; }

void answer_question(const Endpoint& endpoint, wire::WireSession& session, const Value& request,
                     const CompanionQuery& query) {
  if (!query_allowed(endpoint.own, query)) return;
  // Rebuilding the question from its parsed form exposes looser spellings: {"diagnostics":null}
  // parses, but its canonical form is the string "diagnostics", so the comparison below fails.
  const Value canonical = query_to_value(query);
  const Value id = std::string(app_id(endpoint.own));
  // Only the exact canonical request is answered: the asker names us and
  // adds nothing.
  if (!core::json::same_value(request, Value{{"app", id}, {"query", canonical}})) return;
  if (endpoint.stop.load()) return;
  // Replaces the 2 seconds set for receiving the request, now that the kind of question is known:
  // 40 for an upload, 5 for the others.
  if (!wire::set_timeouts(session.socket(), timeout_for(query))) return;
  auto value = endpoint.handlers.query(query);
  const Value reply =
      value ? Value{{"app", id}, {"query", canonical}, {"value", std::move(*value)}} : refusal(value.error());
  (void)wire::send_value(session, reply);
}

void answer_activation(const Endpoint& endpoint, wire::WireSession& session, const Value& request) {
  const Value id = std::string(app_id(endpoint.own));
  const bool open = core::json::same_value(request, Value{{"open", id}});
  // The request must be exactly one member, `open` or `wake`, holding our own id. Past this line
  // `open` alone tells which handler to call.
  if (!open && !core::json::same_value(request, Value{{"wake", id}})) return;
  if (endpoint.stop.load()) return;
  const auto done = open ? endpoint.handlers.open() : endpoint.handlers.wake();
  (void)wire::send_value(session, done ? Value{{"ready", id}} : refusal(done.error()));
}

}  // namespace

void serve_connection(const Endpoint& endpoint, wire::Socket connection) {
  auto session = wire::open_session(std::move(connection), endpoint.key, false, wire::labels::companion);
  if (!session) return;
  // Set before the request is read, so a caller that connects and then stays silent cannot hold
  // this thread for long.
  if (!wire::set_timeouts(session->socket(), activation_timeout_s)) return;
  auto request = wire::receive_value(*session);
  if (!request) return;
  if (request->is_object()) {
    const auto member = request->find("query");
    if (member != request->end()) {
      const auto query = parse_query(*member);
      if (query) return answer_question(endpoint, *session, *request, *query);
    }
  }
  // Also reached by a request whose `query` does not parse. It can match neither activation form,
  // so it ends without a reply.
  answer_activation(endpoint, *session, *request);
}

}  // namespace network::companion
