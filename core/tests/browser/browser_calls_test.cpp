#include "core/browser/calls.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace core::browser
