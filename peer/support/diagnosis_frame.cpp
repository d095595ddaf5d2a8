#include "peer/support/diagnosis_frame.hpp"

#include "core/json/canonical.hpp"
#include "core/json/object_text.hpp"
#include "core/text/utf8.hpp"
#include "network/diagnostics/snapshot.hpp"
#include "peer/support/messages.hpp"

namespace peer::support {
namespace {

using core::json::Annotations;
using core::json::Read;
using core::json::RecordReader;
using core::json::RecordShape;
using core::json::Value;

enum RequestMember : std::size_t { q_id, q_kind, q_requester_peer, q_requester_member, q_target_peer };
constexpr std::string_view request_names[] = {"id", "kind", "requester_peer", "requester_member", "target_peer"};
constexpr RecordShape request_shape{"Request", request_names, core::json::Unknown::refuse, std::size(request_names)};

enum ReplyMember : std::size_t { r_id, r_requester_peer, r_responder_peer, r_diagnosis };
constexpr std::string_view reply_names[] = {"id", "requester_peer", "responder_peer", "diagnosis"};
constexpr RecordShape reply_shape{"Reply", reply_names, core::json::Unknown::refuse, std::size(reply_names)};

enum FrameMember : std::size_t { f_protocol, f_requests, f_replies };
constexpr std::string_view frame_names[] = {"protocol", "requests", "replies"};
constexpr RecordShape frame_shape{"Frame", frame_names, core::json::Unknown::refuse, std::size(frame_names)};

Read<Request> read_request(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, request_shape, notes));
  Request q;
  CORE_TRY(q.id, r.text(q_id));
  CORE_TRY(q.kind, r.text(q_kind));
  CORE_TRY(q.requester_peer, r.text(q_requester_peer));
  CORE_TRY(q.requester_member, r.text(q_requester_member));
  CORE_TRY(q.target_peer, r.text(q_target_peer));
  return q;
}

Read<Reply> read_reply(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, reply_shape, notes));
  Reply p;
  CORE_TRY(p.id, r.text(r_id));
  CORE_TRY(p.requester_peer, r.text(r_requester_peer));
  CORE_TRY(p.responder_peer, r.text(r_responder_peer));
  if (const Value* d = r.member(r_diagnosis); d != nullptr && !d->is_null()) p.diagnosis = *d;
  return p;
}

template <class T, class F>
Read<std::vector<T>> required_list(const RecordReader& r, std::size_t index, F read, std::string_view what) {
  CORE_TRY(const Value* list, r.required(index));
  return core::json::list_from_value<T>(*list, r.notes(), read, what);
}

void write_request(std::string& out, const Request& q) {
  core::json::ObjectText o(out);
  o.text("id", q.id);
  o.text("kind", q.kind);
  o.text("requester_peer", q.requester_peer);
  o.text("requester_member", q.requester_member);
  o.text("target_peer", q.target_peer);
  o.close();
}

void write_reply(std::string& out, const Reply& p) {
  core::json::ObjectText o(out);
  o.text("id", p.id);
  o.text("requester_peer", p.requester_peer);
  o.text("responder_peer", p.responder_peer);
  if (p.diagnosis) core::json::append_canonical(o.member("diagnosis"), *p.diagnosis);
  else o.member("diagnosis") += "null";
  o.close();
}

}  // namespace

void write_frame(std::string& out, const Frame& frame) {
  core::json::ObjectText o(out);
  o.number("protocol", frame.protocol);
  core::json::append_array(o.member("requests"), frame.requests, write_request);
  core::json::append_array(o.member("replies"), frame.replies, write_reply);
  o.close();
}

Read<Frame> read_frame(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, frame_shape, notes));
  Frame frame;
  CORE_TRY(const auto protocol, r.unsigned_number(f_protocol, 255));
  frame.protocol = static_cast<std::uint8_t>(protocol);
  CORE_TRY(frame.requests, required_list<Request>(r, f_requests, read_request, "requests"));
  CORE_TRY(frame.replies, required_list<Reply>(r, f_replies, read_reply, "replies"));
  return frame;
}

core::Result<std::string> check_frame(const Frame& frame) {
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
  const auto protocol = normalised.is_object() ? normalised.find("protocol") : normalised.end();
  if (protocol == normalised.end() || *protocol != "divadi-diagnose-1" ||
      core::json::canonical_text(normalised).size() > network::diagnostics::diagnosis_limit)
    return core::fail(std::string(messages::diagnosis_invalid));
  return normalised;
}

}  // namespace peer::support
