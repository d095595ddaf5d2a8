/*
 * Decides whether a message may be dispatched, and writes the reply texts. `take` judges sequence
 * and epoch before the id, and `store` later files the reply under that id; a browser that repeats
 * the id under a higher sequence number gets that reply from `take`.
 */
#include "browser-bridge/server/session_request_log.hpp"

#include <algorithm>

#include "browser-bridge/server/session_messages.hpp"
#include "core/json/canonical.hpp"
#include "core/json/object_text.hpp"
#include "core/text/uuid.hpp"

namespace browser_bridge::server {
namespace {

using core::json::Value;

// A JSON integer of 0 or more written without fraction or exponent.
const Value* sequence_of(const Value& message) {
  if (!message.is_object()) return nullptr;
  const auto it = message.find("seq");
  if (it == message.end() || core::json::number_kind(*it) != core::json::NumberKind::unsigned_integer) return nullptr;
  return &*it;
}

Intake end(std::string_view reason) { return {Intake::Kind::end, std::string(reason)}; }

}  // namespace

Intake RequestLog::take(const Value& message, std::string_view epoch) {
  const auto* seq_value = sequence_of(message);
  if (seq_value == nullptr) return end(messages::sequence_missing);
  const auto seq = seq_value->get<std::uint64_t>();
  const auto* sent_epoch = core::json::text_member(message, "epoch");
  // Starts from 0, so the first number must be at least 1. Gaps are allowed: after 5, 9 is taken,
  // and then 7 is refused.
  if (sent_epoch == nullptr || *sent_epoch != epoch || seq <= last_seq_) return end(messages::old_or_repeated);
  last_seq_ = seq;
  const auto* id = core::json::text_member(message, "id");
  if (id == nullptr || !core::text::is_uuid_text(*id)) return end(messages::request_id_invalid);
  // Every stored reply's id is among the seen ones, so a new id needs no
  // look through the stored replies.
  if (!seen_ids_.insert(*id).second) {
    // Nothing is found when the reply was dropped for room or was not meant to be stored; the
    // request still does not run again.
    const auto stored = std::ranges::find(replies_, *id, &std::pair<std::string, std::string>::first);
    if (stored != replies_.end()) return {Intake::Kind::answer, stored->second};
    return {Intake::Kind::answer, refusal_text(*id, messages::already_handled)};
  }
  // The new id is already counted: the 100,000th passes and the next one ends the session.
  if (seen_ids_.size() > most_request_ids) return end(messages::renew_connection);
  return {Intake::Kind::dispatch, *id};
}

void RequestLog::store(std::string id, std::string reply) {
  reply_bytes_ += reply.size();
  replies_.emplace_back(std::move(id), std::move(reply));
  // A single reply above the byte limit pushes out all others and then itself; the count is then 0
  // and the loop stops.
  while (replies_.size() > most_stored_replies || reply_bytes_ > most_stored_reply_bytes) {
    reply_bytes_ -= replies_.front().second.size();
    replies_.pop_front();
  }
}

std::string reply_text(std::string_view id, const core::Result<Value>& result, const Value* endpoints) {
  std::string out;
  core::json::ObjectText reply(out);
  // The calls below follow the byte order of the keys (endpoints, error, id, ok, type, value), so
  // a new member must be written at its own place.
  if (endpoints != nullptr) core::json::append_canonical(reply.member("endpoints"), *endpoints);
  if (!result) reply.text("error", result.error().message);
  reply.text("id", id);
  reply.flag("ok", static_cast<bool>(result));
  reply.text("type", "reply");
  if (result) core::json::append_canonical(reply.member("value"), *result);
  reply.close();
  return out;
}

std::string refusal_text(std::string_view id, std::string_view error) {
  return reply_text(id, core::fail(error));
}

}  // namespace browser_bridge::server
