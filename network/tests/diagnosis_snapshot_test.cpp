#include "network/diagnostics/snapshot.hpp"

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "network/wire/limits.hpp"

namespace network::diagnostics {
namespace {

using core::json::Value;

Value read(std::string_view text) { return core::json::read(text, network::wire::max_message).value(); }

// The checks in their order, each with its own message: the apps are
// rebuilt before the time is looked at.
TEST(DiagnosisSnapshot, ChecksInOrder) {
  struct Case {
    const char* text;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {R"({"protocol":"divadi-diagnose-1","apps":[{"app":"zezododa"},{"app":"mixlane"},{"app":"recorder"}],
          "generated_at":0})",
       nullptr},
      {R"({"protocol":"divadi-diagnose-1","apps":[],"generated_at":0})", "Diagnose-apps ontbreken"},
      {R"({"protocol":"divadi-diagnose-1","apps":[{"app":"zezododa"},{"app":"zezododa"},{"app":"zezododa"},
          {"app":"zezododa"}],"generated_at":0})",
       "Diagnose-apps ontbreken"},
      {R"({"protocol":"divadi-diagnose-1","apps":{},"generated_at":0})", "Diagnose-apps ontbreken"},
      {R"({"protocol":"divadi-diagnose-1","apps":[1],"generated_at":0})", "Onbekende diagnose-app"},
      {R"({"protocol":"divadi-diagnose-1","apps":[{"app":"brug"}],"generated_at":"0"})", "Onbekende diagnose-app"},
      {R"({"protocol":"divadi-diagnose-1","apps":[{"app":"mixlane"}],"generated_at":"0"})", "Diagnosetijd ontbreekt"},
      {R"({"protocol":"divadi-diagnose-1","apps":[{"app":"mixlane"}],"generated_at":-1})", "Diagnosetijd ontbreekt"},
      {R"({"protocol":"divadi-diagnose-1","apps":[{"app":"mixlane"}],"generated_at":1.5})", "Diagnosetijd ontbreekt"},
      {R"({"protocol":"divadi-diagnose-1","apps":[{"app":"mixlane"}],"generated_at":1e3})", "Diagnosetijd ontbreekt"},
      {R"({"protocol":"divadi-diagnose-1","apps":[{"app":"mixlane"}]})", "Diagnosetijd ontbreekt"},
      {R"({"protocol":"divadi-diagnose-2","apps":[{"app":"mixlane"}],"generated_at":0})",
       "Diagnose ongeldig of te groot"},
      {R"(["divadi-diagnose-1"])", "Diagnose ongeldig of te groot"},
  };
  for (const auto& c : cases) {
    const auto document = snapshot_document(read(c.text));
    if (c.message == nullptr) {
      EXPECT_TRUE(document.ok()) << c.text;
      continue;
    }
    ASSERT_FALSE(document.ok()) << c.text;
    EXPECT_EQ(document.error().message, c.message) << c.text;
  }
  const Value large = {{"protocol", "divadi-diagnose-1"},
                       {"apps", {{{"app", "mixlane"}}}},
                       {"generated_at", 0},
                       {"log", std::string(diagnosis_limit, 'x')}};
  EXPECT_EQ(snapshot_document(large).error().message, "Diagnose ongeldig of te groot");
}

// What a peer or sibling app sends is rebuilt: only the fixed members stay,
// and the time it was made is kept.
TEST(DiagnosisSnapshot, KeepsOnlyTheFixedForm) {
  const Value incoming = read(R"({"protocol":"divadi-diagnose-1","member":"Onbekend","generated_at":1700000000,
      "band_key":"00112233445566778899aabbccddeeff","apps":[{"app":"mixlane","grant":"g","version":"1.2.3",
      "logs":["token=abcdef"]}],"band":"los"})");
  const Value document = *snapshot_document(incoming);
  EXPECT_EQ(document, read(R"({"protocol":"divadi-diagnose-1","member":"","generated_at":1700000000,
      "apps":[{"app":"mixlane","version":"1.2.3","latest_version":null,"platform":null,"available":false,
      "network":{},"mixer":{},"recorder":{},"mirl":{},"logs":["[weggefilterd]"]}],
      "band":{"role":null,"outdated":[]}})"));

  const Value no_band = read(R"({"protocol":"divadi-diagnose-1","member":"Anna","generated_at":5,
      "apps":[{"app":"recorder"}]})");
  const Value kept = *snapshot_document(no_band);
  EXPECT_EQ(kept["member"], "Anna");
  EXPECT_FALSE(kept.contains("band"));
}

}  // namespace
}  // namespace network::diagnostics
