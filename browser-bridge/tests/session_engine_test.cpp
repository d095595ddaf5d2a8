/*
 * Drives the session engine by hand, without a socket: the tests feed it browser messages, clock
 * ticks, stream values and app results, then compare the texts it sends and the reason it ends
 * with. Each step the engine returns goes through apply(), which stores sent texts and an end
 * reason, then runs an app call and feeds its result back in, unless the test holds it. last()
 * hands over the newest text and empties the list, so a later check for an empty list covers only
 * what came after. open() and admit() build a new engine but leave `ended` and `seq` alone, so
 * loops over several sessions clear these themselves.
 */
#include "browser-bridge/server/session_engine.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/server/session_messages.hpp"
#include "browser-bridge/server/session_pairing.hpp"
#include "browser-bridge/tests/session_harness.hpp"
#include "core/crypto/sha256.hpp"

namespace browser_bridge::server {
namespace {

using core::json::Value;
using testing::nth_id;
using testing::test_now;

// GoogleTest builds a new fixture for each test, so the bridge state, hook counters, clocks and
// `seq` start afresh. Within one test they carry over from session to session.
class Session : public ::testing::Test, public testing::SessionHarness {};

// Copies a view into an owned string, so an expected reason has the same type as the string held
// in `ended`.
std::string text(std::string_view view) { return std::string(view); }

// The challenge, the proof request and "ready", each exactly as sent.
TEST_F(Session, HandshakeMessagesAsSent) {
  open();
  const auto& id = running.bridge.id;
  const auto root = std::string(64, 'r');
  // The whole text is compared, so an added field, other spacing or keys out of alphabetical order
  // fails here. Epoch and nonce are read from the engine because they differ for each session.
  EXPECT_EQ(last(), R"({"bridge":")" + id + R"(","epoch":")" + engine->epoch() +
                        R"(","namespace":"band-namespace","nonce":")" + engine->nonce() +
                        R"(","protocol":"divadi-browser-1","root":")" + root +
                        R"(","service":"setlist","type":"challenge"})");
  EXPECT_EQ(engine->receive_limit(), 30u);
  const auto g = grant();
  send({{"type", "auth"}, {"grant", grant_to_json(g)}});
  EXPECT_EQ(last(), R"({"grant":)" + core::json::canonical_text(grant_to_json(g)) + R"(,"type":"prove"})");
  EXPECT_EQ(engine->receive_limit(), 30u);
  // The proof signs the grant payload, the bridge id, the epoch and the nonce together, so it can
  // only be made once open() has produced the challenge.
  send({{"proof", proof(g, engine->nonce())}, {"type", "proof"}});
  EXPECT_EQ(last(), R"({"bridge":")" + id + R"(","endpoints":[],"epoch":")" + engine->epoch() +
                        R"(","features":["usb-samples-1","agenda-1"],"member":null,"namespace":"band-namespace",)"
                        R"("notifications":false,"root":")" +
                        root + R"(","service":"setlist","type":"ready","writable":true})");
  EXPECT_EQ(engine->phase(), SessionEngine::Phase::serving);
  // ASSERT stops the test here on a wrong count; the next line would otherwise index an empty
  // list.
  ASSERT_EQ(hooks->live_grants.size(), 1u);
  EXPECT_EQ(hooks->live_grants[0].first, id);
}

TEST_F(Session, ChallengeIsFreshEachTime) {
  open();
  // These must be copies: the second open() replaces the engine in place, and a reference into the
  // old one would dangle.
  const auto first_epoch = engine->epoch();
  const auto first_nonce = engine->nonce();
  open();
  EXPECT_NE(engine->epoch(), first_epoch);
  EXPECT_NE(engine->nonce(), first_nonce);
  EXPECT_EQ(engine->epoch().size(), 36u);
  // In the text form of a UUID the first two groups and their hyphens take 8 + 1 + 4 + 1 = 14
  // characters, so index 14 is the version digit: 4, a random UUID.
  EXPECT_EQ(engine->epoch()[14], '4');
  EXPECT_EQ(engine->nonce().size(), 64u);
  EXPECT_EQ(engine->nonce().find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(Session, NoBundleEndsBeforeChallenge) {
  // The bundle is removed before open(), because start() already looks for it and ends the session
  // instead of sending a challenge.
  running.shared.state.lock()->identity.bundle.reset();
  open();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(ended, text(messages::bridge_not_arranged));
}

// What ends the handshake, and with which reason.
TEST_F(Session, HandshakeRefusals) {
  const auto g = grant();
  auto five = grant_to_json(g);
  // A grant with a key too many is refused with the same reason as an incomplete one.
  five["extra"] = "x";
  struct Case {
    Value answer;
    std::string_view reason;
  };
  // The first three answers do not have the type "auth", so the browser is told to pair;
  // "auth-local" counts among them because this session has no local context. The other three have
  // the right type but a grant that is absent or has the wrong shape.
  const Case cases[] = {
      {{{"type", "auth-local"}}, messages::pair_first},
      {Value::object(), messages::pair_first},
      {Value::array({"auth"}), messages::pair_first},
      {{{"type", "auth"}}, messages::browser_access_missing},
      {{{"type", "auth"}, {"grant", five}}, messages::browser_access_missing},
      {{{"type", "auth"}, {"grant", {{"payload", 1}}}}, messages::browser_access_missing},
  };
  for (const auto& c : cases) {
    open();
    // Without this reset, a case that does not end its session would pass on the reason left by
    // the case before.
    ended.reset();
    send(c.answer);
    EXPECT_EQ(ended, text(c.reason)) << c.answer.dump();
  }
}

TEST_F(Session, ProofMustCoverThisChallenge) {
  const auto g = grant();
  // Takes a function rather than a finished message, because the proof needs the nonce of the
  // engine that open() has only just built. Returns an empty string when the session goes on.
  const auto attempt = [&](auto make_proof) {
    open();
    ended.reset();
    send({{"type", "auth"}, {"grant", grant_to_json(g)}});
    send(make_proof());
    return ended.value_or("");
  };
  // The signature is made with the right key and over the right grant, but over a nonce of 64
  // zeros instead of the one sent, so only the tie to this challenge is wrong.
  EXPECT_EQ(attempt([&] { return Value{{"proof", proof(g, std::string(64, '0'))}}; }), text(messages::signature_wrong));
  EXPECT_EQ(attempt([&] { return Value{{"proof", 5}}; }), text(messages::key_proof_missing));
  EXPECT_EQ(attempt([&] { return Value{{"type", "proof"}}; }), text(messages::key_proof_missing));
  // The accepted proof has no "type" field: at this point in the handshake the engine goes by
  // "proof" alone.
  EXPECT_EQ(attempt([&] { return Value{{"proof", proof(g, engine->nonce())}}; }), "");
}

TEST_F(Session, FailedReceiveEndsWithItsText) {
  open();
  // A failed read enters through the same call as a message, and its error text becomes the end
  // reason unchanged.
  apply(engine->received(core::fail(messages::socket_timed_out), now));
  EXPECT_EQ(ended, text(messages::socket_timed_out));
}

TEST_F(Session, LocalVariant) {
  LocalContext local{"session-key", testing::claims_for(running.bridge, "")};
  // open() takes its context by value, so `local` stays intact for the second session below.
  open(local);
  EXPECT_NE(last().find(R"("protocol":"divadi-local-browser-1")"), std::string::npos);
  send({{"type", "pair"}});
  EXPECT_EQ(ended, text(messages::local_sign_in_missing));
  // The local web session does not exist, so admission stops it.
  ended.reset();
  open(local);
  send({{"type", "auth-local"}});
  EXPECT_EQ(ended, text(messages::connection_stopped));
}

// The checks before dispatch, each on a fresh session after "ready".
TEST_F(Session, IntakeTable) {
  const auto ok = std::string();
  struct Case {
    const char* name;
    // A function, since a request carries the epoch of its session and that is known only after
    // admit().
    std::function<Value(SessionHarness&)> message;
    std::string_view reason;  // empty: dispatched
  };
  // Starts from a valid request and changes one field, so a refusal can only come from that field.
  // Key and value are captured by copy because the returned function outlives this call.
  const auto with = [](std::string key, Value value) {
    return [key, value](SessionHarness& h) {
      auto m = h.request(nth_id(1), "songs/list");
      m[key] = value;
      return m;
    };
  };
  const auto without = [](std::string key) {
    return [key](SessionHarness& h) {
      auto m = h.request(nth_id(1), "songs/list");
      m.erase(key);
      return m;
    };
  };
  // Most rows sit on a boundary. A first seq of 1 passes and 0 counts as old; 1.0 is refused
  // although it equals 1, because it is not an integer. A path of 79 characters passes and 80 does
  // not. Ids may be written in upper case, in braces or as a URN.
  const std::vector<Case> cases = {
      {"seq 1", with("seq", 1), ""},
      {"seq 0", with("seq", 0), messages::old_or_repeated},
      {"seq 1.0", with("seq", 1.0), messages::sequence_missing},
      {"seq text", with("seq", "1"), messages::sequence_missing},
      {"seq -1", with("seq", -1), messages::sequence_missing},
      {"seq missing", without("seq"), messages::sequence_missing},
      {"wrong epoch", with("epoch", "00000000-0000-4000-8000-000000000000"), messages::old_or_repeated},
      {"id hyphenated", with("id", "6F1C2E4A-9B3D-4C5E-8F7A-1B2C3D4E5F60"), ""},
      {"id braces", with("id", "{6f1c2e4a-9b3d-4c5e-8f7a-1b2c3d4e5f60}"), ""},
      {"id urn", with("id", "urn:uuid:6f1c2e4a-9b3d-4c5e-8f7a-1b2c3d4e5f60"), ""},
      {"id short", with("id", "6f1c2e4a"), messages::request_id_invalid},
      {"id number", with("id", 7), messages::request_id_invalid},
      {"path 79", with("path", std::string(79, 'p')), ""},
      {"path 80", with("path", std::string(80, 'p')), messages::function_missing},
      {"path number", with("path", 3), messages::function_missing},
      {"no body", without("body"), messages::body_not_object},
      {"body array", with("body", Value::array()), messages::body_not_object},
      {"touch without body",
       [](SessionHarness& h) {
         // A touch is answered without the route, yet its body is still checked first.
         auto m = h.request(nth_id(1), "activity/touch");
         m.erase("body");
         return m;
       },
       messages::body_not_object},
  };
  for (const auto& c : cases) {
    admit();
    // request() counts up from `seq`, so this gives each new session a first request numbered 1.
    seq = 0;
    ended.reset();
    send(c.message(*this));
    EXPECT_EQ(ended.value_or(""), text(c.reason)) << c.name;
    // No end reason is not enough for a pass: the request must also be answered. The test route
    // answers unknown paths too, so a made-up path such as 79 times "p" gets a reply.
    if (c.reason.empty()) {
      EXPECT_NE(last().find(R"("type":"reply")"), std::string::npos) << c.name;
    }
  }
}

TEST_F(Session, SequenceGapsAreAccepted) {
  admit();
  auto m = request(nth_id(1), "a");
  m["seq"] = 1;
  send(m);
  m = request(nth_id(2), "a");
  m["seq"] = 5;
  send(m);
  m = request(nth_id(3), "a");
  // The id is new and only the number repeats. After 1 the jump to 5 was fine, but a second 5 is
  // not higher than the last one seen, so the session ends and the route count stays at 2.
  m["seq"] = 5;
  send(m);
  EXPECT_EQ(ended, text(messages::old_or_repeated));
  EXPECT_EQ(hooks->routes, 2);
}

// A repeated id gets the stored bytes whatever it now asks; the route runs once.
TEST_F(Session, ReplayGivesStoredBytes) {
  admit();
  send(request(nth_id(1), "songs/edit", {{"title", "A"}}));
  const auto reply = last();
  EXPECT_EQ(reply, R"({"endpoints":[],"id":")" + nth_id(1) +
                       R"(","ok":true,"type":"reply","value":{"context":null,"path":"songs/edit"}})");
  // This repeat carries seq 2, so it passes the sequence check and is recognised by its id alone.
  // last() emptied the list above, so the text compared next was really sent again.
  send(request(nth_id(1), "songs/other", {{"title", "B"}}));
  EXPECT_EQ(last(), reply);
  EXPECT_EQ(hooks->routes, 1);
  EXPECT_FALSE(ended);
}

TEST_F(Session, UpperAndLowerCaseAreTwoIds) {
  admit();
  // Both spell the same UUID value, but ids are compared as text, so the second is a new request
  // and not a replay.
  send(request("6f1c2e4a-9b3d-4c5e-8f7a-1b2c3d4e5f60", "a"));
  send(request("6F1C2E4A-9B3D-4C5E-8F7A-1B2C3D4E5F60", "a"));
  EXPECT_EQ(hooks->routes, 2);
}

TEST_F(Session, OnlyTheLast128RepliesAreKept) {
  admit();
  // With 129 replies and room for 128, the reply to id 1 drops out and those to ids 2 to 129 stay.
  for (std::size_t n = 1; n <= 129; ++n) send(request(nth_id(n), "a"));
  EXPECT_EQ(hooks->routes, 129);
  const auto already = refusal_text(nth_id(1), messages::already_handled);
  send(request(nth_id(1), "a"));
  EXPECT_EQ(last(), already);
  send(request(nth_id(1), "a"));
  EXPECT_EQ(last(), already);  // the refusal itself is not stored
  // Id 2 is now the oldest stored reply. Had either refusal above been stored, it would have
  // pushed this one out.
  send(request(nth_id(2), "a"));
  EXPECT_NE(last().find(R"("ok":true)"), std::string::npos);
  EXPECT_EQ(hooks->routes, 129);
}

// Large replies count against 32 MiB: the oldest go first.
TEST_F(Session, StoredRepliesAreCappedInBytes) {
  admit();
  const std::size_t mib = 1024 * 1024;
  // Each reply is 1 MiB of text plus its JSON wrapping, so 32 of them come to just over 32 MiB and
  // only 31 fit. After 33 requests ids 1 and 2 are gone and id 3 is the oldest one left.
  for (std::size_t n = 1; n <= 33; ++n) send(request(nth_id(n), "big", {{"size", mib}}));
  send(request(nth_id(1), "a"));
  EXPECT_EQ(last(), refusal_text(nth_id(1), messages::already_handled));
  send(request(nth_id(3), "a"));
  // Path "a" would give a short reply, so a text of more than 1 MiB must be the stored one.
  EXPECT_GT(last().size(), mib);
  EXPECT_EQ(hooks->routes, 33);
}

TEST_F(Session, IdLimitEndsTheSession) {
  admit();
  // Touches are not stored, but their ids count all the same. Exactly `most_request_ids` of them
  // pass; the next new id ends the session.
  for (std::size_t n = 1; n <= most_request_ids; ++n) send(request(nth_id(n), "activity/touch"));
  EXPECT_FALSE(ended);
  send(request(nth_id(most_request_ids + 1), "activity/touch"));
  EXPECT_EQ(ended, text(messages::renew_connection));
}

TEST_F(Session, TouchWakesAndIsNotStored) {
  hooks->asleep = true;
  admit();
  send(request(nth_id(1), "activity/touch"));
  EXPECT_EQ(last(), R"({"id":")" + nth_id(1) + R"(","ok":true,"type":"reply","value":{"sleeping":false}})");
  // The id is remembered although its reply was not kept, so the repeat is refused instead of
  // waking the app a second time.
  send(request(nth_id(1), "activity/touch"));
  EXPECT_EQ(last(), refusal_text(nth_id(1), messages::already_handled));
  EXPECT_EQ(hooks->touches, 1);
}

// Builds the JSON form in which a browser puts a ticket in a request body.
core::json::Value ticket_value(const LocalAccess& ticket) {
  return {{"payload", ticket.payload},
          {"signature", ticket.signature},
          {"certificate", ticket.certificate},
          {"intermediate", ticket.intermediate}};
}

// A personal setlist link's snapshot exchange reaches the app with the
// ticket the bridge verified; every ticket rule ends the session first.
TEST_F(Session, LanProfileTakesOnlyAVerifiedTicket) {
  const auto ticket = running.ticket();
  // The grant must be read-only: the first case below shows that a writable one is turned away
  // even with a good ticket.
  admit(false);
  send(request(nth_id(1), "member-profile/lan", {{"ticket", ticket_value(ticket)}, {"snapshot", nullptr}}));
  // The hook returns the request it was given, so this reply shows that the ticket was taken out
  // of the body before the app saw it. The app gets the verified ticket as a separate argument.
  EXPECT_EQ(last(), R"({"endpoints":[],"id":")" + nth_id(1) + R"(","ok":true,"type":"reply","value":{"snapshot":null}})");
  EXPECT_EQ(hooks->snapshot_tickets, std::vector<std::string>{ticket.payload});

  auto other_browser = testing::local_claims_for(running.bridge);
  other_browser.browser = "00000000-0000-4000-8000-000000000000";
  auto written = testing::local_claims_for(running.bridge);
  written.writable = true;
  // Keeps the genuine payload but takes the signature of another ticket. That signature comes from
  // the same bridge, so only the match between payload and signature is broken.
  auto forged = ticket;
  forged.signature = running.ticket(other_browser).signature;
  struct Case {
    bool writable_grant;
    Value body;
    std::string_view reason;
  };
  const Case cases[] = {
      {true, {{"ticket", ticket_value(ticket)}, {"snapshot", nullptr}}, messages::setlist_profile_personal},
      {false, {{"snapshot", nullptr}}, messages::local_ticket_missing},
      {false, {{"ticket", "x"}, {"snapshot", nullptr}}, messages::local_ticket_invalid},
      {false, {{"ticket", ticket_value(running.ticket(other_browser))}, {"snapshot", nullptr}},
       messages::ticket_other_link},
      {false, {{"ticket", ticket_value(running.ticket(written))}, {"snapshot", nullptr}},
       "Lokaal toegangsticket verlopen of voor een andere band/mix"},
      {false, {{"ticket", ticket_value(forged)}, {"snapshot", nullptr}}, "Handtekening klopt niet"},
  };
  for (const auto& c : cases) {
    // admit() does not clear `ended`, so the reason from the case before has to go first.
    ended.reset();
    admit(c.writable_grant);
    send(request(nth_id(1), "member-profile/lan", c.body));
    EXPECT_EQ(ended, text(c.reason)) << c.body.dump();
  }
  // Still the one entry from the accepted exchange: none of the refused cases reached the hook.
  EXPECT_EQ(hooks->snapshot_tickets.size(), 1u);
}

TEST_F(Session, RefusalsAreReplies) {
  admit();
  // An error from the route becomes a reply with "ok":false and its text. It does not end the
  // session, so the requests below use the same one.
  send(request(nth_id(1), "refuse"));
  EXPECT_EQ(last(),
            R"({"endpoints":[],"error":"Niet toegestaan","id":")" + nth_id(1) + R"(","ok":false,"type":"reply"})");
  auto m = request(nth_id(2), "mirl/turn");
  send(m);
  EXPECT_EQ(last(), refusal_text(nth_id(2), "Mirl ontbreekt"));
  m = request(nth_id(3), "mirl/turn");
  // The same request with a context beside the body is refused with a text of its own, which
  // differs from the refusal just above.
  m["context"] = "x";
  send(m);
  EXPECT_EQ(last(), refusal_text(nth_id(3), messages::assistant_context_in_body));
  EXPECT_FALSE(ended);
}

// An accepted assistant request gets a stream named by its id on the
// connection's channel; its values go out unchanged, keep the session from
// idling out, and stop with the connection check.
TEST_F(Session, AssistantStreamValuesGoOutUnchanged) {
  hooks->accept_assistant = true;
  const auto g = admit();
  send(request(nth_id(1), "mirl/turn", Value{{"message", "Hoi"}}));
  EXPECT_EQ(last(), R"({"id":")" + nth_id(1) + R"(","ok":true,"type":"reply","value":{"accepted":true,"stream":")" +
                        nth_id(1) + R"("}})");
  ASSERT_EQ(hooks->streams.size(), 1u);
  // The event travels from the sender through the channel. The test then does the work of the
  // connection loop: it takes the value out and hands it to the engine.
  ASSERT_TRUE(stream::send_event(*hooks->streams[0], "text", Value{{"text", "é"}}));
  auto value = ends.channel->try_receive();
  ASSERT_TRUE(value);
  apply(engine->stream_value(std::move(*value), now + std::chrono::seconds(40)));
  EXPECT_EQ(last(), R"({"data":{"text":"é"},"event":"text","n":1,"stream":")" + nth_id(1) + R"(","type":"mirl"})");
  // The value went out at 40 s, so 85 s is exactly 45 s later and still allowed. Counted from the
  // handshake it would be far too late, which shows that the value renewed the idle clock.
  apply(engine->tick(now + std::chrono::seconds(85)));
  EXPECT_FALSE(ended);

  const auto claims = *parse_claims(g.payload);
  // A grant is revoked by its id and issuer, which is why the claims are read back from its
  // payload.
  running.shared.state.lock()->revoked.push_back({claims.id, claims.issuer, unix_now, "", "", ""});
  apply(engine->stream_value(Value{{"type", "mirl"}}, now + std::chrono::seconds(41)));
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(ended, text(messages::connection_stopped));
}

TEST_F(Session, RouteGetsContextAndEndpoints) {
  running.shared.discovery.lock()->emplace(
      "b",
      BridgeEndpoint{"b-id", "b.setlist.divadi.local", 17770, "setlist", std::string(64, 'r'), "band-namespace", {}});
  // This entry has the same root and namespace as the first but the service "mix", and the reply
  // below leaves it out.
  running.shared.discovery.lock()->emplace(
      "c", BridgeEndpoint{"c-id", "c.mix.divadi.local", 17772, "mix", std::string(64, 'r'), "band-namespace", {}});
  admit();
  auto m = request(nth_id(1), "a");
  m["context"] = "ctx";
  send(m);
  EXPECT_EQ(last(), R"({"endpoints":[{"host":"b.setlist.divadi.local","id":"b-id","namespace":"band-namespace",)"
                    R"("port":17770,"root":")" +
                        std::string(64, 'r') + R"(","service":"setlist"}],"id":")" + nth_id(1) +
                        R"(","ok":true,"type":"reply","value":{"context":"ctx","path":"a"}})");
}

TEST_F(Session, InterruptedCallEndsTheSession) {
  admit();
  // Set only after admit(), so that an app call made during the handshake would still run at once.
  hold_calls = true;
  send(request(nth_id(1), "a"));
  EXPECT_EQ(engine->phase(), SessionEngine::Phase::calling);
  // An empty result stands for a call that was broken off without an answer; that ends the
  // session, while an error from the route would only be a refusal.
  apply(engine->app_result(std::nullopt));
  EXPECT_EQ(ended, text(messages::route_interrupted));
}

// Exactly 45 s of silence passes; a moment more ends the session, even
// while change notices go out.
TEST_F(Session, IdleRuleAndChangeNotices) {
  admit();
  // Change notices go out only while a live state is present; the lines further down switch this
  // off and raise the version without getting one.
  running.shared.live_state_present = true;
  apply(engine->tick(now));
  EXPECT_TRUE(sent.empty());  // nothing changed since "ready"
  // Two changes between ticks give a single notice with the latest version. The second tick at the
  // same version sends nothing.
  running.shared.version += 2;
  apply(engine->tick(now + std::chrono::seconds(45)));
  EXPECT_EQ(last(), R"({"epoch":")" + engine->epoch() + R"(","type":"changed","version":2})");
  apply(engine->tick(now + std::chrono::seconds(45)));
  EXPECT_TRUE(sent.empty());
  running.shared.live_state_present = false;
  running.shared.version += 1;
  apply(engine->tick(now + std::chrono::seconds(45)));
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(ended);
  // `now` has not moved since the handshake. Ticks and the notice sent above did not renew the
  // idle clock, so one nanosecond past 45 s is too late.
  apply(engine->tick(now + std::chrono::seconds(45) + std::chrono::nanoseconds(1)));
  EXPECT_EQ(ended, text(messages::socket_timed_out));
}

TEST_F(Session, BrowserMessageRenewsTheIdleClock) {
  admit();
  now += std::chrono::seconds(40);
  send(request(nth_id(1), "a"));
  // This is 85 s after the handshake but exactly 45 s after the request, so the session stays
  // open.
  apply(engine->tick(now + std::chrono::seconds(45)));
  EXPECT_FALSE(ended);
}

// A request that takes longer than 45 s ends the session at the next tick.
TEST_F(Session, SlowRequestEndsAtNextTick) {
  admit();
  hold_calls = true;
  send(request(nth_id(1), "a"));
  apply(engine->tick(now + std::chrono::seconds(46)));  // not handled while calling
  EXPECT_FALSE(ended);
  // The late reply is still sent. The idle clock runs from the arrival of the request and not from
  // the reply, so the next tick finds 46 s and ends the session.
  apply(engine->app_result((*held)(*hooks)));
  EXPECT_NE(last().find(R"("ok":true)"), std::string::npos);
  apply(engine->tick(now + std::chrono::seconds(46)));
  EXPECT_EQ(ended, text(messages::socket_timed_out));
}

TEST_F(Session, RevocationEndsAtNextTick) {
  const auto claims = *parse_claims(admit().payload);
  // The same tick passes before the revocation, so the end below comes from the new entry and not
  // from the clock.
  apply(engine->tick(now));
  EXPECT_FALSE(ended);
  running.shared.state.lock()->revoked.push_back({claims.id, claims.issuer, unix_now, "", "", ""});
  apply(engine->tick(now));
  EXPECT_EQ(ended, text(messages::connection_stopped));
}

// Pairing by code.
class Pairing : public Session {
 protected:
  const std::string code = std::string(64, 'c');

  // Puts a fresh pairing in place, replacing an earlier one together with its grant. It holds only
  // the hash of the code, and by default runs out 600 s after the test clock's start.
  void offer(std::uint64_t expires = test_now + 600) {
    *running.shared.pairing.lock() =
        PendingPairing{core::crypto::sha256_hex(code), std::nullopt, std::nullopt, expires, true};
  }

  // The public key is the same in each message, so tests vary only the code and the browser id.
  // The name holds a tab and a line break on purpose, to see them removed.
  Value pair(std::string token, std::string browser = testing::browser_id) {
    return {{"type", "pair"},
            {"token", std::move(token)},
            {"browser", browser},
            {"public_key", key.public_key},
            {"name", "Telefoon\tvan\nAnne"}};
  }

  // Returns the end reason, "prove" when the engine asks for a proof, or "?" for anything else.
  // After "prove" the session is still open, so a test can go on and send the proof. last() runs
  // in both cases and empties the sent list.
  std::string attempt(const Value& message) {
    open();
    ended.reset();
    send(message);
    return ended.value_or(last().find(R"("type":"prove")") != std::string::npos ? "prove" : "?");
  }
};

TEST_F(Pairing, CodeTable) {
  offer();
  Value missing = pair(code);
  missing.erase("token");
  EXPECT_EQ(attempt(missing), text(messages::pairing_code_missing));
  EXPECT_EQ(attempt(pair(std::string(63, 'c'))), text(messages::pairing_code_invalid));
  EXPECT_EQ(attempt(pair(std::string(65, 'c'))), text(messages::pairing_code_invalid));
  // A code of the right length that does not match gets the same text as one that ran out. The
  // wrong tries do not use up the offer, since the right code works further down.
  EXPECT_EQ(attempt(pair(std::string(64, 'd'))), text(messages::pairing_code_expired));
  // The offer ends at test_now + 600, and that second itself is already too late; 599 is the last
  // one that works.
  unix_now = test_now + 600;
  EXPECT_EQ(attempt(pair(code)), text(messages::pairing_code_expired));
  unix_now = test_now + 599;
  EXPECT_EQ(attempt(pair(code)), "prove");
  running.shared.pairing.lock()->reset();
  EXPECT_EQ(attempt(pair(code)), text(messages::make_new_pairing_code));
}

TEST_F(Pairing, SameDeviceGetsSameGrant) {
  offer();
  EXPECT_EQ(attempt(pair(code)), "prove");
  const auto config = running.config();
  ASSERT_EQ(config.issued.size(), 1u);
  // The tab and the line break are dropped, not turned into spaces.
  EXPECT_EQ(config.issued.begin()->second.name, "TelefoonvanAnne");
  // Copies the grant out while the lock is held, for use in a later session.
  const auto grant = *(*running.shared.pairing.lock())->grant;
  // The proof failed: the browser tries again with code and key.
  EXPECT_EQ(attempt(pair(code)), "prove");
  EXPECT_EQ(running.config().issued.size(), 1u);
  // The proof uses the grant from the first attempt and the nonce of the second session. It is
  // accepted, so both attempts were given the same grant.
  send({{"proof", proof(grant, engine->nonce())}});
  EXPECT_EQ(engine->phase(), SessionEngine::Phase::serving);
  // The same code and key with another browser id is refused: the code now belongs to the first
  // device.
  EXPECT_EQ(attempt(pair(code, "b1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d")), text(messages::pairing_code_used));
  // Saved before it became live.
  EXPECT_EQ(load_config(running.shared.path, unix_now)->issued, running.config().issued);
}

TEST_F(Pairing, DeviceNames) {
  // 50 characters are cut to 40. A name that is a number or null falls back to the default, as
  // does a missing one below.
  const std::pair<Value, std::string> cases[] = {
      {Value(std::string(50, 'n')), std::string(40, 'n')},
      {Value(7), "Webapparaat"},
      {Value(), "Webapparaat"},
  };
  for (const auto& [name, kept] : cases) EXPECT_EQ(device_name({{"name", name}}), kept);
  EXPECT_EQ(device_name(Value::object()), "Webapparaat");
}

TEST_F(Pairing, At128IssuedNothingIsWritten) {
  offer();
  // Fills the list to 128 links that run ten seconds past the test clock, so none of them has
  // expired when the next device asks.
  for (int n = 0; n < 128; ++n)
    running.shared.state.lock()->issued[nth_id(n)] = Issued{testing::browser_id, "x", std::nullopt, test_now + 10};
  EXPECT_EQ(attempt(pair(code)), text(messages::too_many_web_links));
  // No file means that the refusal came before the save. The code has no grant either, so it stays
  // unused.
  EXPECT_FALSE(std::filesystem::exists(running.shared.path));
  EXPECT_FALSE((*running.shared.pairing.lock())->grant);
}

TEST_F(Pairing, FailedSaveLeavesCodeUnusedForARetry) {
  offer();
  const auto path = running.shared.path;
  // "plain" is an ordinary file, so a path that treats it as a folder cannot be written and the
  // save fails.
  testing::ScratchFolder::write(running.folder.path("plain"), "x");
  running.shared.path = running.folder.path("plain/browser-bridge.json");
  const auto reason = attempt(pair(code));
  EXPECT_NE(reason, "prove");
  // Nothing may change in memory when the save fails: no issued link, and no grant tied to the
  // code. That is what lets the same code succeed once the path is restored.
  EXPECT_TRUE(running.config().issued.empty());
  EXPECT_FALSE((*running.shared.pairing.lock())->grant);
  running.shared.path = path;
  EXPECT_EQ(attempt(pair(code)), "prove");
  EXPECT_EQ(running.config().issued.size(), 1u);
}

}  // namespace
}  // namespace browser_bridge::server
