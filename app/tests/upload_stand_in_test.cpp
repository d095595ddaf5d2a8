/*
 * Sends diagnoses through the HTTPS client to a local Python process that plays the service, and
 * checks what arrives there. Test and process share site_folder: routes.json says what to answer,
 * requests.jsonl lists what came in, and ca.pem is the certificate authority given to the client.
 * SetUp has to write the route, start the process and read its port before the environment can
 * point the client at it. The sibling reports and the token come from the test, while building and
 * posting the request is left to the program's own code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/support/dispatch.hpp"
#include "app/support/upload.hpp"
#include "app/tests/fakes.hpp"
#include "network/diagnostics/log_store.hpp"
#include "network/suite/store.hpp"
#include "network/tests/https/stand_ins.hpp"
#include "test_paths/source_dir.hpp"

namespace app::support {
namespace {

using core::json::Value;
using network::companion::CompanionApp;

const std::string site_script = DIVADI_SOURCE_DIR "/network/tests/updates/update_site.py";

const network::Profile anna{
    1, 0, "divadi", "Anna", "6f9619ff-8b86-4011-b42d-00000000aaaa", "6f9619ff-8b86-4011-b42d-00000000bbbb"};

// The secrets a data folder holds, in their stored sizes: the band key and
// a link key (32 bytes), the IPC and cloud tokens, the proxy password.
const std::vector<std::string> secrets = {
    std::string("\x5f\x0e\x1d\x2c\x3b\x4a\x69\x78\x87\x96\xa5\xb4\xc3\xd2\xe1\xf0"
                "\x0f\x1e\x2d\x3c\x4b\x5a\x69\x78\x87\x96\xa5\xb4\xc3\xd2\xe1\xf0",
                32),
    std::string("\xa1\xb2\xc3\xd4\xe5\xf6\x07\x18\x29\x3a\x4b\x5c\x6d\x7e\x8f\x90"
                "\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff\x00",
                32),
    "Qm9va2luZy1pcGMtdG9rZW4tMTIzNDU2Nzg5MGFiY2RlZg",
    "cloud-device-token-9f8e7d6c5b4a3f2e1d0c9b8a7f6e5d4c",
    "Zr7Kp2Lm9QxWv4Ty8Bn3Hs6Jd1Fg5Ck0",
};

// The bytes are read as unsigned, or a value from 0x80 up could turn into a negative index. 0xa5
// splits into 10 and 5, giving "a5" or "A5".
std::string hex(const std::string& bytes, bool upper) {
  static const char* digits[] = {"0123456789abcdef", "0123456789ABCDEF"};
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[upper][c >> 4]);
    out.push_back(digits[upper][c & 15]);
  }
  return out;
}

// Turns 3 bytes into 4 characters and drops the one or two left over, where padding could make the
// text differ. A 32-byte key gives 10 groups, so 40 characters that cover 30 bytes.
std::string base64(const std::string& bytes, bool url) {
  const std::string table = url ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                                : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out.push_back(table[(n >> shift) & 63]);
  }
  return out;  // the whole groups are enough to find it
}

// A length above 1 means a number already follows the bracket, so a comma is due: the bytes 0x5f
// 0x0e give "[95,14]". There are no spaces, to match the compact JSON of the body.
std::string number_array(const std::string& bytes) {
  std::string out = "[";
  for (unsigned char c : bytes) out += (out.size() > 1 ? "," : "") + std::to_string(c);
  return out + "]";
}

// Every form in which a secret could leave: as it is, hexadecimal in either
// case, Base64 of either alphabet, a JSON array of its byte values.
std::vector<std::string> forms(const std::string& secret) {
  return {
      secret, hex(secret, false), hex(secret, true), base64(secret, false), base64(secret, true), number_array(secret)};
}

class UploadToStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    data = ::testing::TempDir() + "divadi-upload-data-" + name;
    site_folder = ::testing::TempDir() + "divadi-upload-site-" + name;
    for (const auto& folder : {data, site_folder}) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
    }
    fake.context->data_folder = data;
    ASSERT_TRUE(network::save_suite_profile(data, anna).ok());
    answer_with(Value{{"status", 201}, {"body", R"({"saved":true})"}});
    site.emplace(std::vector<std::string>{"/usr/bin/python3", site_script, site_folder});
    // The port comes from the process's own output, so the address below can be set only after
    // this.
    const auto port = site->line();
    ASSERT_TRUE(port);
    environment.set("DIVADI_SHOW_HEADLESS", "1");
    environment.set("DIVADI_SERVICE_TEST_ADDRESS", "127.0.0.1:" + *port);
    environment.set("DIVADI_SERVICE_TEST_CA", site_folder + "/ca.pem");
  }
  void TearDown() override {
    site.reset();
    std::filesystem::remove_all(data);
    std::filesystem::remove_all(site_folder);
  }

  void answer_with(const Value& route) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next send. Each call replaces the whole file, and tests change the answer this way while the
    // process runs.
    std::ofstream(site_folder + "/routes.json") << Value{{"/api/bandapp/v1/assistant/diagnostics", route}}.dump();
  }
  // The requests that arrived, as the stand-in logged them.
  std::vector<Value> arrived() const {
    std::vector<Value> requests;
    // A file that does not exist gives an empty list, which suits a test that expects no requests.
    std::ifstream log(site_folder + "/requests.jsonl");
    for (std::string line; std::getline(log, line);) requests.push_back(Value::parse(line));
    return requests;
  }
  std::string send() {
    const AskSibling ask = [this](CompanionApp app) -> core::Result<Value> {
      if (app != CompanionApp::mixlane) return core::fail("niet bereikbaar");
      return mixer_report;
    };
    // Only the token is made up; posting stays with the function that service_upload provides, so
    // the request takes the program's own way out.
    const UploadServices upload{[] { return std::optional<std::string>("vaste-test-token"); },
                                service_upload(*fake.context).post};
    const auto result = dispatch(fake.context.get(), Value{{"op", "send"}}, ask, &upload);
    return result.ok() ? "ok: " + result->dump() : result.error().message;
  }

  testing::FakeApp fake;
  std::string data;
  std::string site_folder;
  std::optional<network::test::Child> site;
  network::test::ScopedEnvironment environment;
  Value mixer_report = Value{{"app", "mixlane"}, {"available", true}};
};

// Each secret put into every source of the report, as a member of its own
// (text or byte values) and written into the free texts in its text forms,
// is in no form in the bytes that reach the service; the token goes only in
// its header.
TEST_F(UploadToStandIn, SendsNoSecretOfTheDataFolder) {
  Value logs = Value::array();
  Value members = Value::object();
  std::string texts;
  for (std::size_t i = 0; i < secrets.size(); ++i) {
    const auto all = forms(secrets[i]);
    // forms() gives six entries, of which 1 to 4 are the two hexadecimal and two Base64 texts. The
    // raw secret (0) and the byte values (5) go in below as JSON values. Logs thus gets 5 entries
    // per secret, 25 in all.
    for (std::size_t f = 1; f + 1 < all.size(); ++f) {
      network::diagnostics::capture_log("Fout met sleutel " + all[f]);
      logs.push_back("key=" + all[f]);
      texts += all[f] + " ";
    }
    Value bytes = Value::array();
    for (unsigned char c : secrets[i]) bytes.push_back(c);
    logs.push_back(bytes);
    members["key_" + std::to_string(i)] = secrets[i];
    members["key_bytes_" + std::to_string(i)] = bytes;
  }
  fake.peer->status = Value{{"error", "sleutel " + texts}, {"keys", members}};
  mixer_report["logs"] = logs;
  mixer_report["mixer"] = Value{{"model", texts}, {"last_error", texts}, {"keys", members}};
  mixer_report["mirl"] = Value{{"role", "beheer"}, {"status", texts}, {"keys", members}};
  mixer_report["keys"] = members;

  // Success has to be settled first: if nothing had been sent, the search at the end would find
  // nothing and prove nothing.
  ASSERT_EQ(send(), R"(ok: {"saved":true})");
  const auto requests = arrived();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["path"], "/api/bandapp/v1/assistant/diagnostics");
  EXPECT_EQ(requests[0]["headers"]["authorization"], "Bearer vaste-test-token");
  EXPECT_EQ(requests[0]["headers"]["content-type"], "application/json");
  std::string body;
  const std::string body_hex = requests[0]["body_hex"];
  for (std::size_t i = 0; i + 1 < body_hex.size(); i += 2)
    body.push_back(char(std::stoi(body_hex.substr(i, 2), nullptr, 16)));
  EXPECT_TRUE(body.starts_with(R"({"diagnosis":{)")) << body;
  for (const auto& secret : secrets)
    for (const auto& form : forms(secret)) EXPECT_EQ(body.find(form), std::string::npos) << form << " in " << body;
}

// What the service answers, end to end through the HTTPS client.
TEST_F(UploadToStandIn, ReadsTheServicesAnswer) {
  answer_with(Value{{"status", 204}, {"body", ""}});
  EXPECT_EQ(send(), "Diagnose-uitkomst niet herkend");
  // 65,535 spaces plus the two braces make 65,537 bytes, one above the limit. With one space fewer
  // the 65,536 bytes are accepted, and the spaces are skipped as JSON whitespace.
  answer_with(Value{{"status", 200}, {"body", std::string(65'535, ' ') + "{}"}});
  EXPECT_EQ(send(), "Diagnose-antwoord te groot");
  answer_with(Value{{"status", 200}, {"body", std::string(65'534, ' ') + "{}"}});
  EXPECT_EQ(send(), "ok: {}");
  answer_with(Value{{"status", 302}, {"body", ""}});
  EXPECT_EQ(send(), "Diagnose niet opgeslagen (HTTP 302). Niets herhaald.");
  // Four sends, four requests: neither the rejected answers nor the 302 caused another one.
  EXPECT_EQ(arrived().size(), 4u);
}

// A sibling app's diagnosis of another user never reaches the service.
TEST_F(UploadToStandIn, RefusesAnotherUsersDiagnosisBeforeAnyRequest) {
  const auto mine = dispatch(fake.context.get(), Value{{"op", "diagnose"}},
                             [](CompanionApp) -> core::Result<Value> { return core::fail("niet bereikbaar"); });
  ASSERT_TRUE(mine.ok());
  // Starts from a valid diagnosis and changes only the name, so the refusal can be put down to
  // that alone.
  Value theirs = *mine;
  theirs["member"] = "Bram";
  const UploadServices upload{[] { return std::optional<std::string>("vaste-test-token"); },
                              service_upload(*fake.context).post};
  const auto refused = upload_diagnosis(
      *fake.context, theirs, [](CompanionApp) -> core::Result<Value> { return core::fail("niet bereikbaar"); }, upload);
  EXPECT_EQ(refused.error().message, "Diagnose hoort bij een andere gebruiker");
  EXPECT_TRUE(arrived().empty());
}

}  // namespace
}  // namespace app::support
