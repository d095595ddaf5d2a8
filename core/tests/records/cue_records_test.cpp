/*
 * Tests the text forms of cue bindings and rehearsals, and the rules a binding must meet. Text
 * goes through read_text, which gives a value and its annotations; the record readers take both,
 * so that a member given twice can be refused. The exact and round-trip tests first write records
 * with the append functions and then read that text back. The binding check works on records built
 * in code and needs no text. Table cases run in one loop and name themselves by `what` when they
 * fail.
 */
#include "core/records/cue_records.hpp"

#include <gtest/gtest.h>

#include "core/records/cue_binding_check.hpp"
#include "core/tests/read_text.hpp"

namespace core {
namespace {

// Three UUIDs that differ in the last digit only, used both as holders and as transfer ids. The
// case with an upper-case holder needs root to stay in lower case.
const std::string root = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddee00";
const std::string second = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddee01";
const std::string third = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddee02";

// Fails the running test when a fixture is not readable JSON, but still returns a document. EXPECT
// is used because ASSERT returns without a value and so does not compile in a function that
// returns one.
json::Document read_text(const std::string& text) {
  auto doc = json::read_document(text, core::testing::fixture_json_bytes);
  EXPECT_TRUE(doc.ok()) << text;
  return doc.ok() ? std::move(doc).value() : json::Document{json::Value(), json::Annotations()};
}

// Takes the transfer's id first, then the old and the new holder. All three are texts, so swapped
// arguments would compile and only show as a failed check.
records::Transfer hand_over(std::string id, std::string from, std::string to) {
  return {std::move(id), std::move(from), std::move(to)};
}

// A binding written and read again is the same; conflict is written only when set.
TEST(CueBindingText, RoundTrip) {
  for (bool conflict : {false, true}) {
    // The group is in upper case on purpose: the comparison below also fails if writing or reading
    // changes its spelling.
    const records::CueBinding binding{"00112233445566778899AABBCCDDEEFF",
                                      {root, {hand_over(third, root, second)}, conflict}};
    std::string text;
    records::append_cue_binding_text(text, binding);
    // Searching the whole text is enough, since no id or group in this binding contains the word.
    EXPECT_EQ(text.find("conflict") != std::string::npos, conflict) << text;
    const auto doc = read_text(text);
    const auto back = records::read_cue_binding(doc.value, &doc.notes);
    ASSERT_TRUE(back.ok()) << back.error().describe();
    // A successful read holds an optional binding, so this comparison also fails when the reader
    // gives no binding at all.
    EXPECT_EQ(*back, binding);
  }
  // A default JSON value reads without error as no binding, and the annotations may be null here.
  EXPECT_FALSE(records::read_cue_binding(json::Value(), nullptr)->has_value());
}

// The exact text of a proof run: declared order, no spaces, bytes as numbers.
TEST(RehearsalsText, ExactText) {
  // One run with one step: 20 is at_ms and the three numbers in the innermost braces are the
  // bytes.
  const std::vector<records::Rehearsal> runs{{"req", "song", "Titel", {{"p", "Preset", "dev", 20, {144, 60, 100}}}}};
  std::string text;
  records::append_rehearsals_text(text, runs);
  EXPECT_EQ(text, R"([{"request_id":"req","song_id":"song","title":"Titel","steps":[{"preset_id":"p",)"
                  R"("preset_name":"Preset","device":"dev","at_ms":20,"bytes":[144,60,100]}]}])");
  const auto doc = read_text(text);
  const auto back = records::read_rehearsals(doc.value, &doc.notes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, runs);
}

// Texts the readers refuse: extra and repeated members, wrong types, numbers out of range.
TEST(CueRecordsReading, Refusals) {
  const std::string good_transfer = R"({"id":"a","from":"b","to":"c"})";
  // Each text departs from a readable one in one way. The two number cases lie one past their
  // type: 4294967296 is 2^32, one more than 32 unsigned bits hold, and 256 is one more than a byte
  // holds.
  const struct {
    const char* what;
    std::string text;
    bool binding;  // read as a binding, else as rehearsals
  } cases[] = {
      {"extra transfer member",
       R"({"group":"g","ownership":{"root":"r","transfers":[{"id":"a","from":"b","to":"c","x":1}]}})", true},
      {"repeated group", R"({"group":"g","group":"g","ownership":{"root":"r","transfers":[]}})", true},
      {"missing transfers", R"({"group":"g","ownership":{"root":"r"}})", true},
      {"conflict as number", R"({"group":"g","ownership":{"root":"r","transfers":[],"conflict":1}})", true},
      {"binding as text", R"("g")", true},
      {"at_ms too large",
       R"([{"request_id":"r","song_id":"s","title":"t","steps":[{"preset_id":"p","preset_name":"n","device":"d","at_ms":4294967296,"bytes":[]}]}])",
       false},
      {"byte too large",
       R"([{"request_id":"r","song_id":"s","title":"t","steps":[{"preset_id":"p","preset_name":"n","device":"d","at_ms":0,"bytes":[256]}]}])",
       false},
      {"extra run member", R"([{"request_id":"r","song_id":"s","title":"t","steps":[],"x":0}])", false},
      {"rehearsals null", "null", false},
  };
  for (const auto& c : cases) {
    const auto doc = read_text(c.text);
    // The two readers return different types, so ok() is taken inside each branch to give the
    // conditional one type.
    const bool ok = c.binding ? records::read_cue_binding(doc.value, &doc.notes).ok()
                              : records::read_rehearsals(doc.value, &doc.notes).ok();
    EXPECT_FALSE(ok) << c.what;
  }
  // The array form: group, then root and transfers, then id, from and to of a transfer. It stops
  // before conflict and still reads. Ids such as "r" pass here because UUID form is left to
  // validate_cue_binding.
  const auto positional = read_text(R"(["g",["r",[["a","b","c"]]]])");
  EXPECT_TRUE(records::read_cue_binding(positional.value, &positional.notes).ok());
  // The counterpart of the refused bindings: the same members without the fault do read, so the
  // refusals above are not caused by the shape of the fixtures.
  const auto plain =
      read_text("{\"group\":\"g\",\"ownership\":{\"root\":\"r\",\"transfers\":[" + good_transfer + "]}}");
  EXPECT_TRUE(records::read_cue_binding(plain.value, &plain.notes).ok());
}

// The binding check: group form, transfer limit and the chain of holders.
TEST(CueBindingCheck, Table) {
  const std::string group(32, 'a');
  const auto binding = [&](std::string g, records::Ownership o) {
    return records::CueBinding{std::move(g), std::move(o)};
  };
  // Builds an unbroken chain of 128 transfers, the most that passes. Each transfer starts from the
  // holder the previous one ended with.
  std::vector<records::Transfer> full;
  std::string holder = root;
  for (int i = 0; i < 128; ++i) {
    char buf[40];
    // The prefix has 24 characters and the number is padded to 12, giving the 36 of a UUID and
    // fitting buf with its final NUL. Decimal digits are hex digits too, so i = 5 ends in
    // 000000000005 and every id differs.
    std::snprintf(buf, sizeof buf, "0b8e6f1c-3a1d-4e2b-9f00-%012d", i);
    // Even steps go to second and odd ones back to root, so from and to always differ. Step 127 is
    // odd and leaves root as the holder.
    const std::string next = i % 2 == 0 ? second : root;
    full.push_back(hand_over(buf, holder, next));
    holder = next;
  }
  auto too_many = full;
  // The 129th transfer is valid in itself: a new id, from the present holder root to second. Only
  // the count can make this binding fail.
  too_many.push_back(hand_over("0b8e6f1c-3a1d-4e2b-9f00-aaaaaaaaaaaa", holder, holder == root ? second : root));
  // The message shows which stage refused: the group, the root or number of transfers, or a single
  // transfer. A case must therefore be right in all other parts. The repeated id, for instance,
  // sits in a sound chain from root to second and back.
  const struct {
    const char* what;
    records::CueBinding binding;
    const char* message;  // nullptr: passes
  } cases[] = {
      {"upper-case group", binding(std::string(32, 'F'), {root, {}}), nullptr},
      {"31 digits", binding(std::string(31, 'a'), {root, {}}), "MIDI-bandbinding ongeldig"},
      {"33 digits", binding(std::string(33, 'a'), {root, {}}), "MIDI-bandbinding ongeldig"},
      {"non-hex group", binding(std::string(31, 'a') + "g", {root, {}}), "MIDI-bandbinding ongeldig"},
      {"root not a uuid", binding(group, {"root", {}}), "MIDI-eigenaarschap ongeldig of overdrachtshistorie vol"},
      {"128 transfers", binding(group, {root, full}), nullptr},
      {"129 transfers", binding(group, {root, too_many}), "MIDI-eigenaarschap ongeldig of overdrachtshistorie vol"},
      {"chain", binding(group, {root, {hand_over(third, root, second), hand_over(root, second, third)}}), nullptr},
      {"from is not the holder", binding(group, {root, {hand_over(third, second, root)}}), "Ongeldige MIDI-overdracht"},
      {"to equals from", binding(group, {root, {hand_over(third, root, root)}}), "Ongeldige MIDI-overdracht"},
      {"repeated id", binding(group, {root, {hand_over(third, root, second), hand_over(third, second, root)}}),
       "Ongeldige MIDI-overdracht"},
      {"to not a uuid", binding(group, {root, {hand_over(third, root, "x")}}), "Ongeldige MIDI-overdracht"},
      {"upper-case spelling is another holder",
       binding(group, {root, {hand_over(third, "0B8E6F1C-3A1D-4E2B-9F00-AABBCCDDEE00", second)}}),
       "Ongeldige MIDI-overdracht"},
  };
  for (const auto& c : cases) {
    const auto result = records::validate_cue_binding(c.binding);
    if (c.message == nullptr) {
      // The streamed text is evaluated only when the expectation fails, so error() is not called
      // on a result that passed.
      EXPECT_TRUE(result.ok()) << c.what << ": " << result.error().message;
    } else {
      // ASSERT ends the test here, because the next line reads an error that a passing result does
      // not have.
      ASSERT_FALSE(result.ok()) << c.what;
      EXPECT_EQ(result.error().message, c.message) << c.what;
    }
  }
}

}  // namespace
}  // namespace core
