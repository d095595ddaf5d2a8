/*
 * Turns frames into JSON and back through one table per record, so that reading and writing share
 * member names and order. Reading goes from the frame table through the two lists to the request
 * and reply tables, and writing takes the same path straight into text. A frame is judged by
 * encoding it, whether it is about to leave or has just arrived. The diagnosis inside a reply is
 * read as any JSON value, so its content needs the separate document check.
 */
#include "peer/support/diagnosis_frame.hpp"

#include "core/json/any_value.hpp"
#include "core/json/canonical.hpp"
#include "core/json/record_table.hpp"
#include "core/text/utf8.hpp"
#include "network/diagnostics/snapshot.hpp"
#include "peer/support/messages.hpp"

namespace peer::support {
namespace {

using core::json::Annotations;
using core::json::Read;
using core::json::Value;
namespace json = core::json;

// The order of the members is part of what travels: it sets the order of the written text and the
// positions in the array form.
constexpr auto request_table = json::record_table<Request>(
    "Request", json::Unknown::refuse, 5, json::member("id", &Request::id), json::member("kind", &Request::kind),
    json::member("requester_peer", &Request::requester_peer),
    json::member("requester_member", &Request::requester_member), json::member("target_peer", &Request::target_peer));

// The diagnosis is written as canonical text, the form in which check_diagnosis measures its size.
constexpr auto reply_table = json::record_table<Reply>(
    "Reply", json::Unknown::refuse, 4, json::member("id", &Reply::id),
    json::member("requester_peer", &Reply::requester_peer), json::member("responder_peer", &Reply::responder_peer),
    json::nested("diagnosis", &Reply::diagnosis, json::any_value, &json::value_of<Value>)
        .text_by(json::append_canonical));

Read<Request> read_request(const Value& value, const Annotations* notes) {
  return json::read_record(request_table, value, notes);
}

Read<Reply> read_reply(const Value& value, const Annotations* notes) {
  return json::read_record(reply_table, value, notes);
}

Read<std::vector<Request>> read_requests(const Value& value, const Annotations* notes) {
  return json::list_from_value<Request>(value, notes, read_request, "requests");
}

Read<std::vector<Reply>> read_replies(const Value& value, const Annotations* notes) {
  return json::list_from_value<Reply>(value, notes, read_reply, "replies");
}

// The frame table needs each list element in two forms: as a Value here, and as text appended
// directly by the two writers below.
Value request_to_value(const Request& q) { return json::record_to_value(request_table, q); }
Value reply_to_value(const Reply& p) { return json::record_to_value(reply_table, p); }

void write_request(std::string& out, const Request& q) { json::append_record_text(request_table, out, q); }
void write_reply(std::string& out, const Reply& p) { json::append_record_text(reply_table, out, p); }

constexpr auto frame_table = json::record_table<Frame>(
    "Frame", json::Unknown::refuse, 3, json::member("protocol", &Frame::protocol),
    json::nested("requests", &Frame::requests, read_requests, &json::list_to_value<request_to_value, Request>)
        .text_by(&json::append_list_text<write_request, Request>),
    json::nested("replies", &Frame::replies, read_replies, &json::list_to_value<reply_to_value, Reply>)
        .text_by(&json::append_list_text<write_reply, Reply>));

}  // namespace

void write_frame(std::string& out, const Frame& frame) { json::append_record_text(frame_table, out, frame); }

Read<Frame> read_frame(const Value& value, const Annotations* notes) {
  return json::read_record(frame_table, value, notes);
}

core::Result<std::string> check_frame(const Frame& frame) {
  // The frame is written first because both checks judge the text. For a received frame this means
  // that the limit counts our compact encoding, not the peer's white space: 17,408 bytes pass and
  // 17,409 fail.
  std::string text;
  write_frame(text, frame);
  // Texts that are no UTF-8 cannot be written as JSON a peer would read.
  if (!core::text::utf8::is_valid(text)) return core::fail(std::string(messages::frame_unencodable));
  if (frame.protocol != 1 || frame.requests.size() > 1 || frame.replies.size() > 1 || text.size() > frame_limit)
    return core::fail(std::string(messages::frame_invalid));
  return text;
}

core::Result<Value> check_diagnosis(const Value& value) {
  CORE_TRY(Value normalised, network::diagnostics::snapshot_document(value));
  // A value that is no object gets end() and so fails like an object without `protocol`. The test
  // for end() must stay first in the condition, since the next operand dereferences the iterator.
  const auto protocol = normalised.is_object() ? normalised.find("protocol") : normalised.end();
  if (protocol == normalised.end() || *protocol != "divadi-diagnose-1" ||
      core::json::canonical_text(normalised).size() > network::diagnostics::diagnosis_limit)
    return core::fail(std::string(messages::diagnosis_invalid));
  return normalised;
}

}  // namespace peer::support
