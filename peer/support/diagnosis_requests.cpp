/*
 * Lets administrators ask a band device for its diagnosis and read the outcome, and lets the asked
 * device list and answer what came in. Asking adds a pending entry to the request map, which the
 * peer sessions offer and later update; answering closes an incoming entry and puts a reply in the
 * reply map for a session to carry. Both directions share the request map, so the status lookup,
 * the listing and the answer test `incoming` before they use an entry.
 */
#include "peer/support/diagnosis_requests.hpp"

#include <algorithm>
#include <cctype>

#include "core/json/canonical.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "network/activity.hpp"
#include "peer/library_calls.hpp"
#include "peer/status_snapshot.hpp"
#include "peer/support/diagnosis_frame.hpp"
#include "peer/support/messages.hpp"
#include "peer/support/store_rules.hpp"

namespace peer::support {
namespace {

using core::json::Value;

// Counts bytes, not characters: 160 one-byte letters pass, while 81 two-byte letters make 162
// bytes and do not.
constexpr std::size_t device_text_limit = 160;

bool is_device_text(std::string_view device) {
  return device.size() <= device_text_limit && core::text::utf8::is_valid(device) &&
         !core::text::unicode::is_blank(device) && !core::text::has_control_characters(device);
}

// Turns an absent diagnosis into JSON null, so that a status answer has the member even while the
// request is pending.
Value optional_value(const std::optional<Value>& value) { return value ? *value : Value(nullptr); }

// The peer id of the connected device that `device` names.
core::Result<std::string> find_device(const BandState& band, std::string_view device, Clock::time_point now) {
  const PeerEntry* found = nullptr;
  // The id goes before the names, so a device that carries another device's id as its name cannot
  // take its place.
  if (const auto by_id = band.peers.find(std::string(device)); by_id != band.peers.end()) {
    found = &by_id->second;
  } else {
    for (const auto& [id, entry] : band.peers) {
      if (entry.name != device) continue;
      // A second match fails instead of letting the map's order choose. Entries that are not
      // connected count too, since the age is looked at only after the search.
      if (found != nullptr) return core::fail(std::string(messages::device_name_twice));
      found = &entry;
    }
  }
  if (found == nullptr) return core::fail(std::string(messages::device_not_found));
  if (age_of(found->last_heard, now) >= recently_heard) return core::fail(std::string(messages::device_not_connected));
  return found->id;
}

// Returns the id as a copy, because the band lock ends with this function and the peer table may
// change afterwards.
core::Result<std::string> connected_device(PeerShared& shared, std::string_view device, Clock::time_point now) {
  CORE_TRY(auto band, lock_state(shared.band));
  if (!band->settings.enabled || shared.stop.load() || shared.sleeping.load() || network::is_suspended())
    return core::fail(std::string(messages::link_paused));
  return find_device(*band, device, now);
}

// Does not look at the status, so a declined or expired request is found as well. The pointer
// leads into the store and holds only while the caller keeps the lock and leaves the entry in
// place.
const StoredRequest* reusable(const DiagnosisStore& store, std::string_view target, std::string_view member,
                              Clock::time_point now) {
  for (const auto& [id, entry] : store.requests)
    if (!entry.incoming && entry.request.target_peer == target && entry.request.requester_member == member &&
        age_of(entry.created_at, now) < reuse_within)
      return &entry;
  return nullptr;
}

// Whether the band key appears in the document in either letter case. The
// document is built elsewhere; this is the last look before it can leave.
bool holds_band_key(const Value& diagnosis, const std::optional<std::string>& key) {
  // An empty key would be found in every text and so refuse every diagnosis.
  if (!key || key->empty()) return false;
  std::string text = core::json::canonical_text(diagnosis);
  std::string lower_key = *key;
  // Lowers copies of both sides, so a key "Ab1" is found in a text with "aB1". The unsigned char
  // parameter matters: std::tolower is undefined for the negative values a plain char may have.
  for (std::string* t : {&text, &lower_key})
    std::transform(t->begin(), t->end(), t->begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find(lower_key) != std::string::npos;
}

}  // namespace

core::Result<Value> request_diagnosis(PeerShared& shared, std::string_view device, std::string_view member,
                                      bool administrator, Clock::time_point now) {
  if (!administrator) return core::fail(std::string(messages::ask_administrators_only));
  if (!is_requester_member(member)) return core::fail(std::string(messages::member_invalid));
  if (!is_device_text(device)) return core::fail(std::string(messages::device_invalid));
  CORE_TRY(const std::string target, connected_device(shared, device, now));
  CORE_TRY(const core::view::LibraryFacts own, library_facts(*shared.library, shared.inputs));
  // The target is known to be connected by now, but the peer table could name this device itself,
  // so the ids are compared before anything is stored.
  if (own.id == target) return core::fail(std::string(messages::choose_other_device));

  // A new lock, taken after the library facts were read; only the target id is carried over from
  // the first one.
  CORE_TRY(auto band, lock_state(shared.band));
  DiagnosisStore& store = band->diagnostics;
  expire_diagnosis_requests(store, now);
  // Comes before the two limits, so repeating a question returns the earlier request, even a
  // running one, instead of failing, and does not count towards the hourly limit.
  if (const StoredRequest* earlier = reusable(store, target, member, now))
    return Value{{"diagnosis", optional_value(earlier->diagnosis)},
                 {"request_id", earlier->request.id},
                 {"reused", true},
                 {"status", status_text(earlier->status)}};
  if (has_open_request(store, now)) return core::fail(std::string(messages::request_running));
  // The window holds requests accepted from peers as well as those made here, so both use up the
  // same allowance. The ageing above has already dropped the old points.
  if (store.rate_window.size() >= rate_limit) return core::fail(std::string(messages::hourly_limit));
  Request request{core::text::random_uuid_text(shared.inputs), std::string(app_status_kind), own.id,
                  std::string(member), target};
  // Recorded only after the last refusal, so a failed attempt costs nothing.
  store.rate_window.push_back(now);
  // Copied out because `request` is moved from in the same call that needs the id as key, and the
  // answer needs it afterwards.
  const std::string id = request.id;
  store.requests.emplace(
      id, StoredRequest{std::move(request), now, std::nullopt, std::nullopt, RequestStatus::pending, false});
  return Value{{"request_id", id}, {"reused", false}, {"status", "pending"}};
}

core::Result<Value> remote_status(PeerShared& shared, std::string_view member, bool administrator,
                                  std::string_view request_id, Clock::time_point now) {
  if (!administrator) return core::fail(std::string(messages::view_administrators_only));
  if (!is_requester_member(member)) return core::fail(std::string(messages::member_invalid));
  CORE_TRY(auto band, lock_state(shared.band));
  DiagnosisStore& store = band->diagnostics;
  expire_diagnosis_requests(store, now);
  const auto found = store.requests.find(std::string(request_id));
  // An incoming request or one of another member gives the same message as an unknown id, so the
  // caller does not learn that the id exists.
  if (found == store.requests.end() || found->second.incoming || found->second.request.requester_member != member)
    return core::fail(std::string(messages::request_not_found));
  return Value{{"diagnosis", optional_value(found->second.diagnosis)},
               {"request_id", request_id},
               {"status", status_text(found->second.status)}};
}

core::Result<Value> list_pending_requests(PeerShared& shared, Clock::time_point now) {
  CORE_TRY(auto band, lock_state(shared.band));
  DiagnosisStore& store = band->diagnostics;
  expire_diagnosis_requests(store, now);
  Value requests = Value::array();
  for (const auto& [id, entry] : store.requests) {
    if (!entry.incoming || entry.status != RequestStatus::pending || age_of(entry.created_at, now) >= open_for)
      continue;
    // The name comes from our own table under the id that merging compared with the session's
    // peer, not from anything the request says about itself.
    const auto asker = band->peers.find(entry.request.requester_peer);
    requests.push_back({{"age_seconds", age_of(entry.created_at, now).count()},
                        {"device", asker == band->peers.end() ? Value(nullptr) : Value(asker->second.name)},
                        {"member", entry.request.requester_member},
                        {"request_id", id}});
  }
  return Value{{"requests", std::move(requests)}};
}

core::Result<Value> answer_diagnosis_request(PeerShared& shared, std::string_view request_id,
                                             std::optional<Value> diagnosis, Clock::time_point now) {
  // Checked before the lock is taken. The normalised copy replaces the argument, so the key search
  // below and the reply both work on what will be sent.
  if (diagnosis) {
    CORE_TRY(Value checked, check_diagnosis(*diagnosis));
    diagnosis = std::move(checked);
  }
  CORE_TRY(auto band, lock_state(shared.band));
  // Needs the lock to read the key. It returns before any status changes, so the request stays
  // open.
  if (diagnosis && holds_band_key(*diagnosis, band->settings.key))
    return core::fail(std::string(messages::diagnosis_invalid));
  DiagnosisStore& store = band->diagnostics;
  expire_diagnosis_requests(store, now);
  const auto found = store.requests.find(std::string(request_id));
  // The status test also stops a second answer: the first one has already moved the entry out of
  // pending.
  if (found == store.requests.end() || !found->second.incoming || found->second.status != RequestStatus::pending ||
      age_of(found->second.created_at, now) >= open_for)
    return core::fail(std::string(messages::answer_too_late));
  StoredRequest& entry = found->second;
  entry.status = diagnosis ? RequestStatus::answered : RequestStatus::declined;
  // A reply without a diagnosis is how a refusal travels; merge_reply on the asking side turns it
  // into declined. The target of an incoming request is this device, as accepts_request demanded,
  // so it serves as the responder.
  Reply reply{entry.request.id, entry.request.requester_peer, entry.request.target_peer, std::move(diagnosis)};
  store.replies.insert_or_assign(entry.request.id, StoredReply{std::move(reply), now});
  return Value{{"request_id", request_id}, {"status", status_text(entry.status)}};
}

}  // namespace peer::support
