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

}  // namespace
}  // namespace core::browser
