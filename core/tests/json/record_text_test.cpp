// The text writers of a record table write, byte for byte, the canonical
// text of the value its value writer makes (and, in table order, that
// value's members), for every kind of member and its edges; and the texts
// of the records an import writes by the thousand are those of their values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/bandhelper/import_export.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/json/record_table.hpp"
#include "core/presets/message.hpp"
#include "core/presets/preset.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/tests/import_samples.hpp"

namespace core::json {
namespace {

// The table gets no text writer for this nested record, only `inner_to_value`, so its text has to
// come from the value. With a single member the text is the same in name order and in table order.
struct Inner {
  std::string label;
  bool operator==(const Inner&) const = default;
};

// One member of every kind the table writes.
struct Every {
  std::string text;
  std::optional<std::string> maybe_text;
  bool flag = false;
  std::optional<bool> maybe_flag;
  std::uint8_t small = 0;
  std::uint64_t count = 0;
  std::optional<std::uint16_t> maybe_count;
  std::int64_t signed_number = 0;
  double number = 0;
  std::optional<double> maybe_number;
  std::vector<std::string> texts;
  std::vector<std::uint8_t> bytes;
  std::uint32_t left_out = 0;  // written only when it is not 0
  // Has the same type as `by_text`, but only that one gets its own text writer in the table, so
  // both ways of writing a custom member are compared with the value.
  std::vector<std::uint64_t> by_value;
  std::vector<std::uint64_t> by_text;
  Inner inner;
  std::optional<Inner> maybe_inner;
};

// These tests only write records of this table, so the reader ignores its input; it is there
// because a nested member is declared with one.
Read<Inner> inner_from_value(const Value&, const Annotations*) { return Inner{}; }
Value inner_to_value(const Inner& inner) { return Value{{"label", inner.label}}; }
Read<std::vector<std::uint64_t>> no_positions(const RecordReader&, std::size_t) {
  return std::vector<std::uint64_t>{};
}
// Must write what `value_of` gives for the same list, so {1, 2} becomes [1,2]; the test compares
// the result with the value's text.
void append_positions(std::string& out, const std::vector<std::uint64_t>& positions) {
  append_array(out, positions, [](std::string& o, std::uint64_t n) { append_unsigned(o, n); });
}

// In table order, not name order, so that the two text writers differ.
constexpr auto every_table = record_table<Every>(
    "Every", Unknown::refuse, 0, member("text", &Every::text), member("maybe_text", &Every::maybe_text),
    member("flag", &Every::flag), member("maybe_flag", &Every::maybe_flag), member("small", &Every::small),
    member("count", &Every::count), member("maybe_count", &Every::maybe_count),
    member("signed_number", &Every::signed_number), member("number", &Every::number),
    member("maybe_number", &Every::maybe_number), member("texts", &Every::texts), member("bytes", &Every::bytes),
    member("left_out", &Every::left_out, Missing::keep_default, Written::unless_default),
    custom("by_value", &Every::by_value, no_positions, &value_of<std::vector<std::uint64_t>>),
    custom("by_text", &Every::by_text, no_positions, &value_of<std::vector<std::uint64_t>>)
        .text_by(append_positions),
    nested("inner", &Every::inner, inner_from_value, inner_to_value),
    nested("maybe_inner", &Every::maybe_inner, inner_from_value, inner_to_value));

Every every_set() {
  Every e;
  // Mixes what JSON requires to be escaped (quote, backslash, tab and another control character)
  // with characters that may stand as they are: letters outside ASCII and 0x7f.
  e.text = "Één \"lied\"\\\t\u0001\x7f";
  // Set but empty, which must stay apart from an optional that is not set; `maybe_flag` does the
  // same with false.
  e.maybe_text = "";
  e.flag = true;
  e.maybe_flag = false;
  e.small = 255;
  e.count = std::numeric_limits<std::uint64_t>::max();
  e.maybe_count = 65535;
  e.signed_number = std::numeric_limits<std::int64_t>::min();
  e.number = 1.5;
  e.maybe_number = -0.0;
  e.texts = {"a", "", "\n"};
  e.bytes = {0, 127, 255};
  // Not 0, so the member is written here; in `Every{}` it is 0 and is left out.
  e.left_out = 4'294'967'295;
  e.by_value = {0, 18'446'744'073'709'551'615u};
  e.by_text = {1, 2};
  e.inner = {"ß"};
  e.maybe_inner = Inner{"x"};
  return e;
}

// The value's members in table order: what the table-order writer writes.
std::string members_in_table_order(const Value& value) {
  std::string out = "{";
  for (const std::string_view name : every_table.names) {
    const auto found = value.find(name);
    // `left_out` is absent from the value when it is 0, so its name is passed over before a comma
    // is written for it.
    if (found == value.end()) continue;
    // The text starts as "{", one character, so anything longer means that a member already stands
    // before this one.
    if (out.size() > 1) out += ',';
    append_string(out, name);
    out += ':';
    append_canonical(out, *found);
  }
  return out + "}";
}

TEST(RecordText, BothWritersWriteTheValuesText) {
  std::vector<std::pair<std::string, Every>> cases = {{"none set", Every{}}, {"every member set", every_set()}};
  const struct {
    const char* name;
    double number;
  } numbers[] = {{"zero", 0.0},
                 {"negative zero", -0.0},
                 {"one", 1.0},
                 {"1e16", 1e16},
                 {"1e15", 1e15},
                 {"small", 1e-7},
                 {"largest", std::numeric_limits<double>::max()},
                 {"smallest", std::numeric_limits<double>::denorm_min()},
                 {"not a number", std::nan("")},
                 {"infinite", -std::numeric_limits<double>::infinity()}};
  for (const auto& n : numbers) {
    // Starts again from the full record, then puts the same number in the plain and the optional
    // member, so both are tried with each edge.
    Every e = every_set();
    e.number = n.number;
    e.maybe_number = n.number;
    cases.emplace_back(n.name, e);
  }
  Every signed_edges;
  signed_edges.signed_number = std::numeric_limits<std::int64_t>::max();
  signed_edges.count = 1;
  cases.emplace_back("largest signed", signed_edges);

  for (const auto& [name, record] : cases) {
    const Value value = record_to_value(every_table, record);
    // The bracket stands for text already in the string: the writers must append after it, and the
    // first member must get no comma although the string is not empty.
    std::string canonical = "[";
    append_canonical_record_text<every_table>(canonical, record);
    EXPECT_EQ(canonical, "[" + canonical_text(value)) << name;
    std::string ordered = "[";
    append_record_text(every_table, ordered, record);
    EXPECT_EQ(ordered, "[" + members_in_table_order(value)) << name;
  }
}

// The kinds of number stay apart: a count, a signed integer and a float of
// the same size are three texts.
TEST(RecordText, NumberKindsKeepTheirForms) {
  Every e;
  e.count = 1;
  e.signed_number = 1;
  e.number = 1;
  // At its default of 0 this member would not be written, and the search for it below would fail.
  e.left_out = 1;
  std::string text;
  append_canonical_record_text<every_table>(text, e);
  // The comma is part of the search so that 1.0 or 10 cannot pass for 1, and the quote before the
  // name keeps `maybe_count` from matching. This works because in name order another member
  // follows each one searched for here.
  EXPECT_NE(text.find(R"("count":1,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("signed_number":1,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("number":1.0,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("left_out":1,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("maybe_number":null,)"), std::string::npos) << text;
}

// A key's text, with and without the comma before it.
TEST(RecordText, KeyText) {
  constexpr Key key("bank_lsb");
  EXPECT_EQ(key.text(true), R"("bank_lsb":)");
  EXPECT_EQ(key.text(false), R"(,"bank_lsb":)");
  std::string out;
  ObjectText object(out);
  // Only the first member goes without a comma. A key can be a stored `Key`, one made on the spot,
  // or a plain name, as the three calls show.
  object.number(key, 3);
  object.text(Key("kind"), "raw");
  object.flag("on", true);
  object.close();
  EXPECT_EQ(out, R"({"bank_lsb":3,"kind":"raw","on":true})");
}

// Every preset, song and set list of the import the benches measure, set
// lists with every member, and each kind of MIDI message, written as text
// are the canonical texts of their values.
TEST(RecordText, ImportSampleTextsAreTheirValuesTexts) {
  auto read = read_document(testing::bandhelper_sample_request(), 32 * 1024 * 1024);
  ASSERT_TRUE(read.ok());
  // The import takes over the value but gets the notes by pointer, so `read` has to stay alive
  // during the call.
  const auto outcome = bandhelper::import_request(std::move(read->value), &read->notes, 1'714'000'000);
  ASSERT_TRUE(outcome.ok()) << outcome.error().message;
  const auto& bundle = outcome->bundle;
  // Without these counts, an import that lost its records would leave the loops below nothing to
  // compare, and they would pass.
  ASSERT_EQ(bundle.presets.size(), testing::sample_presets);
  ASSERT_EQ(bundle.songs.size(), testing::sample_songs);
  std::string text;
  for (const auto& preset : bundle.presets) {
    text.clear();
    presets::append_preset_text(text, preset);
    ASSERT_EQ(text, canonical_text(presets::preset_to_value(preset))) << preset.id;
  }
  for (const auto& song : bundle.songs) {
    text.clear();
    records::append_song_text(text, song);
    ASSERT_EQ(text, canonical_text(records::song_to_value(song))) << song.id;
  }
  for (const auto& set : bundle.sets) {
    text.clear();
    records::append_setlist_text(text, set);
    ASSERT_EQ(text, canonical_text(records::setlist_to_value(set))) << set.id;
  }
  records::Setlist full{"set-1", "Zomer \"24\"", {"a", "b", "a"}, {}, {}, "src", {{"z", "1"}, {"a", "\n"}}};
  // The first break has its members filled; the second holds the edges: zeros, an empty string,
  // false, an optional that is not set and an empty last member.
  full.breaks = {{2, "pause", "Pauze", 900, true, "p1", {{"k", "v"}}}, {0, "set", "", 0, false, std::nullopt, {}}};
  full.timing = {5, 0, 65535, {1, 18'446'744'073'709'551'615u}, {}};
  for (const auto& set : {records::Setlist{}, full}) {
    text.clear();
    records::append_setlist_text(text, set);
    EXPECT_EQ(text, canonical_text(records::setlist_to_value(set)));
  }
  using presets::Message;
  // Program comes with both optionals set and with neither, Bank with its optional left out, and
  // Raw with bytes and with none, so absent and empty members are compared too.
  const Message messages[] = {{Message::Program{16, 0, 127, 5}},
                              {Message::Program{1, std::nullopt, std::nullopt, 0}},
                              {Message::Bank{2, std::nullopt, 3}},
                              {Message::Control{1, 7, 100}},
                              {Message::Raw{{0xf0, 0x7e, 0xf7}}},
                              {Message::Raw{}}};
  for (const auto& message : messages) {
    text.clear();
    presets::append_message_text(text, message);
    EXPECT_EQ(text, canonical_text(presets::message_to_value(message)));
  }
}

}  // namespace
}  // namespace core::json
