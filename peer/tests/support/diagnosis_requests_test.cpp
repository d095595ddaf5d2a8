#include "peer/support/diagnosis_requests.hpp"

#include <gtest/gtest.h>

#include "peer/tests/peer_fixture.hpp"
#include "peer/tests/support/diagnosis_fixtures.hpp"

namespace peer::support {
namespace {

using core::json::Value;
using test::at;
using test::diagnosis;

const std::string tablet = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";
const std::string laptop = "2d0a8b3e-5c3f-4a4d-9b22-ccddeeff0011";
const std::string twin_a = "3e1b9c4f-6d40-4b5e-8c33-ddeeff001122";
const std::string twin_b = "4f2cad50-7e51-4c6f-9d44-eeff00112233";

PeerEntry entry(const std::string& id, const std::string& name, int heard) {
  PeerEntry e;
  e.id = id;
  e.name = name;
  e.last_heard = at(heard);
  return e;
}

// This device in a band of four others: a tablet and a laptop heard just
// now, two devices that share a name, and one heard 8 s ago.
BandState band() {
  BandState state;
  state.settings.enabled = true;
  state.settings.key = test::key_text;
  for (auto e : {entry(tablet, "Tablet", -7), entry(laptop, "Laptop", 0), entry(twin_a, "Podium", 0),
                 entry(twin_b, "Podium", 0), entry("5a3dbe61-8f62-4d70-8e55-ff0011223344", "Oud", -8)})
    state.peers.emplace(e.id, e);
  return state;
}

std::string message_of(const core::Result<Value>& r) { return r.ok() ? "" : r.error().message; }

struct Asking : test::PeerFixture {
  Asking() : PeerFixture(band()) {}
  core::Result<Value> ask(std::string_view device, int seconds = 0, std::string_view member = "Anna",
                          bool admin = true) {
    return request_diagnosis(*shared, device, member, admin, at(seconds));
  }
  DiagnosisStore& store() { return shared->band.lock()->diagnostics; }
  // Every device heard again at `seconds`.
  void heard_at(int seconds) {
    for (auto& [id, e] : shared->band.lock()->peers) e.last_heard = at(seconds);
  }
};

// Each refusal of an ask, in the order its checks run; none changes the store.
TEST(DiagnosisRequests, AskRefusals) {
  struct Case {
    const char* what;
    std::string device, member;
    bool admin;
    const char* message;
  } cases[] = {
      {"no administrator", "Tablet", "Anna", false, "Alleen Beheer kan peerdiagnose aanvragen"},
      {"no administrator and a bad name", "Tablet", "", false, "Alleen Beheer kan peerdiagnose aanvragen"},
      {"blank member", "Tablet", "  ", true, "Bandlid ongeldig"},
      {"member of 81 bytes", "Tablet", std::string(81, 'a'), true, "Bandlid ongeldig"},
      {"member with a control character", "Tablet", "An\x7fna", true, "Bandlid ongeldig"},
      {"blank device", " ", "Anna", true, "Kies een verbonden apparaat"},
      {"device of 161 bytes", std::string(161, 'd'), "Anna", true, "Kies een verbonden apparaat"},
      {"device with a line feed", "Tab\nlet", "Anna", true, "Kies een verbonden apparaat"},
      {"unknown device", "Drumcomputer", "Anna", true, "Apparaat niet gevonden"},
      {"name in another letter case", "tablet", "Anna", true, "Apparaat niet gevonden"},
      {"two devices of that name", "Podium", "Anna", true, "Apparaatnaam dubbel; kies het exacte apparaat"},
      {"heard 8 s ago", "Oud", "Anna", true, "Apparaat is niet verbonden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Asking f;
    EXPECT_EQ(message_of(f.ask(c.device, 0, c.member, c.admin)), c.message);
    EXPECT_TRUE(f.store().requests.empty());
    EXPECT_TRUE(f.store().rate_window.empty());
  }
  Asking self;
  self.shared->band.lock()->peers.emplace(test::device, entry(test::device, "Ik", 0));
  EXPECT_EQ(message_of(self.ask("Ik")), "Kies een ander verbonden apparaat");
  Asking off;
  off.shared->band.lock()->settings.enabled = false;
  EXPECT_EQ(message_of(off.ask("Tablet")), "Bandverbinding is gepauzeerd");
  Asking asleep;
  asleep.shared->sleeping = true;
  EXPECT_EQ(message_of(asleep.ask("Tablet")), "Bandverbinding is gepauzeerd");
}

// A device is found by its id or its exact name; one heard 7 s ago is still
// connected; the new request is pending, from this device to that one.
TEST(DiagnosisRequests, AskMakesAPendingRequest) {
  for (const std::string& device : {std::string("Tablet"), tablet, twin_b}) {
    SCOPED_TRACE(device);
    Asking f;
    const auto made = f.ask(device);
    ASSERT_TRUE(made.ok()) << message_of(made);
    const std::string id = (*made)["request_id"];
    EXPECT_EQ(*made, (Value{{"request_id", id}, {"reused", false}, {"status", "pending"}}));
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    const StoredRequest& stored = f.store().requests.at(id);
    EXPECT_FALSE(stored.incoming);
    EXPECT_EQ(stored.request.requester_peer, test::device);
    EXPECT_EQ(stored.request.target_peer, device == "Tablet" ? tablet : device);
    EXPECT_EQ(stored.request.requester_member, "Anna");
    EXPECT_EQ(f.store().rate_window.size(), 1u);
  }
}

// The same member asking the same device within the hour gets the earlier
// request back, whatever became of it; one request at a time otherwise, and
// at most ten an hour.
TEST(DiagnosisRequests, ReuseOneAtATimeAndTheHourlyLimit) {
  Asking f;
  const std::string first = (*f.ask("Tablet"))["request_id"];
  f.heard_at(10);
  EXPECT_EQ(message_of(f.ask("Laptop", 10)), "Er loopt al een peerdiagnoseverzoek op dit apparaat");
  EXPECT_EQ(message_of(f.ask("Tablet", 10, "Bram")), "Er loopt al een peerdiagnoseverzoek op dit apparaat");
  EXPECT_EQ(*f.ask("Tablet", 10),
            (Value{{"diagnosis", nullptr}, {"request_id", first}, {"reused", true}, {"status", "pending"}}));
  // Expired at 300 s: reused as expired; the laptop may be asked now.
  f.heard_at(300);
  EXPECT_EQ((*f.ask("Tablet", 300))["status"], "expired");
  ASSERT_TRUE(f.ask("Laptop", 300).ok());
  // After the hour the tablet gets a new request.
  f.heard_at(3'600);
  auto later = f.ask("Tablet", 3'600);
  ASSERT_TRUE(later.ok());
  EXPECT_EQ((*later)["reused"], false);

  // Requests accepted from peers count toward the ten of an hour.
  Asking full;
  full.store().rate_window.assign(10, at(-5));
  EXPECT_EQ(message_of(full.ask("Tablet")), "Maximum van tien peerdiagnoseverzoeken per uur bereikt");
  EXPECT_TRUE(full.store().requests.empty());
  full.store().rate_window.pop_front();
  EXPECT_TRUE(full.ask("Tablet").ok());
}

// Only the member who asked reads the outcome, and only an administrator.
TEST(DiagnosisRequests, OutcomeForTheAskingMemberOnly) {
  Asking f;
  const std::string id = (*f.ask("Tablet"))["request_id"];
  EXPECT_EQ(*remote_status(*f.shared, "Anna", true, id, at(1)),
            (Value{{"diagnosis", nullptr}, {"request_id", id}, {"status", "pending"}}));
  EXPECT_EQ(message_of(remote_status(*f.shared, "Anna", false, id, at(1))), "Alleen Beheer kan peerdiagnose bekijken");
  EXPECT_EQ(message_of(remote_status(*f.shared, "", true, id, at(1))), "Bandlid ongeldig");
  EXPECT_EQ(message_of(remote_status(*f.shared, "Bram", true, id, at(1))), "Peerdiagnoseverzoek niet gevonden");
  EXPECT_EQ(message_of(remote_status(*f.shared, "Anna", true, test::request_id_2, at(1))),
            "Peerdiagnoseverzoek niet gevonden");
  // Readable for 65 minutes, then gone.
  EXPECT_EQ((*remote_status(*f.shared, "Anna", true, id, at(3'899)))["status"], "expired");
  EXPECT_EQ(message_of(remote_status(*f.shared, "Anna", true, id, at(3'900))), "Peerdiagnoseverzoek niet gevonden");
}

struct Asked : test::PeerFixture {
  Asked() : PeerFixture(band()) {
    auto held = shared->band.lock();
    held->diagnostics.requests.emplace(test::request_id_1,
                                       StoredRequest{test::request(test::request_id_1, tablet, test::device, "Femke"),
                                                     at(0),
                                                     {},
                                                     {},
                                                     RequestStatus::pending,
                                                     true});
  }
  DiagnosisStore& store() { return shared->band.lock()->diagnostics; }
};

// The pending list shows the claimed member beside the name this device
// knows the asking device by, and its age counting up until 300 s.
TEST(DiagnosisRequests, PendingListShowsTheClaimBesideTheDevice) {
  Asked f;
  const auto listed = [&](int seconds) { return (*list_pending_requests(*f.shared, at(seconds)))["requests"]; };
  EXPECT_EQ(listed(0),
            Value::array(
                {{{"age_seconds", 0}, {"device", "Tablet"}, {"member", "Femke"}, {"request_id", test::request_id_1}}}));
  EXPECT_EQ(listed(299)[0]["age_seconds"], 299);
  EXPECT_EQ(listed(300), Value::array());
  Asked gone;
  gone.shared->band.lock()->peers.erase(tablet);
  EXPECT_TRUE((*list_pending_requests(*gone.shared, at(0)))["requests"][0]["device"].is_null());
}

// An answer is given once, within 300 s; "Niet nu" stores a reply without a
// diagnosis, "Sturen" one with the checked document; a refused document
// leaves the request open.
TEST(DiagnosisRequests, AnswerOnceInTime) {
  Asked sent;
  EXPECT_EQ(*answer_diagnosis_request(*sent.shared, test::request_id_1, diagnosis(), at(10)),
            (Value{{"request_id", test::request_id_1}, {"status", "answered"}}));
  EXPECT_EQ(sent.store().replies.at(test::request_id_1).reply.diagnosis, diagnosis());
  EXPECT_EQ(sent.store().replies.at(test::request_id_1).reply.responder_peer, test::device);
  EXPECT_EQ(sent.store().replies.at(test::request_id_1).reply.requester_peer, tablet);
  EXPECT_EQ(message_of(answer_diagnosis_request(*sent.shared, test::request_id_1, std::nullopt, at(11))),
            "Diagnoseverzoek verlopen of al beantwoord");

  Asked declined;
  EXPECT_EQ((*answer_diagnosis_request(*declined.shared, test::request_id_1, std::nullopt, at(299)))["status"],
            "declined");
  EXPECT_FALSE(declined.store().replies.at(test::request_id_1).reply.diagnosis);

  Asked late;
  EXPECT_EQ(message_of(answer_diagnosis_request(*late.shared, test::request_id_1, std::nullopt, at(300))),
            "Diagnoseverzoek verlopen of al beantwoord");

  Asked refused;
  Value other = diagnosis();
  other["protocol"] = "divadi-diagnose-2";
  EXPECT_EQ(message_of(answer_diagnosis_request(*refused.shared, test::request_id_1, other, at(1))),
            "Diagnose ongeldig of te groot");
  EXPECT_TRUE(refused.store().replies.empty());
  EXPECT_TRUE(answer_diagnosis_request(*refused.shared, test::request_id_1, std::nullopt, at(2)).ok());

  // Not an incoming request: this device's own ones are answered elsewhere.
  Asking own;
  const std::string id = (*own.ask("Tablet"))["request_id"];
  EXPECT_EQ(message_of(answer_diagnosis_request(*own.shared, id, std::nullopt, at(1))),
            "Diagnoseverzoek verlopen of al beantwoord");
}

}  // namespace
}  // namespace peer::support
