#include "core/browser/calls.hpp"

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "core/library/save.hpp"
#include "core/tests/fake_platform_inputs.hpp"

namespace core::browser {
namespace {

// Each operation answers by name; a failure carries the user message and an
// unknown name (names are exact, case and all) gives no output.
TEST(BrowserCall, AnswersByOperationName) {
  const struct {
    const char* operation;
    std::string input;
    Status status;
    const char* output;
  } cases[] = {
      {"canonical", R"({"b":[1.50,-0],"a":"\u00e9"})", Status::ok, "{\"a\":\"\xc3\xa9\",\"b\":[1.5,0]}"},
      {"canonical", "{\"a\":1,}", Status::failed, "Geen geldige JSON-tekst"},
      {"canonical", "", Status::failed, "Geen geldige JSON-tekst"},
      {"canonical", "[" + std::string(library::max_library_bytes - 2, ' ') + "]", Status::ok, "[]"},
      {"canonical", "[" + std::string(library::max_library_bytes - 1, ' ') + "]", Status::failed,
       "JSON-tekst is te groot"},
      {"sha256", "", Status::ok, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"sha256", std::string("a\0b", 3), Status::ok,
       "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
      {"Canonical", "{}", Status::unknown_operation, ""},
      {"", "{}", Status::unknown_operation, ""},
  };
  testing::FakeInputs platform;
  for (const auto& c : cases) {
    const auto answer = call(c.operation, c.input, platform);
    const auto shown = c.input.substr(0, 40);
    EXPECT_EQ(answer.status, c.status) << c.operation << " " << shown;
    EXPECT_EQ(answer.output, c.output) << c.operation << " " << shown;
  }
}

// The page asks for the digest of each snapshot a change answers; the core
// answers it without reading the snapshot again, and it must be the digest
// that reading that snapshot gives.
TEST(BrowserCall, DigestOfAChangedSnapshotIsThatOfItsText) {
  testing::FakeInputs platform;
  const auto run = [&](std::string_view operation, const std::string& input) {
    auto answer = call(operation, input, platform);
    EXPECT_EQ(answer.status, Status::ok) << operation << ": " << answer.output;
    return answer.output;
  };
  const auto changed = [&](const std::string& snapshot, const char* title) {
    const std::string body =
        std::string(R"({"heads":[],"song":{"id":"11111111-1111-4111-8111-111111111111","title":")") + title + R"("}})";
    const auto output = run("library/request", snapshot + '\0' + "song/edit" + '\0' + body);
    return output.substr(0, output.find('\0'));
  };
  const auto empty = run("library/new", "");
  const auto alpha = changed(empty, "Alpha");
  const auto alpha_digest = run("library/digest", alpha);
  const auto beta = changed(empty, "Beta");
  const auto beta_digest = run("library/digest", beta);
  // Read again, now that a later change was answered.
  EXPECT_EQ(run("library/digest", alpha), alpha_digest);
  EXPECT_NE(alpha_digest, beta_digest);
  EXPECT_NE(run("library/digest", empty), alpha_digest);
  EXPECT_EQ(run("library/digest", beta), beta_digest);
}

// The core keeps the library of the snapshot it read last: a call on it
// answers as one on the snapshot read afresh, and a change made from it
// leaves what the next call on that snapshot finds as it was.
TEST(BrowserCall, KeptLibraryAnswersAsTheSnapshotReadAfresh) {
  const auto run = [](std::string_view operation, const std::string& input) {
    testing::FakeInputs platform;
    auto answer = call(operation, input, platform);
    EXPECT_EQ(answer.status, Status::ok) << operation << ": " << answer.output;
    return answer.output;
  };
  const auto request = [&](const std::string& snapshot, const char* path, const std::string& body) {
    return run("library/request", snapshot + '\0' + path + '\0' + body);
  };
  const auto edit = [](const char* title) {
    return std::string(R"({"heads":[],"song":{"id":"11111111-1111-4111-8111-111111111111","title":")") + title +
           R"("}})";
  };
  const auto titles = [](const std::string& output) {
    const auto value = json::read(std::string_view(output).substr(output.find('\0') + 1), library::max_library_bytes);
    EXPECT_TRUE(value.ok()) << output;
    const auto& view = value->contains("state") ? value->at("state") : *value;
    std::vector<std::string> found;
    for (const auto& song : view.at("songs")) found.push_back(song.at("title").get<std::string>());
    return found;
  };
  const auto empty = run("library/new", "");
  const auto other = run("library/new", "");
  const auto fresh_state = request(empty, "state", "{}");
  const auto fresh_edit = request(empty, "song/edit", edit("Alpha"));
  const auto alpha = fresh_edit.substr(0, fresh_edit.find('\0'));
  EXPECT_EQ(titles(fresh_edit), std::vector<std::string>{"Alpha"});
  // Kept now: the edit read `empty` last.
  EXPECT_EQ(request(empty, "state", "{}"), fresh_state);
  EXPECT_EQ(request(empty, "song/edit", edit("Alpha")), fresh_edit);
  EXPECT_EQ(titles(request(empty, "song/edit", edit("Beta"))), std::vector<std::string>{"Beta"});
  EXPECT_EQ(titles(request(alpha, "state", "{}")), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(titles(request(empty, "state", "{}")), std::vector<std::string>{});
  (void)request(other, "state", "{}");
  EXPECT_EQ(request(empty, "state", "{}"), fresh_state);
  // The lean form leaves out only the unchanged snapshot.
  const auto lean_state = run("library/request_lean", empty + '\0' + "state" + '\0' + "{}");
  EXPECT_EQ(lean_state, fresh_state.substr(empty.size()));
  EXPECT_EQ(run("library/request_lean", empty + '\0' + "song/edit" + '\0' + edit("Alpha")), fresh_edit);
}

}  // namespace
}  // namespace core::browser
