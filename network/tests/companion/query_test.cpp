#include "network/companion/query.hpp"

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "network/wire/limits.hpp"

namespace network::companion {
namespace {

using core::json::Value;

Value json(const char* text) { return core::json::read(text, network::wire::max_message).value(); }

const Value good_diagnosis = json(R"({"protocol":"divadi-diagnose-1","apps":[{"app":"zezododa"}],"generated_at":5})");

// Strings name the questions without payload; one-member objects name any
// question, with the payload's own member required; the canonical form is
// what the writer gives back.
TEST(CompanionQuery, ReadsAndWritesItsForms) {
  struct Case {
    const char* text;
    const char* canonical;  // nullptr: not a question
  };
  const Case cases[] = {
      {R"("diagnostics")", R"("diagnostics")"},
      {R"({"diagnostics":null})", R"("diagnostics")"},
      {R"("recorder_mac_find")", R"("recorder_mac_find")"},
      {R"({"recorder_mac_status":{}})", R"("recorder_mac_status")"},
      {R"({"diagnostic_upload":{"diagnosis":1,"extra":2}})", R"({"diagnostic_upload":{"diagnosis":1}})"},
      {R"({"support":{"input":{"op":"pending"}}})", R"({"support":{"input":{"op":"pending"}}})"},
      {R"("diagnostic_upload")", nullptr},
      {R"({"diagnostic_upload":{}})", nullptr},
      {R"({"support":{"inputs":1}})", nullptr},
      {R"({"diagnostics":null,"support":null})", nullptr},
      {R"("Diagnostics")", nullptr},
      {R"(["diagnostics"])", nullptr},
      {"7", nullptr},
  };
  for (const auto& c : cases) {
    const auto query = parse_query(json(c.text));
    ASSERT_EQ(query.has_value(), c.canonical != nullptr) << c.text;
    if (query) {
      EXPECT_EQ(query_to_value(*query), json(c.canonical)) << c.text;
    }
  }
}

// Which app answers which question, with the payload conditions.
TEST(CompanionQuery, AllowedByAppAndPayload) {
  const auto support = [](const Value& input) { return CompanionQuery{Support{input}}; };
  // Compact text of {"op":"pending","pad":"..."} at exactly `size` bytes.
  const auto padded = [](std::size_t size) {
    const std::size_t frame = std::string(R"({"op":"pending","pad":""})").size();
    return Value{{"op", "pending"}, {"pad", std::string(size - frame, 'x')}};
  };
  struct Case {
    CompanionApp app;
    CompanionQuery query;
    bool allowed;
  };
  const Case cases[] = {
      {CompanionApp::recorder, RecorderMacStatus{}, true},
      {CompanionApp::setlist, RecorderMacStatus{}, false},
      {CompanionApp::mixlane, RecorderMacFind{}, false},
      {CompanionApp::mixlane, Diagnostics{}, true},
      {CompanionApp::setlist, DiagnosticUpload{good_diagnosis}, true},
      {CompanionApp::recorder, DiagnosticUpload{good_diagnosis}, false},
      {CompanionApp::setlist, DiagnosticUpload{json(R"({"protocol":"divadi-diagnose-2","apps":[1],"generated_at":5})")},
       false},
      {CompanionApp::setlist, support(padded(4'096)), true},
      {CompanionApp::setlist, support(padded(4'097)), false},
      {CompanionApp::setlist, support(Value{{"op", "other"}}), false},
      {CompanionApp::setlist, support(Value{{"op", 1}}), false},
      {CompanionApp::setlist, support(Value::array({"answer"})), false},
      {CompanionApp::mixlane, support(Value{{"op", "answer"}}), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(query_allowed(cases[i].app, cases[i].query), cases[i].allowed) << "case " << i;
}

}  // namespace
}  // namespace network::companion
