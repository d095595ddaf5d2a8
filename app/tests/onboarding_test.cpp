/*
 * Runs the device's onboarding actions against fake services and checks the replies, the files
 * they leave and the order of their effects. The fixture passes each call through
 * `dispatch_onboarding`, with the web service scripted in `answers` and its requests kept in
 * `sent`, while the fakes append to one shared event list. State between calls lives in the test's
 * folder: the pending request, the member file, the cloud link and the suite profile. A poll needs
 * the pending record that a start writes, so the approval tests send a start during set-up; a band
 * login stands alone and brings its own scripted reply.
 */
#include "app/onboarding/onboarding_api.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "app/onboarding/adoption.hpp"
#include "app/onboarding/cloud_fingerprint.hpp"
#include "app/onboarding/member_file.hpp"
#include "app/onboarding/member_identity_ops.hpp"
#include "app/onboarding/onboarding_log.hpp"
#include "app/tests/fakes.hpp"
#include "browser-bridge/onboarding/pending_file.hpp"
#include "browser-bridge/server/records.hpp"
#include "core/crypto/sha256.hpp"
#include "core/sync/store.hpp"
#include "network/suite/store.hpp"

namespace app::onboarding {
namespace {

using testing::Events;
using testing::FakeApp;
using testing::FakeCloud;
using testing::FakeLibrary;

// SetUp gives this id to the fake library as well, so profiles saved with it match the device the
// tests run on.
constexpr const char* installation = "11111111-2222-4333-8444-555555555555";
constexpr const char* request_id = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
const std::string token = "divadi_token1_" + std::string(64, 'c');
const std::string device_code = "divadi-cloud-1|https://divadi.nl|" + token;
const std::string band_code = "divadi-peer-1:" + std::string(63, '0') + "1";
constexpr const char* leader = "99999999-8888-4777-8666-555555555555";

// Reads bytes without newline translation, so comparisons are exact. A file that cannot be opened
// gives empty text, not a failure.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary: it closes at the end of the statement, so the text is on disk before
// the next call reads it. Earlier content is cut off first.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Folds success and failure into one text, so a single comparison covers both. Expected JSON is
// written without spaces and with its keys in alphabetical order, as `dump` gives it.
std::string outcome(const core::Result<Value>& result) { return result ? result->dump() : result.error().message; }

// One device's onboarding over fakes: the web service's actions answer from
// `answers` (by action) and are recorded in `sent`; the other services are
// the shared fakes.
class Onboarding : public ::testing::Test {
 protected:
  // Some tests call this again midway to start over with an empty folder. It leaves `sent`,
  // `answers`, `refused` and the event list as they were, so a test that counts those must clear
  // them itself.
  void SetUp() override {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    fake.context->data_folder = folder;
    // The cast relies on the fake context holding a FakeLibrary. The name set here comes back in
    // the body of the start and login requests.
    auto& library = static_cast<FakeLibrary&>(**fake.context->library->lock());
    library.id = installation;
    library.name = "Drumtoestel";
    // This is the same object the context uses, seen as its fake type, so a token or status set
    // through `cloud` is what the onboarding code reads.
    cloud = std::static_pointer_cast<FakeCloud>(fake.context->cloud);
    // No band code yet: any band may be joined.
    fake.peer->action_failure = "Maak eerst een bandcode";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Builds a new set for every call. What must last from one call to the next, such as the
  // discovery slot, is shared by pointer, and the callbacks write into the fixture.
  OnboardingServices services() {
    OnboardingServices out{
        folder, fake.context->library, fake.context->cloud, fake.context->peer, fake.context->bridge, discovery};
    // The request is recorded before a refusal is looked up, so a refused action still shows in
    // `sent`. An action without a scripted answer succeeds with an empty object.
    const auto answer = [this](std::string_view action, const Value& body) -> core::Result<Value> {
      sent.push_back({std::string(action), body});
      if (refused.contains(std::string(action))) return core::fail("Dienst weigert");
      const auto found = answers.find(std::string(action));
      if (found == answers.end()) return Value::object();
      return found->second;
    };
    // Both ways of reaching the service end in `answer` and drop their remaining argument, so
    // `sent` shows the action and the body but not which way was taken.
    out.online.call_service = [answer](std::string_view action, const std::optional<std::string>&, const Value& body) {
      return answer(action, body);
    };
    out.online.run_action = [answer](const std::string&, std::string_view action, const Value& body) {
      return answer(action, body);
    };
    // Nothing is recorded here. The fixed key matters to StartSendsARequest, which derives the
    // expected verification code from it.
    out.online.prepare_action = [](const std::string&, std::string_view, const Value&) -> core::Result<Value> {
      return Value{{"public_key", "sleutel"}};
    };
    // An empty library is enough for an import. The event lets tests see whether the leader's
    // library was fetched, how often, and whether that came before the cloud hold.
    out.online.leader_library = [this](const Value&) -> core::Result<core::sync::Store> {
      fake.events->push_back("leader library");
      return core::sync::Store(std::string(core::sync::store_format), "band");
    };
    // A number is the HTTP status of the check; an empty optional stands for a check that got no
    // answer, which start words as a missing connection.
    out.online.manifest_status = [this](const std::string&) -> core::Result<std::optional<long>> {
      return manifest_status;
    };
    // The operation goes into the event text, so an identity check and an adoption can be told
    // apart. The fixed reply is what HostOperations expects back as the delivery.
    out.online.mixer = [this](const Value& request) -> core::Result<Value> {
      fake.events->push_back("mixer " + request.value("op", ""));
      return Value{{"mixer", true}};
    };
    // The search never starts here, so the slot stays empty and the counter shows when an attempt
    // is made.
    out.online.start_discovery = [this]() -> core::Result<std::unique_ptr<Discovery>> {
      ++discovery_starts;
      return core::fail("Zoeken niet beschikbaar");
    };
    return out;
  }

  // Takes the epoch at the moment of the call, so it is current. A test of a stale epoch has to
  // call `dispatch_onboarding` itself.
  core::Result<Value> act(std::string action, Value body = Value::object()) {
    return dispatch_onboarding({services(), fake.context->activity, band_access, fake.context->activity->epoch(),
                                std::move(action), std::move(body)});
  }

  std::vector<std::string> sent_actions() const {
    std::vector<std::string> out;
    for (const auto& [action, body] : sent) out.push_back(action);
    return out;
  }

  // The running test's name keeps the folders apart, also when tests run at once in separate
  // processes.
  std::string folder =
      ::testing::TempDir() + "divadi-onboarding-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  FakeApp fake;
  std::shared_ptr<FakeCloud> cloud;
  std::shared_ptr<BandAccessLock> band_access = std::make_shared<BandAccessLock>();
  std::shared_ptr<DiscoverySlot> discovery = std::make_shared<DiscoverySlot>();
  std::map<std::string, Value> answers;
  std::set<std::string> refused;  // actions the service refuses
  std::vector<std::pair<std::string, Value>> sent;
  // With 401 as the default, a token in cloud.json counts as refused by the service and does not
  // stop a new start.
  std::optional<long> manifest_status = 401;
  int discovery_starts = 0;
};

// Names are compared byte for byte; a stale epoch stops every action
// before it runs.
TEST_F(Onboarding, ActionNamesAndTheEpoch) {
  // Near misses on purpose: another case, a trailing space, an underscore for the hyphen, and
  // "hosts", which only begins with a valid name.
  for (const char* name : {"Poll", "poll ", "", "LOGIN", "local_status", "hosts"})
    EXPECT_EQ(outcome(act(name)), "Onbekende onboardingactie") << name;
  EXPECT_TRUE(act("local-status"));
  // The epoch is taken before the app sleeps and so belongs to the earlier waking period. The
  // action is one that succeeded just above, so the refusal can only come from the epoch.
  const auto stale = fake.context->activity->epoch();
  fake.fall_asleep();
  EXPECT_EQ(
      outcome(dispatch_onboarding(
          {services(), fake.context->activity, band_access, stale, "local-status", Value::object()})),
      "De opdracht is vervallen doordat de app pauzeerde of opnieuw werd geopend. Voer de handeling opnieuw uit.");
  EXPECT_TRUE(sent.empty());
}

// Two calls at once run one after the other: the second waits for the
// band-access lock the first holds.
TEST_F(Onboarding, CallsRunInTurn) {
  // The test thread takes the lock before the second thread exists, so the call cannot get it
  // first.
  auto held = band_access->lock();
  std::atomic<bool> done{false};
  std::thread second([&] {
    (void)act("local-status");
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done.load());
  { auto release = std::move(held); }
  // The join must follow the release above. With the lock still held the call could not end, and
  // the join would wait forever.
  second.join();
  EXPECT_TRUE(done.load());
}

TEST_F(Onboarding, LocalStatus) {
  struct Case {
    Value status;
    std::optional<std::string> token;
    Value pending;  // null: no file
    std::string expected;
  };
  // An error in the cloud status makes `configured` false even where the link says true. Only the
  // link without an error and with a token is a host candidate, and its generation 7 becomes
  // `host_revision`. In the last case the finished record sets `complete`, but its member is not
  // shown: `member` does not come from the pending file.
  const Case cases[] = {
      {{{"configured", false}},
       std::nullopt,
       nullptr,
       R"({"complete":null,"configured":false,"host":false,"host_candidate":false,"host_revision":null,"member":null,"pending":null})"},
      {{{"configured", true}, {"generation", 7}},
       token,
       {{"id", "x"}, {"complete", false}},
       R"({"complete":false,"configured":true,"host":false,"host_candidate":true,"host_revision":7,"member":null,"pending":"x"})"},
      {{{"configured", true}, {"error", "De apparaatcode is ingetrokken"}},
       token,
       nullptr,
       R"({"complete":null,"configured":false,"host":false,"host_candidate":false,"host_revision":null,"member":null,"pending":null})"},
      {{{"configured", true}, {"error", "Code verlopen"}},
       token,
       {{"complete", true}, {"member", "Anna"}},
       R"({"complete":true,"configured":false,"host":false,"host_candidate":false,"host_revision":null,"member":null,"pending":null})"},
  };
  for (const auto& c : cases) {
    cloud->status_document = c.status;
    cloud->token = c.token;
    // A case with null writes no file, so without this removal it would read the record of the
    // case before it.
    std::filesystem::remove(folder + "/onboarding-pending.json");
    if (!c.pending.is_null()) {
      ASSERT_TRUE(browser_bridge::onboarding::save_pending(folder, c.pending));
    }
    EXPECT_EQ(outcome(act("local-status")), c.expected) << c.status.dump();
  }
  // An applied member file becomes the fixed user.
  ASSERT_TRUE(write_member_file(folder, Value{{"applied", true}, {"id", request_id}, {"member", "Femke"}}));
  // The status call does more than read: it turns the applied member file into a suite profile,
  // which the next line finds on disk.
  EXPECT_EQ((*act("local-status"))["member"], "Femke");
  EXPECT_TRUE(network::load_suite_profile(folder)->has_value());
}

TEST(OnboardingAdoption, AccessTokens) {
  const std::string hex(64, 'a');
  // After the exact prefix come 64 lowercase hex digits, no more and no fewer. `hex.substr(1)`
  // leaves 63, `hex + "a"` makes 65, and the case with `g` has the right length but a character
  // that is not hex. Values that are not text are refused like any other wrong token.
  const std::pair<Value, bool> cases[] = {
      {"divadi_token1_" + hex, true},
      {"divadi_token1_" + std::string(64, 'F'), false},
      {"divadi_token1_" + hex.substr(1), false},
      {"divadi_token1_" + hex + "a", false},
      {"divadi_token2_" + hex, false},
      {"divadi_token1_" + hex.substr(1) + "g", false},
      {nullptr, false},
      {78, false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(check_access_token(text).has_value(), valid) << text.dump();
  EXPECT_FALSE(known_member_name("anna"));
  EXPECT_EQ(known_member_name("Anna"), "Anna");
  // A stored code of another JSON type counts as different; it does not raise an error.
  EXPECT_TRUE(band_code_differs("c", Value{{"code", 5}}));
  EXPECT_FALSE(band_code_differs("c", Value{{"code", "c"}}));
  network::Profile profile{1, 0, "divadi", "Anna", installation, request_id};
  // Revision 0 is left out of the record. The answer of `local_identity` differs here: it writes
  // `"revision":0`.
  EXPECT_FALSE(identity_record(profile).contains("revision"));
  profile.revision = 1;
  EXPECT_EQ(identity_record(profile)["revision"], 1);
}

// cloud/connect alone, then cloud/settings only for a link switched off.
TEST(OnboardingAdoption, CloudConnectKeepsSyncOff) {
  const std::pair<Value, Events> cases[] = {
      {nullptr, {"cloud cloud/connect"}},
      {{{"enabled", true}}, {"cloud cloud/connect"}},
      {{{"enabled", false}}, {"cloud cloud/connect", "cloud cloud/settings"}},
  };
  for (const auto& [earlier, expected] : cases) {
    // A new event list and a new cloud for each case, so the comparison sees the calls of one
    // connect only.
    auto events = std::make_shared<Events>();
    FakeCloud cloud(events);
    EXPECT_TRUE(cloud_connect(cloud, device_code, earlier));
    EXPECT_EQ(*events, expected) << earlier.dump();
  }
}

TEST_F(Onboarding, MemberFiles) {
  struct Case {
    std::optional<std::string> file;
    std::string expected;  // the member, "none", or the message
  };
  const std::string applied = R"({"applied":true,"id":")" + std::string(request_id) + R"(","member":"Bram"})";
  // Puts the spaces right after the opening brace, so the text stays valid JSON and only its size
  // changes. For 4,097 bytes it adds 4,097 minus the length of the text.
  const auto padded = [](std::string text, std::size_t size) { return text.insert(1, size - text.size(), ' '); };
  // A file that is not an object, or has no true `applied`, means no user and is not an error. The
  // size limit includes 4,096 itself. The valid file must stay last: reading it creates the suite
  // profile, and from then on the profile answers instead of the file.
  const Case cases[] = {
      {std::nullopt, "none"},
      {R"({"applied":false,"id":"x","member":"Bram"})", "none"},
      {R"({"id":"x","member":"Bram"})", "none"},
      {"[1,2]", "none"},
      {"\"Bram\"", "none"},
      {padded(applied, 4097), "Bestaande gebruiker ongeldig"},
      {"{} {}", "Bestaande gebruiker ongeldig"},
      {R"({"applied":true,"id":")" + std::string(request_id) + "\"}",
       "De bandtoegang hoort niet bij een geldige vaste gebruiker"},
      {padded(applied, 4096), "Bram"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(folder + "/onboarding-member.json");
    if (c.file) write_file(folder + "/onboarding-member.json", *c.file);
    const auto user = read_member_file(folder, installation);
    EXPECT_EQ(!user ? user.error().message : *user ? (*user)->member : "none", c.expected) << c.file.value_or("-");
  }
  // Once the profile exists, another member file is not read.
  write_file(folder + "/onboarding-member.json", R"({"applied":true,"id":"y","member":"Joris"})");
  EXPECT_EQ((*read_member_file(folder, installation))->member, "Bram");
  // The member is the same; the other id alone makes the profile differ.
  EXPECT_TRUE(profile_differs("Bram", "other", **read_member_file(folder, installation)));
}

// The mixer app's identity question reads the member file up to 4,095 bytes
// and passes it on unchanged; with a suite profile it answers that.
TEST_F(Onboarding, LocalIdentity) {
  const auto padded = [](std::size_t size) {
    std::string text = R"({"applied":false})";
    return text.insert(1, size - text.size(), ' ');
  };
  // A file over the limit answers null, just like a missing one, while two JSON values in a row
  // are an error. The limit is one byte lower than in `read_member_file`, which still takes 4,096.
  // The padding is gone from the answer because the file is parsed and written out again.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "null"},
      {R"({"applied":false,"member":"Anna"})", R"({"applied":false,"member":"Anna"})"},
      {padded(4095), R"({"applied":false})"},
      {padded(4096), "null"},
      {"{} {}", "Toestelidentiteit ongeldig"},
  };
  for (const auto& [file, expected] : cases) {
    std::filesystem::remove(folder + "/onboarding-member.json");
    if (file) write_file(folder + "/onboarding-member.json", *file);
    EXPECT_EQ(outcome(local_identity(folder)), expected);
  }
  // The invalid file of the last case is still in the folder. The answer below shows that a stored
  // profile goes before it, with the profile's device id as `id`.
  ASSERT_TRUE(network::save_suite_profile(folder, {1, 0, "divadi", "Anna", installation, request_id}));
  EXPECT_EQ(outcome(local_identity(folder)),
            R"({"applied":true,"id":")" + std::string(request_id) + R"(","member":"Anna","revision":0})");
}

TEST_F(Onboarding, LocalRequestsCheckTheirOperation) {
  // Calls the local operations directly, without the dispatcher and its epoch check.
  auto ask = [&](Value request) {
    return outcome(member_identity_ops(services(), *fake.context->activity, *band_access, request));
  };
  EXPECT_EQ(ask({{"op", "accept"}, {"input", Value::object()}}), "Onbekende lokale onboardingactie");
  // An operation that is not text gets the same message as an unknown name.
  EXPECT_EQ(ask({{"op", 3}, {"input", Value::object()}}), "Onbekende lokale onboardingactie");
  // The bridge is asked for before the input.
  EXPECT_EQ(ask({{"op", "bridge"}, {"input", Value::object()}}), "Webbrug niet gereed");
  EXPECT_EQ(ask({{"op", "identity"}, {"input", Value::object()}}), "null");
}

TEST_F(Onboarding, CloudFingerprints) {
  // The fingerprint of no link at all. A missing file and a file that is not an object must both
  // give it, so that a device without a link compares equal before and after.
  const std::string none = link_fingerprint(nullptr, nullptr);
  EXPECT_EQ(*read_cloud_file(folder), none);
  write_file(folder + "/cloud.json", "[1]");
  EXPECT_EQ(*read_cloud_file(folder), none);
  write_file(folder + "/cloud.json", R"({"enabled":true,"origin":"https://divadi.nl","token":")" + token + "\"}");
  const std::string linked = *read_cloud_file(folder);
  EXPECT_EQ(linked, link_fingerprint("https://divadi.nl", token));
  // Only `enabled` changes here. The fingerprint stays the same because it covers the origin and
  // the token, so switching sync off does not count as another link.
  write_file(folder + "/cloud.json", R"({"enabled":false,"origin":"https://divadi.nl","token":")" + token + "\"}");
  EXPECT_EQ(*read_cloud_file(folder), linked);
  // The two braces bring this to 8,194 bytes. StartChecksAnExistingLink shows that a file of
  // exactly 8,192 is still read.
  write_file(folder + "/cloud.json", "{" + std::string(8192, ' ') + "}");
  EXPECT_EQ(read_cloud_file(folder).error().message, "Koppelstatus te groot");
  write_file(folder + "/cloud.json", "{} x");
  EXPECT_FALSE(read_cloud_file(folder));
  // The message is matched on a part of its text, so a longer word that contains the expected one
  // counts too.
  EXPECT_TRUE(link_revoked_or_expired("is verlopenen"));
  EXPECT_FALSE(link_revoked_or_expired(""));
}

// The log's copy: pretty UTF-8, replaced whole, 0600, and a failed write
// keeps the previous copy.
TEST_F(Onboarding, LogCopy) {
  const std::string path = folder + "/onboarding-logboek.json";
  // A reply without `events` is kept as null, not refused.
  EXPECT_EQ((*keep_log(folder, Value::object()))["text"], "null");
  EXPECT_EQ(read_file(path), "null");
  EXPECT_EQ(read_file(path), (*keep_log(folder, Value{{"events", Value::array()}}), "[]"));
  const Value events = Value::array({{{"wie", "Sanne Bakker-Één"}, {"actie", "goedgekeurd"}}, {{"n", 2}}});
  const auto reply = keep_log(folder, Value{{"events", events}});
  // Two spaces of indent, sorted keys, no newline at the end, and the É as it is, not as an
  // escape. The reply carries this same text, so what is shown equals what is stored.
  const std::string text =
      "[\n  {\n    \"actie\": \"goedgekeurd\",\n    \"wie\": \"Sanne Bakker-Één\"\n  },\n"
      "  {\n    \"n\": 2\n  }\n]";
  EXPECT_EQ(read_file(path), text);
  EXPECT_EQ((*reply)["text"], text);
  EXPECT_EQ((*reply)["events"], events);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: reading and writing for the
  // owner, nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  ASSERT_TRUE(keep_log(folder, Value{{"events", Value::array({1})}}));
  // The new text is much shorter than the old one, so anything left of the earlier copy would show
  // here.
  EXPECT_EQ(read_file(path), "[\n  1\n]");
  // The temporary file cannot be made: the old copy stays whole.
  std::filesystem::create_directories(folder + "/onboarding-logboek.tmp/in");
  // A folder with something in it stands where the temporary file should go, so it can be neither
  // opened as a file nor removed as an empty folder. The write fails before the kept copy is
  // touched.
  EXPECT_EQ(outcome(keep_log(folder, Value{{"events", Value::array({2})}})), "Logboek niet opgeslagen");
  EXPECT_EQ(read_file(path), "[\n  1\n]");
}

TEST_F(Onboarding, HostOperations) {
  // The checks run in a fixed order: first the token of the online library, then whether there is
  // an operation, then whether it is known. None of these refusals reaches the service.
  EXPECT_EQ(outcome(act("host", {{"op", "status"}})), "Koppel de online bibliotheek op het beheertoestel");
  cloud->token = token;
  EXPECT_EQ(outcome(act("host", {{"input", 1}})), "Onboardingactie ontbreekt");
  EXPECT_EQ(outcome(act("host", {{"op", "Status"}})), "Onbekende beheeractie");
  EXPECT_TRUE(sent.empty());

  // Discovery that cannot start leaves out `nearby` and is tried again.
  answers["status"] = {{"requests", Value::array()}};
  EXPECT_EQ(outcome(act("host", {{"op", "status"}})), R"({"requests":[]})");
  answers["invite"] = {{"url", "https://divadi.nl/k#uitnodiging=" + std::string(64, 'a')}, {"id", "i"}};
  const auto invited = act("host", {{"op", "invite"}});
  // The invitation address leaves the reply and comes back only as a QR picture. A service reply
  // without an address is therefore a failure, as the next invite shows.
  EXPECT_FALSE(invited->contains("url"));
  EXPECT_TRUE((*invited)["qr"].get<std::string>().find("<svg") != std::string::npos);
  answers["invite"] = {{"id", "i"}};
  EXPECT_EQ(outcome(act("host", {{"op", "invite"}})), "Uitnodiging ontbreekt");

  // Without input the detail is asked for id null.
  answers["detail"] = {{"state", "approved"}, {"service", "native"}};
  sent.clear();
  // An approval first fetches the request's detail and goes on only while its state is pending.
  // Here it is already approved, so no "approve" follows.
  EXPECT_EQ(outcome(act("host", {{"op", "approve"}})), "Koppelverzoek is intussen veranderd");
  EXPECT_EQ(sent, (decltype(sent){{"detail", {{"id", nullptr}}}}));
  answers["detail"] = {{"state", "pending"}, {"service", "native"}};
  ASSERT_TRUE(act("host", {{"op", "approve"}, {"input", {{"id", "r"}}}}));
  // A native device gets no grant, so the approval carries the id and no delivery.
  EXPECT_EQ(sent.back(), (std::pair<std::string, Value>{"approve", {{"id", "r"}}}));
  // A browser of this app needs the running bridge; nothing is approved.
  answers["detail"] = {{"state", "pending"}, {"service", "setlist"}};
  sent.clear();
  EXPECT_EQ(outcome(act("host", {{"op", "approve"}, {"input", {{"id", "r"}}}})), "Webbrug niet gereed");
  // The detail tells which service the browser is for. The bridge is needed before the approval is
  // sent, so without it `sent` ends at the detail.
  EXPECT_EQ(sent_actions(), std::vector<std::string>{"detail"});
  // A browser of the mixer app gets its grant there.
  answers["detail"] = {{"state", "pending"}, {"service", "mix"}};
  ASSERT_TRUE(act("host", {{"op", "approve"}, {"input", {{"id", "r"}}}}));
  // The mixer app's reply is passed on to the service unchanged as the delivery.
  EXPECT_EQ(sent.back().second["delivery"], (Value{{"mixer", true}}));
  // A revoke without a grant only reaches the service.
  answers["detail"] = {{"state", "approved"}, {"service", "mix"}};
  sent.clear();
  ASSERT_TRUE(act("host", {{"op", "revoke"}, {"input", {{"id", "r"}}}}));
  EXPECT_EQ(sent_actions(), (std::vector<std::string>{"detail", "revoke"}));
  EXPECT_EQ(std::count(fake.events->begin(), fake.events->end(), "mixer revoke"), 0);
  // Of the operations above only the one valid status tried to start the search; invites,
  // approvals and revokes did not. The failed attempt leaves the slot empty, so the next status
  // makes the count 2.
  EXPECT_EQ(discovery_starts, 1);
  ASSERT_TRUE(act("host", {{"op", "status"}}));
  EXPECT_EQ(discovery_starts, 2);
}

// A bridge that issues grant "grant-1" and records its own API calls.
struct IssuingBridge final : app::BridgeGuard {
  // Holds calls to `bridge_status` only; issuing a grant is not recorded. An empty list after an
  // approval therefore means that nothing was asked of the bridge after the grant.
  std::vector<std::pair<std::string, Value>> calls;
  core::Result<Value> bridge_status(std::string_view path, const Value& body) override {
    calls.emplace_back(std::string(path), body);
    return Value::object();
  }
  // The payload is made with the bridge server's own `claims_text`, so code that reads the claims
  // back meets the real format. Browser and key are those of the approved request.
  core::Result<Value> grant_browser_access(std::string_view browser, std::string_view key, std::string_view) override {
    browser_bridge::server::Claims claims;
    claims.id = "grant-1";
    claims.browser = browser;
    claims.public_key = key;
    return Value{{"grant", {{"payload", browser_bridge::server::claims_text(claims)}}}};
  }
};

// The grant the bridge issued for an approval stays, whether the service's
// "approve" failed (its answer may be what was lost) or took it.
TEST_F(Onboarding, AFailedApprovalKeepsItsGrant) {
  cloud->token = token;
  auto bridge = std::make_shared<IssuingBridge>();
  fake.context->bridge.running = bridge;
  answers["detail"] = {{"state", "pending"}, {"service", "setlist"}, {"browser_id", "b"}, {"public_key", "k"}};
  refused.insert("approve");
  // The service refuses only after the request is recorded. That is why the delivery with the
  // grant can still be checked in `sent`.
  EXPECT_EQ(outcome(act("host", {{"op", "approve"}, {"input", {{"id", "r"}}}})), "Dienst weigert");
  EXPECT_TRUE(bridge->calls.empty());
  EXPECT_TRUE(sent.back().second.contains("delivery"));

  refused.clear();
  bridge->calls.clear();
  ASSERT_TRUE(act("host", {{"op", "approve"}, {"input", {{"id", "r"}}}}));
  EXPECT_TRUE(bridge->calls.empty());
  EXPECT_TRUE(sent.back().second.contains("delivery"));
}

TEST_F(Onboarding, StartSendsARequest) {
  answers["request"] = {{"id", request_id}, {"state", "pending"}, {"expires_at", 5}};
  EXPECT_EQ(outcome(act("start")), R"({"expires_at":5,"id":")" + std::string(request_id) + R"(","state":"pending"})");
  EXPECT_EQ(sent.back().second,
            (Value{{"name", "Drumtoestel"}, {"platform", "linux"}, {"service", "native"}, {"version", "0.9.56"}}));
  // The record keeps the library's revision, as text, and the fingerprint of the cloud link at the
  // time of the request. A later poll compares both with the device and refuses if either has
  // changed.
  const Value pending = *browser_bridge::onboarding::load_pending(folder);
  EXPECT_EQ(pending["original_revision"], "0");
  EXPECT_EQ(pending["cloud_fingerprint"], link_fingerprint(nullptr, nullptr));
  // A request code comes back as a picture and a verification code.
  answers["request"]["request"] = std::string(64, 'b');
  const auto pictured = act("start");
  EXPECT_TRUE((*pictured)["qr"].get<std::string>().find("<svg") != std::string::npos);
  // The verification code is the first eight hex digits of the SHA-256 of the public key, here the
  // fixed text from `prepare_action`.
  EXPECT_EQ((*pictured)["verification"], core::crypto::sha256_hex("sleutel").substr(0, 8));

  sent.clear();
  // Without this removal the record of the earlier start would still be there, and the check below
  // could not show that the refused start wrote none.
  std::filesystem::remove(folder + "/onboarding-pending.json");
  EXPECT_EQ(outcome(act("start", {{"url", "https://divadi.nl/k#toestel=" + std::string(64, 'a')}})),
            "Scan de persoonlijke QR op het beheertoestel");
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(std::filesystem::exists(folder + "/onboarding-pending.json"));
  ASSERT_TRUE(act("start", {{"url", "https://divadi.nl/k#uitnodiging=" + std::string(64, 'a')}}));
  // A personal invitation is sent as "claim", not "request", with the 64 characters after the
  // equals sign as the invitation.
  EXPECT_EQ(sent.back().first, "claim");
  EXPECT_EQ(sent.back().second["invitation"], std::string(64, 'a'));
}

// A reply the pending file could not hold is refused before anything is
// kept or shown: a poll could never read it back.
TEST_F(Onboarding, StartRefusesAReplyTooLargeToKeep) {
  // The reply is valid in form and even has a request code that would become a picture. Only the
  // long note makes the record too large to save.
  answers["request"] = {{"id", request_id}, {"state", "pending"}, {"request", std::string(64, 'b')},
                        {"note", std::string(48000, 'x')}};
  EXPECT_EQ(outcome(act("start")), "Koppelstatus niet opgeslagen");
  EXPECT_FALSE(std::filesystem::exists(folder + "/onboarding-pending.json"));
  EXPECT_EQ(discovery_starts, 0);
}

// A stored token the service still accepts needs no join; a refused one
// (401) may join anew.
TEST_F(Onboarding, StartChecksAnExistingLink) {
  write_file(folder + "/cloud.json", R"({"enabled":true,"origin":"https://divadi.nl","token":")" + token + "\"}");
  const std::pair<std::optional<long>, std::string> cases[] = {
      {200, "Dit toestel is al geldig gekoppeld. Je hoeft niet opnieuw te scannen; gegevens blijven behouden."},
      {std::nullopt, "Kan de bestaande koppeling niet controleren. Verbind met internet; niets vervangen."},
      {500, "De bestaande koppeling kon niet worden gecontroleerd. Niets vervangen."},
  };
  for (const auto& [status, expected] : cases) {
    manifest_status = status;
    // Only a clear refusal of the stored token opens the way to a new join. An accepted token, no
    // answer and a server error each stop the start before anything is sent.
    EXPECT_EQ(outcome(act("start")), expected);
  }
  EXPECT_TRUE(sent.empty());
  manifest_status = 401;
  EXPECT_TRUE(act("start"));
  write_file(folder + "/cloud.json", "{" + std::string(8192, ' ') + "}");
  EXPECT_EQ(outcome(act("start")), "Bestaande koppeling ongeldig; niets vervangen");
  // The braces make this exactly 8,192 bytes, the largest size still read. The object has no
  // token, so there is no link to check.
  write_file(folder + "/cloud.json", "{" + std::string(8190, ' ') + "}");
  EXPECT_TRUE(act("start"));
  // The service would still answer 401, but another origin is refused all the same.
  write_file(folder + "/cloud.json", R"({"origin":"https://elders.nl","token":")" + token + "\"}");
  EXPECT_EQ(outcome(act("start")), "Bestaande koppeling heeft een andere herkomst; niets vervangen");
}

// A device that has sent its request and whose approval is waiting. The pending record comes from
// a real start, so its revision and fingerprint fit the device at that moment; whatever a test
// changes afterwards counts as changed since the request.
class ApprovedPoll : public Onboarding {
 protected:
  void SetUp() override {
    Onboarding::SetUp();
    answers["request"] = {{"id", request_id}, {"state", "pending"}};
    ASSERT_TRUE(act("start"));
    answers["poll"] = {
        {"state", "approved"},
        {"delivery",
         {{"member", "Joris"}, {"code", device_code}, {"pairing", {{"code", band_code}, {"leader", leader}}}}}};
    // Drops the events of the start, so tests count only what the poll does.
    fake.events->clear();
  }
};

TEST_F(ApprovedPoll, CarriesOutTheApprovalOnce) {
  answers["poll"] = {{"state", "pending"}, {"member", nullptr}};
  // While the request waits, the service's reply is passed on with the id from the pending record
  // added.
  EXPECT_EQ(outcome(act("poll")), R"({"id":")" + std::string(request_id) + R"(","member":null,"state":"pending"})");
  answers.erase("poll");
  SetUp();
  EXPECT_EQ(outcome(act("poll")), R"({"member":"Joris","state":"complete","welcome":true})");
  // The leader's library is fetched before the cloud worker is held, and the band is joined while
  // the hold still lasts. A band login does it the other way round and releases the hold before
  // joining.
  const Events expected_order = {"leader library", "cloud held", "cloud cloud/connect",
                                 "join band " + band_code + " " + leader, "cloud released hold"};
  Events seen;
  for (const auto& e : *fake.events)
    if (std::find(expected_order.begin(), expected_order.end(), e) != expected_order.end()) seen.push_back(e);
  // Only events named in the expected list are compared, so other calls to the fakes do not
  // matter. The import is looked for separately, without fixing its place.
  EXPECT_EQ(seen, expected_order);
  EXPECT_NE(std::find_if(fake.events->begin(), fake.events->end(),
                         [](const std::string& e) { return e.starts_with("library sync/import"); }),
            fake.events->end());
  EXPECT_EQ(read_file(folder + "/onboarding-member.json"),
            R"({"applied":true,"id":")" + std::string(request_id) + R"(","member":"Joris"})");
  const Value pending = *browser_bridge::onboarding::load_pending(folder);
  // `applied` means the approval has been carried out on this device, `complete` that the whole
  // join is finished. A poll that finds only the first resumes from there.
  EXPECT_EQ(pending["applied"], true);
  EXPECT_EQ(pending["complete"], true);
  EXPECT_EQ(pending["member"], "Joris");
  EXPECT_EQ((*network::load_suite_profile(folder))->device_id, request_id);
  EXPECT_EQ(sent.back().first, "complete");
  EXPECT_EQ(sent.back().second["cleaned"], true);
  // Complete: answered without the service.
  sent.clear();
  // The answer now comes from the pending record, member included, so it also works while the
  // service cannot be reached.
  EXPECT_EQ(outcome(act("poll")), R"({"member":"Joris","state":"complete","welcome":true})");
  EXPECT_TRUE(sent.empty());
}

// The join's progress is the device's own: a start reply that claims it
// carried out or complete still has its approval checked and carried out.
TEST_F(ApprovedPoll, AStartReplyCannotClaimTheJoinDone) {
  answers["request"] = {
      {"id", request_id}, {"state", "pending"}, {"applied", true}, {"complete", true}, {"member", "Anna"}};
  ASSERT_TRUE(act("start"));
  const Value pending = *browser_bridge::onboarding::load_pending(folder);
  // Start removes these fields before saving. Had `complete` stayed, the poll would have answered
  // at once with the name Anna and joined nothing.
  EXPECT_FALSE(pending.contains("applied") || pending.contains("complete") || pending.contains("member"));
  EXPECT_EQ(outcome(act("poll")), R"({"member":"Joris","state":"complete","welcome":true})");
  EXPECT_EQ(std::count(fake.events->begin(), fake.events->end(), "leader library"), 1);
}

// A poll after `applied` resumes with the band identity: no second import.
TEST_F(ApprovedPoll, ResumesAfterApplied) {
  Value pending = *browser_bridge::onboarding::load_pending(folder);
  // Sets by hand the state of a join interrupted after the import. Without this mark the poll
  // would fetch the leader's library and hold the cloud worker again.
  pending["applied"] = true;
  ASSERT_TRUE(browser_bridge::onboarding::save_pending(folder, pending));
  EXPECT_TRUE(act("poll"));
  EXPECT_EQ(std::count(fake.events->begin(), fake.events->end(), "leader library"), 0);
  EXPECT_EQ(std::count(fake.events->begin(), fake.events->end(), "cloud held"), 0);
  EXPECT_TRUE((*browser_bridge::onboarding::load_pending(folder))["complete"]);
}

TEST_F(ApprovedPoll, RefusesWhatChangedMeanwhile) {
  // The library changed since the request: nothing imported.
  ASSERT_TRUE(run_library_action(*fake.context->library, "song/edit", Value{{"change", true}}, false));
  // The edit moved the library past the revision in the pending record. The refusal comes before
  // the hold and before a member file is written.
  EXPECT_EQ(outcome(act("poll")),
            "De bibliotheek is sinds het koppelverzoek gewijzigd. Niets gewist; start een nieuwe koppeling.");
  EXPECT_EQ(std::count(fake.events->begin(), fake.events->end(), "cloud held"), 0);
  EXPECT_FALSE(std::filesystem::exists(folder + "/onboarding-member.json"));

  // Starts over with an empty folder and a new request, so only the profile saved next differs
  // from the recorded state.
  SetUp();
  ASSERT_TRUE(network::save_suite_profile(folder, {1, 0, "divadi", "Anna", installation, request_id}));
  EXPECT_EQ(outcome(act("poll")),
            "Dit toestel heeft al een vaste bandidentiteit. Gebruik het bandwachtwoord om de bestaande toegang te "
            "herstellen.");

  SetUp();
  // The record was made without a link, so any stored token changes the fingerprint. This one is
  // also not the token in the approval.
  write_file(folder + "/cloud.json",
             R"({"enabled":true,"origin":"https://divadi.nl","token":"divadi_token1_)" + std::string(64, 'd') + "\"}");
  EXPECT_EQ(outcome(act("poll")),
            "Dit toestel heeft al online toegang. Gebruik het bandwachtwoord om die toegang te herstellen; gegevens en "
            "sleutels blijven staan.");
}

// A device without a suite profile whose member file names another member
// keeps that member: nothing is applied and neither file changes.
TEST_F(ApprovedPoll, MemberFileOfAnotherMemberIsKept) {
  // `applied` is false, so `read_member_file` would report no user for this file. The poll still
  // respects the name in it and refuses to replace Anna with Joris.
  const std::string member_file = R"({"applied":false,"id":"x","member":"Anna"})";
  write_file(folder + "/onboarding-member.json", member_file);
  const std::string pending_before = read_file(folder + "/onboarding-pending.json");
  EXPECT_EQ(outcome(act("poll")), "Dit toestel heeft al een andere vaste gebruiker. Bestaande gegevens blijven staan.");
  EXPECT_EQ(read_file(folder + "/onboarding-member.json"), member_file);
  EXPECT_EQ(read_file(folder + "/onboarding-pending.json"), pending_before);
  EXPECT_EQ(std::count(fake.events->begin(), fake.events->end(), "leader library"), 0);
  EXPECT_FALSE(network::load_suite_profile(folder)->has_value());
}

// An approval whose band identity the suite profile would refuse stops
// before anything is carried out; applied, no later poll could finish it.
TEST_F(ApprovedPoll, AnIdentityThatCannotBeStoredChangesNothing) {
  // The first id has the length of a UUID but its dashes in the wrong places. Start accepts it and
  // keeps it; the poll is where it is refused, together with names that do not match a member
  // exactly.
  const std::pair<std::string, std::string> cases[] = {
      {"aaaaaaaa-b4-bbcbcc-8ddd-eeeeeeeeeeee", "Joris"},  // the request id is no UUID
      {request_id, "joris"},                              // not a fixed member name
      {request_id, "Zorro"},
  };
  for (const auto& [id, member] : cases) {
    answers["request"]["id"] = id;
    ASSERT_TRUE(act("start"));
    answers["poll"]["delivery"]["member"] = member;
    // The start in this round left its own events, and the check below must see only those of the
    // poll.
    fake.events->clear();
    const std::string pending_before = read_file(folder + "/onboarding-pending.json");
    EXPECT_EQ(outcome(act("poll")), "De bandtoegang hoort niet bij een geldige vaste gebruiker") << id << " " << member;
    EXPECT_EQ(read_file(folder + "/onboarding-pending.json"), pending_before);
    EXPECT_FALSE(std::filesystem::exists(folder + "/onboarding-member.json"));
    EXPECT_FALSE(network::load_suite_profile(folder)->has_value());
    for (const std::string& event : *fake.events)
      EXPECT_FALSE(event == "leader library" || event == "cloud held" || event.starts_with("join band")) << event;
  }
}

TEST_F(ApprovedPoll, PollNeedsAPendingRequest) {
  std::filesystem::remove(folder + "/onboarding-pending.json");
  EXPECT_EQ(outcome(act("poll")), "Start eerst het koppelen");
  // A band login's record has no id.
  ASSERT_TRUE(browser_bridge::onboarding::save_pending(folder, {{"complete", true}, {"member", "Anna"}}));
  EXPECT_EQ(outcome(act("poll")), "Start eerst het koppelen");
}

class BandLogin : public Onboarding {
 protected:
  void SetUp() override {
    Onboarding::SetUp();
    // The reply holds what a sign-in stores: member and ids for the suite profile, the pairing for
    // the band and the device code for the online library. The installation id equals the one the
    // fake library reports.
    answers["native-login"] = {{"namespace", "divadi"},
                               {"member", "Sanne"},
                               {"installation_id", installation},
                               {"device_id", request_id},
                               {"pairing", {{"code", band_code}, {"leader", leader}}},
                               {"code", device_code}};
  }
};

TEST_F(BandLogin, ChecksTheRequest) {
  const std::pair<Value, std::string> cases[] = {
      {{{"member", "sanne"}, {"password", "x"}}, "Kies je naam"},
      {{{"password", "x"}}, "Kies je naam"},
      {{{"member", "Sanne"}, {"password", ""}}, "Vul het bandwachtwoord in"},
      {{{"member", "Sanne"}, {"password", std::string(257, 'p')}}, "Vul het bandwachtwoord in"},
      {{{"member", "Sanne"},
        {"password",
         [] {
           // Each é takes two bytes in UTF-8, so these 200 characters are 400 bytes. The limit of
           // 256 counts bytes, not characters.
           std::string text;
           for (int i = 0; i < 200; ++i) text += "é";
           return text;
         }()}},
       "Vul het bandwachtwoord in"},
  };
  for (const auto& [body, expected] : cases) EXPECT_EQ(outcome(act("login", body)), expected) << body.dump();
  EXPECT_TRUE(sent.empty());
  // Exactly 256 bytes is still accepted, one less than the refused 257 above.
  EXPECT_TRUE(act("login", {{"member", "Sanne"}, {"password", std::string(256, 'p')}}));
}

// Without cloud.json: no existing token, the online library connected
// with the worker held, no refresh; the band joined and the identity kept.
TEST_F(BandLogin, SignsInAFreshDevice) {
  EXPECT_EQ(outcome(act("login", {{"member", "Sanne"}, {"password", "geheim"}})),
            R"({"member":"Sanne","state":"complete","welcome":true})");
  const Value& body = sent.back().second;
  EXPECT_FALSE(body.contains("existing_token"));
  EXPECT_EQ(body["platform"], "linux");
  EXPECT_EQ(body["name"], "Drumtoestel");
  const Events expected_order = {"leader library", "cloud held", "cloud cloud/connect", "cloud released hold",
                                 "join band " + band_code + " " + leader};
  Events seen;
  // Besides the expected events this lets through every call to the online library and every
  // restore, so an unexpected refresh would break the comparison.
  for (const auto& e : *fake.events)
    if (std::find(expected_order.begin(), expected_order.end(), e) != expected_order.end() ||
        e.starts_with("cloud cloud/") || e.starts_with("restore"))
      seen.push_back(e);
  EXPECT_EQ(seen, expected_order);
  EXPECT_EQ((*network::load_suite_profile(folder))->member, "Sanne");
  // A login's record has no request id, which is why a later poll on it answers that pairing must
  // be started first.
  EXPECT_EQ(*browser_bridge::onboarding::load_pending(folder), (Value{{"complete", true}, {"member", "Sanne"}}));
  // Another member may not sign in on this device.
  EXPECT_EQ(outcome(act("login", {{"member", "Anna"}, {"password", "geheim"}})),
            "Dit toestel heeft al een andere vaste gebruiker. Bestaande gegevens blijven staan.");
}

// With a token stored: it is sent along, the service must hand back the
// same one, and the online library is not connected again.
TEST_F(BandLogin, KeepsAnExistingToken) {
  write_file(folder + "/cloud.json", R"({"enabled":true,"origin":"https://divadi.nl","token":")" + token + "\"}");
  ASSERT_TRUE(act("login", {{"member", "Sanne"}, {"password", "geheim"}}));
  EXPECT_EQ(sent.back().second["existing_token"], token);
  EXPECT_EQ(std::count(fake.events->begin(), fake.events->end(), "cloud cloud/connect"), 0);
  // The link already exists, so it is refreshed once instead of connected.
  EXPECT_EQ(std::count(fake.events->begin(), fake.events->end(), "cloud cloud/refresh"), 1);
  // The service now hands back another token than the stored one. The login fails instead of
  // overwriting the key the device already uses.
  answers["native-login"]["code"] = "divadi-cloud-1|https://divadi.nl|divadi_token1_" + std::string(64, 'e');
  EXPECT_EQ(outcome(act("login", {{"member", "Sanne"}, {"password", "geheim"}})),
            "De bestaande online sleutel is gewijzigd. Niets vervangen.");
}

TEST_F(BandLogin, IdentityChange) {
  ASSERT_TRUE(network::save_suite_profile(folder, {1, 0, "divadi", "Anna", installation, request_id}));
  write_file(folder + "/cloud.json", R"({"enabled":true,"origin":"https://divadi.nl","token":")" + token + "\"}");
  const Value change{{"member", "Sanne"}, {"password", "geheim"}, {"expected_member", "Anna"}, {"confirm", true}};
  Value unconfirmed = change;
  // The confirmation must be the JSON value true; text that says yes does not count.
  unconfirmed["confirm"] = "ja";
  EXPECT_EQ(outcome(act("identity-change", unconfirmed)), "Bevestig je huidige en nieuwe naam in Wie ben ik.");
  Value unnamed = change;
  // The current name must be a known member name in its exact spelling, and it is checked before
  // the service is asked.
  unnamed["expected_member"] = "anna";
  EXPECT_EQ(outcome(act("identity-change", unnamed)), "De huidige vaste naam ontbreekt. Vernieuw Wie ben ik.");
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(outcome(act("identity-change", change)), R"({"member":"Sanne","state":"complete","welcome":true})");
  EXPECT_EQ(sent.back().second["change_member"], true);
  const auto stored = *network::load_suite_profile(folder);
  EXPECT_EQ(stored->member, "Sanne");
  // The saved profile had revision 0; the change raises it to 1, along with the new name.
  EXPECT_EQ(stored->revision, 1);
  // The mixer app is asked to check the new identity before it is told to adopt it. The filter
  // keeps only its events, in the order they came.
  const Events mixer = {"mixer identity-check", "mixer identity-adopt"};
  Events seen;
  for (const auto& e : *fake.events)
    if (e.starts_with("mixer")) seen.push_back(e);
  EXPECT_EQ(seen, mixer);
}

}  // namespace
}  // namespace app::onboarding
