#include "peer/support/diagnosis_exchange.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "core/files/atomic_write.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "network/companion/entry.hpp"
#include "peer/status_snapshot.hpp"
#include "peer/support/diagnosis_requests.hpp"
#include "peer/tests/peer_fixture.hpp"
#include "peer/tests/support/diagnosis_fixtures.hpp"
#include "platform/ipc/announcement.hpp"

namespace peer::support {
namespace {

using core::json::Value;
using test::at;
using test::diagnosis;

const std::string asker_id = test::device;
const std::string asked_id = test::other_device;

BandState linked_to(const std::string& other, const std::string& name) {
  BandState state;
  state.settings.enabled = true;
  state.settings.key = test::key_text;
  PeerEntry e;
  e.id = other;
  e.name = name;
  e.last_heard = at(0);
  state.peers.emplace(other, e);
  return state;
}

struct Device : test::PeerFixture {
  Device(const std::string& own, const std::string& other, const std::string& other_name)
      : PeerFixture(linked_to(other, other_name)), id(own), peer(other) {
    library->facts.id = own;
  }
  DiagnosisStore& store() { return shared->band.lock()->diagnostics; }
  std::string id, peer;
};

template <class T>
std::string message_of(const core::Result<T>& r) {
  return r.ok() ? "" : r.error().message;
}

struct Pair {
  Device asker{asker_id, asked_id, "Tablet"};
  Device asked{asked_id, asker_id, "Laptop"};

  // One session's diagnostics step on both sides; without `transferred` a
  // send or receive failed, and neither side settles.
  std::pair<core::Result<void>, core::Result<void>> session(int seconds, bool transferred = true) {
    const auto now = at(seconds);
    auto x = offer_diagnostics(*asker.shared, 0, asked.id, now);
    auto y = offer_diagnostics(*asked.shared, 0, asker.id, now);
    EXPECT_TRUE(x.ok() && y.ok());
    if (!transferred || !x.ok() || !y.ok()) return {core::ok(), core::ok()};
    return {settle_diagnostics(*asker.shared, 0, x->frame, y->text, asker.id, asked.id, now),
            settle_diagnostics(*asked.shared, 0, y->frame, x->text, asked.id, asker.id, now)};
  }
  Value outcome(std::string_view id, int seconds) {
    return *remote_status(*asker.shared, "Anna", true, id, at(seconds));
  }
  Value pending(int seconds) { return (*list_pending_requests(*asked.shared, at(seconds)))["requests"]; }
};

// The whole road across two devices: asked, carried, answered with the
// asked user's consent, carried back, read; and with consent refused, the
// request declined; and without an answer, expired on both sides.
TEST(DiagnosisExchange, RequestConsentAndAnswerAcrossTwoDevices) {
  {
    Pair p;
    const std::string id = (*request_diagnosis(*p.asker.shared, "Tablet", "Anna", true, at(0)))["request_id"];
    EXPECT_EQ(p.pending(0), Value::array()) << "nothing is asked before a session carries it";
    p.session(1);
    ASSERT_EQ(p.pending(2).size(), 1u);
    EXPECT_EQ(p.pending(2)[0]["member"], "Anna");
    EXPECT_EQ(p.pending(2)[0]["device"], "Laptop");
    // Sessions before the answer carry nothing back and change nothing.
    p.session(3);
    EXPECT_EQ(p.outcome(id, 4)["status"], "pending");
    EXPECT_TRUE(p.asked.store().replies.empty()) << "never an answer without the user's consent";

    ASSERT_TRUE(answer_diagnosis_request(*p.asked.shared, id, diagnosis("Joris"), at(5)).ok());
    const auto [a, b] = p.session(6);
    EXPECT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(p.outcome(id, 7), (Value{{"diagnosis", diagnosis("Joris")}, {"request_id", id}, {"status", "answered"}}));
    EXPECT_TRUE(p.asked.store().replies.empty()) << "a delivered answer is removed";
  }
  {
    Pair p;
    const std::string id = (*request_diagnosis(*p.asker.shared, asked_id, "Anna", true, at(0)))["request_id"];
    p.session(1);
    ASSERT_TRUE(answer_diagnosis_request(*p.asked.shared, id, std::nullopt, at(2)).ok());
    p.session(3);
    EXPECT_EQ(p.outcome(id, 4), (Value{{"diagnosis", nullptr}, {"request_id", id}, {"status", "declined"}}));
  }
  {
    Pair p;
    const std::string id = (*request_diagnosis(*p.asker.shared, asked_id, "Anna", true, at(0)))["request_id"];
    p.session(1);
    EXPECT_EQ(p.pending(301), Value::array());
    EXPECT_EQ(p.outcome(id, 300)["status"], "expired");
    EXPECT_EQ(message_of(answer_diagnosis_request(*p.asked.shared, id, std::nullopt, at(301))),
              "Diagnoseverzoek verlopen of al beantwoord");
  }
}

// An answer waits through a session whose transfer failed and reaches the
// asking device in the next one.
TEST(DiagnosisExchange, AnswerSurvivesAFailedTransfer) {
  Pair p;
  const std::string id = (*request_diagnosis(*p.asker.shared, asked_id, "Anna", true, at(0)))["request_id"];
  p.session(1);
  ASSERT_TRUE(answer_diagnosis_request(*p.asked.shared, id, diagnosis(), at(2)).ok());
  p.session(3, false);
  EXPECT_EQ(p.asked.store().replies.size(), 1u);
  EXPECT_EQ(p.outcome(id, 4)["status"], "pending");
  p.session(5);
  EXPECT_EQ(p.outcome(id, 6)["status"], "answered");
}

// A received message that is no frame ends the step quietly; one that fails
// the frame check ends the session, and neither removes or merges anything;
// a link that changed refuses the lock.
TEST(DiagnosisExchange, BadMessagesAndAChangedLink) {
  Pair p;
  const std::string id = (*request_diagnosis(*p.asker.shared, asked_id, "Anna", true, at(0)))["request_id"];
  const auto offer = *offer_diagnostics(*p.asker.shared, 0, asked_id, at(1));
  ASSERT_EQ(offer.frame.requests.size(), 1u);
  const std::string two = R"({"protocol":1,"requests":[],"replies":[["a","b","c",null],["d","e","f",null]]})";
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {R"({"protocol":1,"requests":[],"replies":[],"x":0})", ""},
      {R"({"cue_ownership":1,"ownership":null})", ""},
      {R"({"protocol":2,"requests":[],"replies":[]})", "Peerdiagnosebericht ongeldig of te groot"},
      {two, "Peerdiagnosebericht ongeldig of te groot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(message_of(settle_diagnostics(*p.asked.shared, 0, Frame{}, c.text, asked_id, asker_id, at(1))),
              c.message);
    EXPECT_TRUE(p.asked.store().requests.empty());
  }
  p.asked.shared->band.lock()->link_generation = 1;
  EXPECT_EQ(message_of(settle_diagnostics(*p.asked.shared, 0, Frame{}, offer.text, asked_id, asker_id, at(1))),
            "Netwerkkoppeling is gewijzigd");
  EXPECT_TRUE(p.asked.store().requests.empty());
  EXPECT_EQ(message_of(offer_diagnostics(*p.asked.shared, 0, asker_id, at(1))), "Netwerkkoppeling is gewijzigd");
  EXPECT_EQ(p.outcome(id, 2)["status"], "pending");
}

// An answer too large for a frame ends every session with the asker before
// anything is sent, until the answer is 300 s old.
TEST(DiagnosisExchange, OversizedAnswerIsNeverSent) {
  Pair p;
  Value large = diagnosis();
  large["pad"] = std::string(17'400, 'x');
  p.asked.store().replies.emplace(test::request_id_1,
                                  StoredReply{Reply{test::request_id_1, asker_id, asked_id, large}, at(0)});
  EXPECT_EQ(message_of(offer_diagnostics(*p.asked.shared, 0, asker_id, at(299))),
            "Peerdiagnosebericht ongeldig of te groot");
  const auto later = offer_diagnostics(*p.asked.shared, 0, asker_id, at(300));
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(later->text, R"({"protocol":1,"requests":[],"replies":[]})");
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Every text kept under a secret's name anywhere in `value`.
void collect_secrets(const Value& value, std::vector<std::string>& out) {
  if (value.is_array())
    for (const Value& item : value) collect_secrets(item, out);
  if (!value.is_object()) return;
  for (const auto& [name, member] : value.items()) {
    const bool secret = name == "key" || name == "token" || name.find("grant") != std::string::npos ||
                        name.find("password") != std::string::npos || name.find("secret") != std::string::npos;
    if (secret && member.is_string()) out.push_back(member.get<std::string>());
    // A key kept as its bytes: its hexadecimal form and its list as written.
    if (secret && member.is_array()) {
      std::string hex;
      for (const Value& byte : member) {
        static constexpr char digits[] = "0123456789abcdef";
        const auto b = byte.get<unsigned>();
        hex += {digits[b >> 4], digits[b & 15]};
      }
      out.push_back(hex);
      out.push_back(core::json::canonical_text(member));
    }
    collect_secrets(member, out);
  }
}

// What the answer sends out holds no band key, grant or token: the asked
// device's data folder is filled with every secret file it keeps, its own
// peer status goes into the diagnosis, and the frame that leaves is searched
// for each secret in either letter case. A document that does hold the band
// key is refused.
TEST(DiagnosisExchange, AnswerCarriesNoSecretOfTheDataFolder) {
  Pair p;
  const std::filesystem::path data = std::filesystem::path(p.asked.path()).parent_path();
  std::filesystem::create_directories(data);
  const auto write = [&](const char* name, const std::string& text) { std::ofstream(data / name) << text; };
  Config settings = p.asked.shared->band.lock()->settings;
  settings.name = "Tablet";
  write("peer.json", write_settings(settings));
  network::companion::CompanionEntry companion;
  companion.port = 40'000;
  companion.key.fill(0xA7);
  write("companion.json", network::companion::entry_text(companion));
  auto announced = platform::ipc::Announcement::write(data.string(), 40'001, std::string(64, 'c'));
  ASSERT_TRUE(announced.ok());

  std::vector<std::string> secrets{test::key_text};
  for (const auto& file : std::filesystem::directory_iterator(data)) {
    std::stringstream text;
    text << std::ifstream(file.path()).rdbuf();
    const auto value = core::json::read(text.str(), 1 << 20);
    ASSERT_TRUE(value.ok()) << file.path();
    collect_secrets(*value, secrets);
  }
  ASSERT_GE(secrets.size(), 5u) << "the band key, peer.json's key, companion.json's key in two forms and the IPC token";

  const std::string id = (*request_diagnosis(*p.asker.shared, asked_id, "Anna", true, at(0)))["request_id"];
  p.session(1);
  Value document = diagnosis();
  document["peer"] = *status_snapshot(*p.asked.shared);
  ASSERT_TRUE(answer_diagnosis_request(*p.asked.shared, id, document, at(2)).ok());
  const auto offer = offer_diagnostics(*p.asked.shared, 0, asker_id, at(3));
  ASSERT_TRUE(offer.ok());
  ASSERT_EQ(offer->frame.replies.size(), 1u);
  for (const std::string& secret : secrets) {
    ASSERT_GE(secret.size(), 16u);
    EXPECT_EQ(lower(offer->text).find(lower(secret)), std::string::npos) << secret;
  }

  // A document that carries the key in a member of its own or in a log line
  // is rebuilt before it is kept, so the key goes nowhere.
  Pair leaking;
  const std::string again = (*request_diagnosis(*leaking.asker.shared, asked_id, "Anna", true, at(0)))["request_id"];
  leaking.session(1);
  Value holding = diagnosis();
  std::string upper = test::key_text;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  holding["note"] = "sleutel " + upper;
  holding["apps"][0]["logs"] = Value::array({"sleutel " + upper});
  ASSERT_TRUE(answer_diagnosis_request(*leaking.asked.shared, again, holding, at(2)).ok());
  const auto leaked = offer_diagnostics(*leaking.asked.shared, 0, asker_id, at(3));
  ASSERT_TRUE(leaked.ok());
  ASSERT_EQ(leaked->frame.replies.size(), 1u);
  EXPECT_EQ(lower(leaked->text).find(lower(test::key_text)), std::string::npos);
  EXPECT_EQ(leaked->text.find("note"), std::string::npos);
}

}  // namespace
}  // namespace peer::support
