/*
 * Carries one browser request from its route to an outcome. run_web_turn bundles its arguments in
 * a Work, checks the service where the route needs it and hands over to a route function; those
 * reach the service through Work::send and end in one "result" event or an error value. The shared
 * state links the requests: it remembers the last positive service check and maps a requester key
 * to its conversation. Opening therefore comes before viewing, acting or a turn, which fail
 * without a record.
 */
#include "mirl/web/web_turn.hpp"

#include "core/crypto/sha256.hpp"
#include "mirl/web/allowed_request.hpp"
#include "mirl/web/constants.hpp"
#include "mirl/web/messages.hpp"
#include "mirl/web/shapes.hpp"
#include "mirl/web/store_changes.hpp"
#include "mirl/web/web_errors.hpp"

namespace mirl::web {
namespace {

using core::json::Value;

constexpr auto status_freshness = std::chrono::seconds(60);

// One request's frame: what every route needs.
struct Work {
  // Only references are held, so a Work must not outlive the run_web_turn call that builds it.
  WebAssistantState& state;
  const std::string& key;
  const ServiceAccess& access;
  const WebRequest& request;
  BrowserStream& stream;

  ServiceAnswer send(std::string_view method, const std::string& path,
                     const std::optional<Value>& body = std::nullopt) const {
    return allowed_service_request(access.base_address, access.token, key, method, path, body);
  }
  // Returns the empty outcome, so a route that ends with this call ends as "done".
  WebOutcome result(Value data) const {
    stream.send_event("result", std::move(data));
    return {};
  }
};

WebOutcome failure(std::string_view message) { return core::unexpected(error_object(message)); }
WebOutcome failure(const core::Result<void>& result) { return failure(result.error().message); }

// A copy of `object.outer.inner`, null when missing.
Value nested_copy(const Value& object, std::string_view outer, std::string_view inner) {
  // For a value that is no object, the first test of the next line returns before the iterator is
  // used.
  const auto a = object.is_object() ? object.find(outer) : object.end();
  if (!object.is_object() || a == object.end() || !a->is_object()) return nullptr;
  const auto b = a->find(inner);
  // Value() is JSON null, so a missing member and a stored null look alike to the callers.
  return b == a->end() ? Value() : *b;
}

Value member_copy(const Value& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? Value() : *it;
}

bool is_text(const Value& value, std::string_view text) { return value.is_string() && value == text; }

std::string status_key(const ServiceAccess& access) {
  // The NUL keeps address and token apart, and the state then holds a digest instead of the token
  // itself.
  return core::crypto::sha256_hex(access.base_address + '\0' + access.token);
}

// Judges a status answer and remembers the verdict. Only a positive one is kept, with its time; a
// negative one drops the stored key, so the next check asks the service again. On a poisoned state
// the verdict is still returned but not remembered.
bool note_service_status(WebAssistantState& state, const ServiceAccess& access, const Value& answer) {
  const bool supported =
      is_text(member_copy(answer, "channel"), "web") && is_text(member_copy(answer, "role"), "member");
  auto shared = state.shared.lock();
  if (shared.poisoned()) return supported;
  if (supported) {
    shared->status_key = status_key(access);
    shared->status_checked = state.clock.monotonic();
  } else {
    shared->status_key.reset();
  }
  return supported;
}

WebOutcome check_service(const Work& work) {
  {
    // The inner block releases the lock before the request below, which may take long, and before
    // note_service_status takes the same lock.
    auto shared = work.state.shared.lock();
    if (shared.poisoned()) return failure(messages::busy);
    // Both conditions must hold: the same address and token, and an age under 60 s. After 59 s the
    // request is spared; after 60 s it is sent again.
    if (shared->status_key == status_key(work.access) &&
        work.state.clock.monotonic() - shared->status_checked < status_freshness)
      return {};
  }
  const auto answer = work.send("GET", "");
  if (!answer) return core::unexpected(answer.error());
  if (!note_service_status(work.state, work.access, *answer))
    return failure(std::string(messages::server_lacks_web_before) + std::string(contact_name) +
                   std::string(messages::server_lacks_web_after));
  return {};
}

// Always asks the service, so it also renews or drops the remembered check. A service without
// browser support still gives a "result" here, with `ready` false, and not an error.
WebOutcome status_route(const Work& work) {
  const auto answer = work.send("GET", "");
  if (!answer) return core::unexpected(answer.error());
  const bool supported = note_service_status(work.state, work.access, *answer);
  // Only the JSON value true counts; a missing `ready` is null and gives false.
  const bool ready = supported && member_copy(*answer, "ready") == Value(true);
  return work.result(Value{{"ready", ready},
                           {"role", "member"},
                           {"knowledge_version", member_copy(*answer, "knowledge_version")},
                           {"max_rounds", member_copy(*answer, "max_rounds")},
                           {"via", work.access.via}});
}

// Forgets the record; its failure, or else the role message.
WebOutcome refuse_role(const Work& work) {
  if (auto forgotten = forget_record(work.state, work.key); !forgotten) return failure(forgotten);
  return failure(messages::role_mismatch);
}

Value open_body(const Work& work) {
  // The service name "setlist" is sent as "zezododa"; every other name becomes "mixlane".
  Value body{{"channel", "web"},
             {"app", work.state.service_name == "setlist" ? "zezododa" : "mixlane"},
             {"web_name", work.request.browser_name}};
  if (work.request.member) body["member"] = *work.request.member;
  return body;
}

WebOutcome create_conversation(const Work& work) {
  // Room is made before the service is asked, so a failure here leaves no new conversation on the
  // service.
  if (auto room = evict_oldest_record(work.state); !room) return failure(room);
  purge_deleted_conversations(work.state, work.access.base_address, work.access.token);
  // The steps above may have taken time; a browser that has left gets no conversation made for it.
  if (work.stream.closed()) return {};
  const auto answer = work.send("POST", "/conversations", open_body(work));
  if (!answer) return core::unexpected(answer.error());
  const auto* id = core::json::text_member(*answer, "id");
  // The id becomes part of request paths, here and in later requests, so only a UUID text is
  // accepted.
  if (id == nullptr || !is_uuid_text(*id)) return failure(messages::invalid_conversation);
  // A conversation with another role is deleted at the service again. The outcome of that deletion
  // is ignored, because the browser is told of the role either way.
  if (!is_text(member_copy(*answer, "role"), "member")) {
    (void)work.send("DELETE", "/conversations/" + *id);
    return failure(messages::role_mismatch);
  }
  // The record is stored before the result is sent, so a browser that receives an id can use it in
  // its next request.
  if (auto added = add_record(work.state, work.key, *id, work.request.issuer, work.request.expires); !added)
    return failure(added);
  return work.result(
      Value{{"id", *id}, {"role", "member"}, {"expires_at", member_copy(*answer, "expires_at")}, {"created", true}});
}

WebOutcome open_route(const Work& work) {
  const auto conversation = requester_conversation(work.state, work.key);
  if (!conversation) return create_conversation(work);
  const auto answer = work.send("GET", "/conversations/" + *conversation);
  if (!answer) {
    // Only a lost conversation is replaced. Another error, such as status 503, leaves the record
    // in place, so a later open can find the same conversation again.
    if (!is_conversation_gone(answer.error())) return core::unexpected(answer.error());
    if (auto forgotten = forget_record(work.state, work.key); !forgotten) return failure(forgotten);
    return create_conversation(work);
  }
  // A closed conversation can still be fetched, but it is treated like a lost one: forgotten, then
  // replaced.
  if (is_text(nested_copy(*answer, "conversation", "state"), "closed")) {
    if (auto forgotten = forget_record(work.state, work.key); !forgotten) return failure(forgotten);
    return create_conversation(work);
  }
  // This answer has the role inside `conversation`, while the answer to a creation has it at the
  // top level.
  if (!is_text(nested_copy(*answer, "conversation", "role"), "member")) return refuse_role(work);
  return work.result(Value{{"id", *conversation},
                           {"role", "member"},
                           {"expires_at", nested_copy(*answer, "conversation", "expires_at")},
                           {"created", false}});
}

WebOutcome view_route(const Work& work, const std::string& conversation) {
  const auto answer = work.send("GET", "/conversations/" + conversation);
  if (!answer) {
    // The browser gets the service's error whether or not forgetting succeeds; once the record is
    // gone, its next open creates a new conversation.
    if (is_conversation_gone(answer.error())) (void)forget_record(work.state, work.key);
    return core::unexpected(answer.error());
  }
  if (!is_text(nested_copy(*answer, "conversation", "role"), "member")) return refuse_role(work);
  return work.result(*answer);
}

WebOutcome forget_route(const Work& work) {
  // When forgetting fails, the purge is skipped and the browser is not told `forgotten`.
  if (auto forgotten = forget_record(work.state, work.key); !forgotten) return failure(forgotten);
  purge_deleted_conversations(work.state, work.access.base_address, work.access.token);
  return work.result(Value{{"forgotten", true}});
}

// The path ending of an action route, or none for another route.
std::optional<std::string> action_ending(std::string_view route) {
  if (route == "mirl/evening") return "evening";
  if (route == "mirl/help-prepare") return "help/prepare";
  if (route == "mirl/help-execute") return "help/execute";
  if (route == "mirl/agenda-prepare") return "agenda/prepare";
  if (route == "mirl/agenda-execute") return "agenda/execute";
  return std::nullopt;
}

WebOutcome action_route(const Work& work, const std::string& conversation, const std::string& ending) {
  const auto answer = work.send("POST", "/conversations/" + conversation + "/" + ending, work.request.body);
  // Unlike view_route, this keeps the record even when the error says that the conversation is
  // gone.
  if (!answer) return core::unexpected(answer.error());
  return work.result(*answer);
}

WebOutcome conversation_route(const Work& work) {
  const auto conversation = requester_conversation(work.state, work.key);
  if (!conversation) return core::unexpected(conversation.error());
  // The record is touched before the service is asked, so a request that then fails counts as use
  // too.
  if (auto touched = touch_record(work.state, work.key); !touched) return failure(touched);
  if (work.request.route == "mirl/view") return view_route(work, *conversation);
  if (const auto ending = action_ending(work.request.route)) return action_route(work, *conversation, *ending);
  // Every route not matched above ends here, not just "mirl/turn", so the route has to be checked
  // before run_web_turn is called.
  return run_browser_turn(work.state, work.key, work.access, *conversation, work.request.body, work.stream);
}

}  // namespace

// The id is returned as a text of its own, so it stays valid after the lock is released, even if
// another request removes the record.
core::Expected<std::string, Value> requester_conversation(WebAssistantState& state, const std::string& key) {
  auto shared = state.shared.lock();
  if (shared.poisoned()) return core::unexpected(error_object(messages::busy));
  const auto it = shared->store.records.find(key);
  if (it == shared->store.records.end())
    return core::unexpected(Value{{"error", std::string(messages::open_first)}, {"expired", true}});
  return it->second.conversation;
}

WebOutcome run_web_turn(WebAssistantState& state, const std::string& requester_key, const ServiceAccess& access,
                        const WebRequest& request, BrowserStream& stream) {
  const Work work{state, requester_key, access, request, stream};
  // Comes before check_service because it sends the same status request itself; checking first
  // could ask twice.
  if (request.route == "mirl/status") return status_route(work);
  if (auto checked = check_service(work); !checked) return checked;
  if (stream.closed()) return {};
  if (request.route == "mirl/forget") return forget_route(work);
  if (request.route == "mirl/open") return open_route(work);
  return conversation_route(work);
}

}  // namespace mirl::web
