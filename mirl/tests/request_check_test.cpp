/*
 * Checks the gate that a web request passes by route name and JSON body: it gives a Dutch refusal,
 * or nothing when the request is accepted. Size is judged first, then the route, then the body
 * against the shape for that route. Most routes want an empty object, the prepare and execute
 * routes want one id or ticket, and mirl/turn takes several different shapes. The tables mostly
 * pair a limit with the first value beyond it.
 */
#include "mirl/web/request_check.hpp"

#include <gtest/gtest.h>

#include "core/json/reader.hpp"

namespace {

using core::json::Value;

// The reader's limit of 4 MiB lies well above the 300,000 bytes under test, so the check itself
// gets to judge the size.
Value json(const std::string& text) { return core::json::read(text, 1 << 22).value(); }

struct Case {
  std::string route;
  Value body;
  std::string message;  // empty: accepted
};

// An absent refusal becomes the empty text, which matches the empty message of an accepted case.
void expect_all(const std::vector<Case>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(mirl::web::check_web_request(c.route, c.body).value_or(""), c.message) << c.route << " " << c.body;
}

const std::string no_data = "Deze Mirl-aanvraag verwacht geen gegevens.";
const std::string bad_turn = "Ongeldige Mirl-beurt.";
const std::string bad_message = "Je bericht is leeg of te lang.";
const std::string bad_context = "Ongeldige Mirl-context.";
const std::string bad_results = "Ongeldige Mirl-actieresultaten.";

Value tool_result(const std::string& id, const std::string& content = "ok") {
  return Value{{"tool_use_id", id}, {"content", content}};
}

// Builds a body with n results whose ids differ, t0, t1 and so on, so that the number of results
// is the one thing that varies.
Value results(std::size_t n) {
  Value list = Value::array();
  for (std::size_t i = 0; i < n; ++i) list.push_back(tool_result("t" + std::to_string(i)));
  return Value{{"tool_results", list}};
}

TEST(MirlRequestCheck, SizeComesFirstOnTheCompactText) {
  // {"message":"…"} is 14 bytes around the text.
  const Value exact{{"message", std::string(300'000 - 14, 'x')}};
  // Exactly 300,000 bytes passes the size check, so the refusal comes from the body not being
  // empty.
  EXPECT_EQ(mirl::web::check_web_request("mirl/open", exact).value_or(""), no_data);
  // One byte more, on a route that does not exist: the size message shows that size is judged
  // before the route.
  const Value over{{"message", std::string(300'000 - 13, 'x')}};
  EXPECT_EQ(mirl::web::check_web_request("mirl/nope", over).value_or(""), "Te veel gegevens in één keer.");
  // The source text is over 300,000 bytes, but written compactly it is {"a":1}, 7 bytes; spaces in
  // the source do not count.
  const std::string spaced = "{ \"a\" :    " + std::string(299'990, ' ') + "1 }";
  EXPECT_EQ(mirl::web::check_web_request("mirl/open", json(spaced)).value_or(""), no_data);
}

TEST(MirlRequestCheck, RoutesAndTheirEmptyBodies) {
  // Null and an empty array do not pass for an empty object. The evening route has its own refusal
  // text, and route names must match exactly, capitals and trailing slash included.
  expect_all({
      {"mirl/open", Value::object(), ""},
      {"mirl/status", Value::object(), ""},
      {"mirl/open", nullptr, no_data},
      {"mirl/view", Value::array(), no_data},
      {"mirl/forget", Value{{"a", 1}}, no_data},
      {"mirl/evening", Value::object(), ""},
      {"mirl/evening", Value::array(), "Geen extra gegevens toegestaan"},
      {"mirl/Open", Value::object(), "Deze Mirl-webfunctie is niet toegestaan."},
      {"mirl/open/", Value::object(), "Deze Mirl-webfunctie is niet toegestaan."},
  });
}

TEST(MirlRequestCheck, ProposalsAndTickets) {
  // Ids take 1 to 128 letters, digits, underscores or hyphens; a dot or an accented letter is
  // refused. A ticket is a UUID with hyphens and without braces, in upper or lower case.
  expect_all({
      {"mirl/help-prepare", Value{{"tool_use_id", std::string(128, 'a')}}, ""},
      {"mirl/agenda-prepare", Value{{"tool_use_id", "tu_01-AB"}}, ""},
      {"mirl/help-prepare", Value{{"tool_use_id", std::string(129, 'a')}}, "Ongeldig agendavoorstel"},
      {"mirl/help-prepare", Value{{"tool_use_id", "a.b"}}, "Ongeldig agendavoorstel"},
      {"mirl/help-prepare", Value{{"tool_use_id", "é"}}, "Ongeldig agendavoorstel"},
      {"mirl/help-prepare", Value{{"tool_use_id", ""}}, "Ongeldig agendavoorstel"},
      {"mirl/help-prepare", Value{{"tool_use_id", "a"}, {"x", 1}}, "Ongeldig agendavoorstel"},
      {"mirl/help-execute", Value{{"ticket", "0F8FAD5B-D9CB-469F-A165-70867728950E"}}, ""},
      {"mirl/agenda-execute", Value{{"ticket", "{0f8fad5b-d9cb-469f-a165-70867728950e}"}}, "Ongeldig agendaticket"},
      {"mirl/agenda-execute", Value{{"ticket", "0f8fad5bd9cb469fa16570867728950e"}}, "Ongeldig agendaticket"},
      {"mirl/agenda-execute", Value{{"ticket", "0f8fad5b-d9cb-469f-a165-70867728950"}}, "Ongeldig agendaticket"},
  });
}

TEST(MirlRequestCheck, TurnBodies) {
  std::string multibyte;
  // Makes 8,000 characters in 12,000 bytes, as half of them take two bytes in UTF-8. The limit
  // counts characters, so this passes and one more "a" does not.
  for (int i = 0; i < 8'000; ++i) multibyte += i % 2 ? "é" : "a";
  // Stop and retry must be true and stand alone. A message may be joined by a context but not by
  // tool results, and a blank one is refused. The context may be empty, accepts version and screen
  // as texts, and limits version to 60 characters.
  expect_all({
      {"mirl/turn", Value::object(), bad_turn},
      {"mirl/turn", Value{{"stop", true}}, ""},
      {"mirl/turn", Value{{"retry", true}}, ""},
      {"mirl/turn", Value{{"stop", false}}, bad_turn},
      {"mirl/turn", Value{{"stop", true}, {"retry", true}}, bad_turn},
      {"mirl/turn", Value::array(), bad_turn},
      {"mirl/turn", Value{{"message", " \n\t "}}, bad_message},
      {"mirl/turn", Value{{"message", multibyte}}, ""},
      {"mirl/turn", Value{{"message", multibyte + "a"}}, bad_message},
      {"mirl/turn", Value{{"message", 5}}, bad_message},
      {"mirl/turn", Value{{"message", "hoi"}, {"extra", 1}}, bad_message},
      {"mirl/turn", Value{{"message", "hoi"}, {"tool_results", Value::array()}}, bad_message},
      {"mirl/turn", Value{{"message", "hoi"}, {"context", Value::object()}}, ""},
      {"mirl/turn", Value{{"message", "hoi"}, {"context", {{"version", std::string(60, 'v')}, {"screen", "s"}}}}, ""},
      {"mirl/turn", Value{{"message", "hoi"}, {"context", {{"version", std::string(61, 'v')}}}}, bad_context},
      {"mirl/turn", Value{{"message", "hoi"}, {"context", {{"version", 1}}}}, bad_context},
      {"mirl/turn", Value{{"message", "hoi"}, {"context", {{"screen", "a\tb"}}}}, bad_context},
      {"mirl/turn", Value{{"message", "hoi"}, {"context", {{"app", "x"}}}}, bad_context},
      {"mirl/turn", Value{{"message", "hoi"}, {"context", "x"}}, bad_context},
  });
}

TEST(MirlRequestCheck, ToolResultBodies) {
  auto with = [](Value item) { return Value{{"tool_results", Value::array({std::move(item)})}}; };
  // An empty list is valid and 20 results is the maximum. Ids have 1 to 200 characters, and
  // content may be empty or run to 32,000. The newlines show that this limit applies to the text
  // itself: in JSON each one is escaped to two bytes, 64,000 in total. Continue and is_error are
  // optional but must be booleans.
  expect_all({
      {"mirl/turn", Value{{"tool_results", Value::array()}, {"continue", false}}, ""},
      {"mirl/turn", results(20), ""},
      {"mirl/turn", results(21), bad_results},
      {"mirl/turn", Value{{"tool_results", Value::array()}, {"continue", "ja"}}, bad_results},
      {"mirl/turn", Value{{"tool_results", Value::array()}, {"more", true}}, bad_results},
      {"mirl/turn", with(Value{{"tool_use_id", "t"}}), bad_results},
      {"mirl/turn", with(tool_result("")), bad_results},
      {"mirl/turn", with(tool_result(std::string(201, 'i'))), bad_results},
      {"mirl/turn", with(tool_result(std::string(200, 'i'), std::string(32'000, '\n'))), ""},
      {"mirl/turn", with(tool_result("t", std::string(32'001, 'c'))), bad_results},
      {"mirl/turn", with(Value{{"tool_use_id", "t"}, {"content", ""}, {"is_error", 1}}), bad_results},
      {"mirl/turn", with(Value{{"tool_use_id", "t"}, {"content", ""}, {"is_error", true}}), ""},
      {"mirl/turn", Value{{"tool_results", Value::object()}}, bad_results},
  });
}

}  // namespace
