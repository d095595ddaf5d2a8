#include "core/browser/calls.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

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

// Fresh platform inputs for every call: a change made twice makes the same
// ids and times, so answers compare byte for byte.
std::string answer_of(std::string_view operation, const std::string& input) {
  testing::FakeInputs platform;
  auto answer = call(operation, input, platform);
  EXPECT_EQ(answer.status, Status::ok) << operation << ": " << answer.output;
  return answer.output;
}

std::string snapshot_part(const std::string& output) { return output.substr(0, output.find('\0')); }

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const auto part : parts) text.append(part).push_back('\0');
  text.pop_back();
  return text;
}

std::string song_edit(const char* id, const char* title) {
  return std::string(R"({"heads":[],"song":{"id":")") + id + R"(","title":")" + title + R"("}})";
}

std::string song_select(const char* id) { return std::string(R"({"id":")") + id + "\"}"; }

constexpr const char* alpha_id = "11111111-1111-4111-8111-111111111111";
constexpr const char* beta_id = "22222222-2222-4222-8222-222222222222";
constexpr const char* gamma_id = "33333333-3333-4333-8333-333333333333";

// The device's clock stands at the start of 1970.
const std::string agenda_body =
    R"({"fetched_at":"1970-01-01T00:00:00Z","ics":"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\n)"
    R"(DTSTART;TZID=Europe/Amsterdam:20240501T200000\r\nSUMMARY:Optreden\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"})";

// The calls that answer the digest in place of their answer leave the
// snapshot their answering counterparts leave, with that snapshot's digest
// as reading it afresh gives it, and two empty parts for no change.
TEST(BrowserCall, ChangesWithoutAnswerAnswerTheDigest) {
  const auto empty = answer_of("library/new", "");
  const auto other = answer_of("library/new", "");
  const auto alpha = snapshot_part(answer_of("library/request", joined({empty, "song/edit", song_edit(alpha_id, "Alpha")})));
  const auto both = snapshot_part(answer_of("library/request", joined({alpha, "song/edit", song_edit(beta_id, "Beta")})));
  const auto package = answer_of("library/raw_store", both);
  const struct {
    const char* what;
    const char* answering;
    const char* digested;
    const std::string& before;
    std::string rest;  // the input's parts after the snapshot
    bool changes;
  } cases[] = {
      {"edit", "library/request", "library/request_digest", empty, joined({"song/edit", song_edit(alpha_id, "Alpha")}), true},
      {"agenda", "library/request", "library/request_digest", both, joined({"agenda/cache_ics", agenda_body}), true},
      {"state", "library/request", "library/request_digest", both, joined({"state", "{}"}), false},
      {"import", "library/import_checked", "library/import_checked_digest", alpha, package, true},
      {"import of what is held", "library/import_checked", "library/import_checked_digest", both, package, false},
  };
  for (const auto& c : cases) {
    const auto input = c.before + '\0' + c.rest;
    const auto snapshot = snapshot_part(answer_of(c.answering, input));
    ASSERT_EQ(snapshot != c.before, c.changes) << c.what;
    const auto digested = answer_of(c.digested, input);
    if (!c.changes) {
      EXPECT_EQ(digested, std::string(1, '\0')) << c.what;
      continue;
    }
    (void)answer_of("library/digest", other);
    EXPECT_EQ(digested, snapshot + '\0' + answer_of("library/digest", snapshot)) << c.what;
  }
}

// After a change the core keeps the library it answered: calls on that
// snapshot answer byte for byte as on the snapshot read afresh, once the
// core has read another one.
TEST(BrowserCall, LibraryKeptAfterAChangeAnswersAsReadAfresh) {
  const auto empty = answer_of("library/new", "");
  const auto other = answer_of("library/new", "");
  const auto alpha = snapshot_part(answer_of("library/request", joined({empty, "song/edit", song_edit(alpha_id, "Alpha")})));
  const auto package = answer_of("library/raw_store", alpha);
  const std::string position = std::string(R"({"current":")") + alpha_id + R"(","index":0,"set":null})";
  const struct {
    const char* what;
    const char* operation;
    std::string input;
  } changes[] = {
      {"edit", "library/request", joined({alpha, "song/edit", song_edit(beta_id, "Beta")})},
      {"selection", "library/request_lean", joined({alpha, "song/select", song_select(alpha_id)})},
      {"agenda", "library/request_digest", joined({alpha, "agenda/cache_ics", agenda_body})},
      {"checked import", "library/import_checked_digest", joined({empty, package})},
      {"import", "library/import_store", joined({empty, package})},
  };
  for (const auto& change : changes) {
    const auto after = snapshot_part(answer_of(change.operation, change.input));
    ASSERT_FALSE(after.empty()) << change.what;
    const std::pair<const char*, std::string> next[] = {
        {"library/request", joined({after, "state", "{}"})},
        {"library/request", joined({after, "song/edit", song_edit(gamma_id, "Gàmma")})},
        {"library/request_lean", joined({after, "song/select", song_select(alpha_id)})},
        {"library/follow", joined({after, position})},
        {"library/raw_store", after},
        {"library/digest", after},
    };
    for (const auto& [operation, input] : next) {
      (void)answer_of(change.operation, change.input);
      const auto kept = answer_of(operation, input);
      (void)answer_of("library/digest", other);
      EXPECT_EQ(kept, answer_of(operation, input)) << change.what << " then " << operation;
    }
  }
}

}  // namespace
}  // namespace core::browser
