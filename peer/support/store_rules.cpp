/*
 * Ages the diagnostics store, picks what a session may offer and merges what a peer sent. A
 * request starts as pending and leaves that status once, to answered, declined or expired; after
 * that only its age removes it. Offering copies entries and changes nothing, so an entry is
 * offered again until a reply is delivered, a request is settled or its time runs out. Merging
 * ties each entry to the session's peer and drops what does not fit.
 */
#include "peer/support/store_rules.hpp"

#include <algorithm>

#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"
#include "peer/support/diagnosis_frame.hpp"

namespace peer::support {
namespace {

// Must stay the exact opposite of the age test in expire_diagnosis_requests: at 299 s a pending
// request is open, at 300 s it expires.
bool open(const StoredRequest& entry, Clock::time_point now) {
  return entry.status == RequestStatus::pending && age_of(entry.created_at, now) < open_for;
}

template <class Map, class Gone>
void erase_where(Map& map, Gone gone) {
  // Takes the iterator that erase returns, because the erased one can no longer be advanced.
  for (auto it = map.begin(); it != map.end();) it = gone(it->second) ? map.erase(it) : std::next(it);
}

// The requester must be the session's own peer, so no device can ask in another's name. A known id
// is refused, which makes a request that is offered in several sessions count once.
bool accepts_request(const DiagnosisStore& store, const Request& q, std::string_view own, std::string_view session_peer,
                     Clock::time_point now) {
  return q.kind == app_status_kind && q.target_peer == own && q.requester_peer == session_peer &&
         q.requester_peer != own && core::text::is_uuid_text(q.id) && is_requester_member(q.requester_member) &&
         !store.requests.contains(q.id) && !has_open_request(store, now) && store.rate_window.size() < rate_limit;
}

void merge_reply(DiagnosisStore& store, const Reply& p, std::string_view own, std::string_view session_peer,
                 Clock::time_point now) {
  if (p.responder_peer != session_peer || p.requester_peer != own || !core::text::is_uuid_text(p.id)) return;
  std::optional<core::json::Value> diagnosis;
  // Checked before the request is touched. A diagnosis that fails is dropped whole and the request
  // stays pending; it does not count as declined.
  if (p.diagnosis) {
    auto checked = check_diagnosis(*p.diagnosis);
    if (!checked) return;
    diagnosis = std::move(*checked);
  }
  const auto found = store.requests.find(p.id);
  if (found == store.requests.end()) return;
  StoredRequest& entry = found->second;
  // Only the device that was asked can settle the request, and only while it is open, so a late or
  // repeated reply changes nothing.
  if (entry.incoming || entry.request.target_peer != session_peer || !open(entry, now)) return;
  if (!diagnosis) {
    entry.status = RequestStatus::declined;
    return;
  }
  entry.status = RequestStatus::answered;
  // Set only together with a diagnosis; support_report measures the freshness of an answer from
  // this point, not from the request.
  entry.answered_at = now;
  entry.diagnosis = std::move(diagnosis);
}

}  // namespace

std::string_view status_text(RequestStatus status) {
  switch (status) {
    case RequestStatus::pending: return "pending";
    case RequestStatus::answered: return "answered";
    case RequestStatus::declined: return "declined";
    case RequestStatus::expired: return "expired";
  }
  // Reached only by a value outside the enumerators. Without a default case the compiler can warn
  // when a new status is not handled above.
  return "pending";
}

void expire_diagnosis_requests(DiagnosisStore& store, Clock::time_point now) {
  std::erase_if(store.rate_window, [&](Clock::time_point at) { return age_of(at, now) >= rate_span; });
  for (auto& [id, entry] : store.requests)
    if (entry.status == RequestStatus::pending && age_of(entry.created_at, now) >= open_for)
      entry.status = RequestStatus::expired;
  // Goes by age alone, whatever the status. A request made at 0 s and never answered expires at
  // 300 s, can be reused until 3,600 s and disappears at 3,900 s.
  erase_where(store.requests, [&](const StoredRequest& e) { return age_of(e.created_at, now) >= kept_for; });
  erase_where(store.replies, [&](const StoredReply& e) { return age_of(e.stored_at, now) >= open_for; });
}

std::optional<Request> next_request_for_peer(const DiagnosisStore& store, std::string_view peer,
                                             Clock::time_point now) {
  // Nothing marks a request as sent, so each session offers it again while it is open; the
  // receiver recognises the repeat by its id.
  for (const auto& [id, entry] : store.requests)
    if (!entry.incoming && entry.request.target_peer == peer && open(entry, now)) return entry.request;
  return std::nullopt;
}

std::optional<Reply> next_reply_for_peer(const DiagnosisStore& store, std::string_view peer, Clock::time_point now) {
  for (const auto& [id, entry] : store.replies)
    if (entry.reply.requester_peer == peer && age_of(entry.stored_at, now) < open_for) return entry.reply;
  return std::nullopt;
}

void remove_delivered(DiagnosisStore& store, const std::vector<Reply>& sent, std::string_view peer) {
  for (const Reply& reply : sent) {
    const auto found = store.replies.find(reply.id);
    // The store was unlocked during the transfer, so the reply may have aged out in the meantime;
    // then there is nothing to erase.
    if (found != store.replies.end() && found->second.reply.requester_peer == peer) store.replies.erase(found);
  }
}

bool has_open_request(const DiagnosisStore& store, Clock::time_point now) {
  return std::any_of(store.requests.begin(), store.requests.end(),
                     [&](const auto& item) { return open(item.second, now); });
}

bool is_requester_member(std::string_view member) {
  return member.size() <= member_limit && core::text::utf8::is_valid(member) &&
         !core::text::unicode::is_blank(member) && !core::text::has_control_characters(member);
}

void merge_diagnosis_message(DiagnosisStore& store, const Frame& frame, std::string_view own,
                             std::string_view session_peer, Clock::time_point now) {
  // accepts_request takes the size of the rate window without looking at ages, so old points must
  // go first or they would block new requests.
  expire_diagnosis_requests(store, now);
  for (const Request& q : frame.requests) {
    if (!accepts_request(store, q, own, session_peer, now)) continue;
    store.rate_window.push_back(now);
    store.requests.emplace(q.id, StoredRequest{q, now, std::nullopt, std::nullopt, RequestStatus::pending, true});
  }
  // Replies come after the requests: a request that arrives beside the answer to our own open one
  // is still refused, and can be accepted when the peer offers it again.
  for (const Reply& p : frame.replies) merge_reply(store, p, own, session_peer, now);
}

}  // namespace peer::support
