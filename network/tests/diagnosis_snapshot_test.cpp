#include "network/diagnostics/snapshot.hpp"

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "network/wire/limits.hpp"

namespace network::diagnostics {
namespace {

// The outer checks in their order, each with its own message.
TEST(DiagnosisSnapshot, ChecksTheOuterShape) {
  struct Case {
    const char* text;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {R"({"protocol":"divadi-diagnose-1","apps":[1,2,3],"generated_at":0})", nullptr},
      {R"({"protocol":"divadi-diagnose-1","apps":[],"generated_at":0})", "Diagnose-apps ontbreken"},
      {R"({"protocol":"divadi-diagnose-1","apps":[1,2,3,4],"generated_at":0})", "Diagnose-apps ontbreken"},
      {R"({"protocol":"divadi-diagnose-1","apps":{},"generated_at":0})", "Diagnose-apps ontbreken"},
      {R"({"protocol":"divadi-diagnose-1","apps":[1],"generated_at":-1})", "Diagnosetijd ontbreekt"},
      {R"({"protocol":"divadi-diagnose-1","apps":[1],"generated_at":1.5})", "Diagnosetijd ontbreekt"},
      {R"({"protocol":"divadi-diagnose-1","apps":[1]})", "Diagnosetijd ontbreekt"},
      {R"({"protocol":"divadi-diagnose-2","apps":[1],"generated_at":0})", "Diagnose ongeldig of te groot"},
      {R"(["divadi-diagnose-1"])", "Diagnose ongeldig of te groot"},
  };
  for (const auto& c : cases) {
    const auto document = snapshot_document(core::json::read(c.text, network::wire::max_message).value());
    if (c.message == nullptr) {
      EXPECT_TRUE(document.ok()) << c.text;
      continue;
    }
    ASSERT_FALSE(document.ok()) << c.text;
    EXPECT_EQ(document.error().message, c.message) << c.text;
  }
  const core::json::Value large = {
      {"protocol", "divadi-diagnose-1"}, {"apps", {1}}, {"generated_at", 0}, {"log", std::string(diagnosis_limit, 'x')}};
  EXPECT_EQ(snapshot_document(large).error().message, "Diagnose ongeldig of te groot");
}

}  // namespace
}  // namespace network::diagnostics
