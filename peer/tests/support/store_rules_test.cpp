/*
 * Tests the rules on a DiagnosisStore without a network or a running clock: aging, choosing what
 * to offer a peer, removing delivered replies and merging a received frame. The rules work on the
 * same three parts of the store: requests and replies keyed by id, and a window of times that
 * counts requests within the hour. Now is at(0) throughout, so an entry created at at(-299) is 299
 * s old. Most cases sit on either side of a limit, or differ from a qualifying case in a single
 * point.
 */
#include "peer/support/store_rules.hpp"

#include <gtest/gtest.h>

#include "peer/tests/support/diagnosis_fixtures.hpp"

namespace peer::support {
namespace {

using core::json::Value;
using test::at;
using test::diagnosis;
using test::request;
using test::request_id_1;
using test::request_id_2;

// The sessions run between own and peer_id; third stands for a device outside the session, whose
// entries must be left alone.
const std::string own = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string peer_id = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";
const std::string third = "2d0a8b3e-5c3f-4a4d-9b22-ccddeeff0011";

// created counts seconds from at(0), so a negative number is an age. The closing false marks a
// request this device made itself.
StoredRequest outgoing(const std::string& id, int created, const std::string& to = peer_id) {
  return StoredRequest{request(id, own, to), at(created), {}, {}, RequestStatus::pending, false};
}

// The mirror of outgoing: the two peers change places and the flag is true, so the peer is the one
// asking.
StoredRequest incoming(const std::string& id, int created) {
  return StoredRequest{request(id, peer_id, own), at(created), {}, {}, RequestStatus::pending, true};
}

// Statuses and entries age on whole seconds at their limits, in one pass.
TEST(DiagnosisStoreRules, AgingAtTheLimits) {
  DiagnosisStore store;
  // A time leaves the window at 3,600 s: the first of these two goes and the second stays. They
  // stand oldest first.
  store.rate_window = {at(-3600), at(-3599)};
  // A pending request expires at 300 s and leaves the store at 3,900 s, an hour later. So a stays
  // pending, b and c become expired but remain, and d is removed.
  store.requests.emplace("a", outgoing("a", -299));
  store.requests.emplace("b", outgoing("b", -300));
  store.requests.emplace("c", outgoing("c", -3899));
  store.requests.emplace("d", outgoing("d", -3900));
  store.requests.emplace("e", outgoing("e", 5));  // ahead of now: zero seconds old
  auto answered = outgoing("f", -1000);
  // Far past 300 s but no longer pending: aging must not overwrite the status of a settled
  // request.
  answered.status = RequestStatus::answered;
  store.requests.emplace("f", answered);
  // A reply has no expired state; it is removed outright at 300 s.
  store.replies.emplace("r1", StoredReply{Reply{"r1", peer_id, own, {}}, at(-299)});
  store.replies.emplace("r2", StoredReply{Reply{"r2", peer_id, own, {}}, at(-300)});

  // No earlier pass has run, so c and d are still marked pending at 3,899 s and 3,900 s. One pass
  // must expire the first and remove the second, without relying on regular calls.
  expire_diagnosis_requests(store, at(0));
  EXPECT_EQ(store.rate_window, (std::deque{at(-3599)}));
  EXPECT_EQ(store.requests.at("a").status, RequestStatus::pending);
  EXPECT_EQ(store.requests.at("b").status, RequestStatus::expired);
  EXPECT_EQ(store.requests.at("c").status, RequestStatus::expired);
  EXPECT_FALSE(store.requests.contains("d"));
  EXPECT_EQ(store.requests.at("e").status, RequestStatus::pending);
  EXPECT_EQ(store.requests.at("f").status, RequestStatus::answered);
  EXPECT_TRUE(store.replies.contains("r1"));
  EXPECT_FALSE(store.replies.contains("r2"));
}

// A session offers at most one request and one reply: the first in key order
// that is for this peer and younger than 300 s.
TEST(DiagnosisStoreRules, OffersOneOfEachForThePeer) {
  DiagnosisStore store;
  // The first three each fail on one point: a is for another device, b came in from the peer, c is
  // 300 s old. Both d and e qualify, and d wins by its key although e is newer.
  store.requests.emplace("a", outgoing("a", -10, third));
  store.requests.emplace("b", incoming("b", -10));
  store.requests.emplace("c", outgoing("c", -300));
  store.requests.emplace("d", outgoing("d", -299));
  store.requests.emplace("e", outgoing("e", -1));
  // The same pattern for replies: r1 is for another device, r2 is too old, and r3 comes before r4.
  store.replies.emplace("r1", StoredReply{Reply{"r1", third, own, {}}, at(-1)});
  store.replies.emplace("r2", StoredReply{Reply{"r2", peer_id, own, {}}, at(-300)});
  store.replies.emplace("r3", StoredReply{Reply{"r3", peer_id, own, {}}, at(-299)});
  store.replies.emplace("r4", StoredReply{Reply{"r4", peer_id, own, {}}, at(-1)});

  // The store has not been aged first and c still says pending, so the choice has to look at the
  // age itself and not only at the status.
  const auto q = next_request_for_peer(store, peer_id, at(0));
  ASSERT_TRUE(q);
  EXPECT_EQ(q->id, "d");
  const auto r = next_reply_for_peer(store, peer_id, at(0));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, "r3");
  EXPECT_FALSE(next_request_for_peer(store, "nobody", at(0)));

  // The r1 passed in names peer_id as its requester, but the stored r1 is for third, and the
  // stored one decides. Removing by id alone would lose an answer before its asker received it.
  remove_delivered(store, {*r, Reply{"r1", peer_id, own, {}}}, peer_id);
  EXPECT_FALSE(store.replies.contains("r3"));
  EXPECT_TRUE(store.replies.contains("r1")) << "a reply for another device is not delivered by this session";
}

// A received request is kept only when it is for this device, from the
// session peer itself, well formed, new, and neither another open request
// nor the hourly limit stands in its way.
TEST(DiagnosisStoreRules, MergeTakesOnlyQualifyingRequests) {
  struct Case {
    const char* what;
    Request request;
    // A plain function pointer, so the lambdas below cannot capture; nullptr means the merge
    // starts from an empty store.
    void (*prepare)(DiagnosisStore&);
    bool kept;
  } cases[] = {
      {"qualifies", request(request_id_1, peer_id, own), nullptr, true},
      {"another kind", {request_id_1, "logs", peer_id, "Anna", own}, nullptr, false},
      {"for another device", request(request_id_1, peer_id, third), nullptr, false},
      {"relayed from another device", request(request_id_1, third, own), nullptr, false},
      {"from this device itself", request(request_id_1, own, own), nullptr, false},
      {"id no UUID", request("verzoek-1", peer_id, own), nullptr, false},
      {"braced id", request("{" + request_id_1 + "}", peer_id, own), nullptr, true},
      {"member of 80 bytes", request(request_id_1, peer_id, own, std::string(80, 'm')), nullptr, true},
      {"member of 81 bytes", request(request_id_1, peer_id, own, std::string(81, 'm')), nullptr, false},
      {"blank member", request(request_id_1, peer_id, own, " \t "), nullptr, false},
      {"member with a tab", request(request_id_1, peer_id, own, "An\tna"), nullptr, false},
      {"member with a line feed", request(request_id_1, peer_id, own, "Anna\n"), nullptr, false},
      {"known already", request(request_id_1, peer_id, own),
       [](DiagnosisStore& s) {
         // Declined, so it does not count as an open request: only the known id can refuse the new
         // one, which must not turn the old entry back to pending.
         auto old = incoming(request_id_1, -100);
         old.status = RequestStatus::declined;
         s.requests.emplace(request_id_1, old);
       },
       false},
      {"an outgoing request pending", request(request_id_1, peer_id, own),
       [](DiagnosisStore& s) { s.requests.emplace("z", outgoing("z", -299)); }, false},
      {"an outgoing request expired", request(request_id_1, peer_id, own),
       [](DiagnosisStore& s) { s.requests.emplace("z", outgoing("z", -300)); }, true},
      {"nine in the last hour", request(request_id_1, peer_id, own),
       [](DiagnosisStore& s) { s.rate_window.assign(9, at(-10)); }, true},
      {"ten in the last hour", request(request_id_1, peer_id, own),
       [](DiagnosisStore& s) { s.rate_window.assign(10, at(-10)); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DiagnosisStore store;
    if (c.prepare) c.prepare(store);
    // Taken after prepare, because some rows start with entries. The expired z stays in the store,
    // so a kept request there makes two entries, and a window of nine grows to ten.
    const auto requests_before = store.requests.size();
    const auto window_before = store.rate_window.size();
    merge_diagnosis_message(store, Frame{1, {c.request}, {}}, own, peer_id, at(0));
    // Finding the id is not enough, since in the row of the known id it was there before the
    // merge; the entry must also be incoming, pending and additional. The contains test comes
    // first because at() throws on a missing key.
    EXPECT_EQ(store.requests.contains(c.request.id) && store.requests.at(c.request.id).incoming &&
                  store.requests.at(c.request.id).status == RequestStatus::pending &&
                  store.requests.size() == requests_before + 1,
              c.kept);
    // Only a kept request takes a place in the hour; a refused one leaves the window as it was.
    EXPECT_EQ(store.rate_window.size(), window_before + (c.kept ? 1 : 0));
  }
}

// A reply settles only this device's own pending request to the session
// peer; a bad diagnosis drops the reply and leaves the request pending.
TEST(DiagnosisStoreRules, MergeSettlesOnlyMatchingReplies) {
  Value other_protocol = diagnosis();
  // The rest of the document stays valid, so the protocol text alone causes the reply to be
  // dropped.
  other_protocol["protocol"] = "divadi-diagnose-2";
  struct Case {
    const char* what;
    Reply reply;
    int created;  // of the stored outgoing request
    RequestStatus status;
  } cases[] = {
      {"a diagnosis", Reply{request_id_1, own, peer_id, diagnosis()}, -10, RequestStatus::answered},
      {"declined", Reply{request_id_1, own, peer_id, std::nullopt}, -10, RequestStatus::declined},
      {"at 299 s", Reply{request_id_1, own, peer_id, diagnosis()}, -299, RequestStatus::answered},
      {"after it expired", Reply{request_id_1, own, peer_id, diagnosis()}, -300, RequestStatus::expired},
      {"another responder", Reply{request_id_1, own, third, diagnosis()}, -10, RequestStatus::pending},
      {"for another requester", Reply{request_id_1, third, peer_id, diagnosis()}, -10, RequestStatus::pending},
      {"another protocol", Reply{request_id_1, own, peer_id, other_protocol}, -10, RequestStatus::pending},
      {"unknown id", Reply{request_id_2, own, peer_id, diagnosis()}, -10, RequestStatus::pending},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DiagnosisStore store;
    // Stored as pending whatever its age. For the row at -300 the merge itself must therefore find
    // the request expired before it applies the reply, and the diagnosis that came too late is not
    // kept.
    store.requests.emplace(request_id_1, outgoing(request_id_1, c.created));
    merge_diagnosis_message(store, Frame{1, {}, {c.reply}}, own, peer_id, at(0));
    const StoredRequest& entry = store.requests.at(request_id_1);
    EXPECT_EQ(entry.status, c.status);
    EXPECT_EQ(entry.diagnosis.has_value(), c.status == RequestStatus::answered);
    // The merge time is recorded only together with a diagnosis; a declined request does not get
    // it. An empty optional simply compares unequal, so the same line serves all rows.
    EXPECT_EQ(entry.answered_at == std::optional(at(0)), c.status == RequestStatus::answered);
  }
  // The peer's own incoming request is never settled by a reply.
  DiagnosisStore store;
  store.requests.emplace(request_id_1, incoming(request_id_1, -10));
  // This is the very reply that settles an outgoing request in the first row above, so what holds
  // it back here is the stored entry, which waits for an answer from this device.
  merge_diagnosis_message(store, Frame{1, {}, {Reply{request_id_1, own, peer_id, diagnosis()}}}, own, peer_id, at(0));
  EXPECT_EQ(store.requests.at(request_id_1).status, RequestStatus::pending);
}

}  // namespace
}  // namespace peer::support
