/*
 * Converts a smart-list definition between compact text, JSON value and the Spec struct. Reading
 * goes from text through read_document to spec_from_value, which hands each rule to
 * rule_from_value; the first member that fails ends the whole read. Writing either appends the
 * text piece by piece or builds a JSON value. The member tables tie each index to a name, and the
 * readers ask by index.
 */
#include "core/smartlists/spec.hpp"

#include <array>

#include "core/json/canonical.hpp"
#include "core/json/object_text.hpp"
#include "core/records/source_fields.hpp"

namespace core::smartlists {
namespace {

constexpr std::uint64_t code_most = UINT8_MAX;

namespace spec_member {
// Indexes into `names` below, so both must keep the same order. It is also the order of the values
// when a definition comes as an array.
enum : std::size_t { version, logic, rules, sort_field, descending, seed };
constexpr std::array<std::string_view, 6> names = {"version", "logic", "rules", "sort_field", "descending", "seed"};
constexpr json::RecordShape shape{"Spec", names, json::Unknown::refuse, 0};
}  // namespace spec_member

namespace rule_member {
enum : std::size_t { field, operator_, value };
constexpr std::array<std::string_view, 3> names = {"field", "operator", "value"};
// All three members are required here, where the shape of Spec has 0 in this place.
constexpr json::RecordShape shape{"Rule", names, json::Unknown::refuse, names.size()};
}  // namespace rule_member

json::Read<std::uint8_t> code(const json::RecordReader& r, std::size_t index,
                              std::optional<std::uint64_t> missing = {}) {
  CORE_TRY(const auto n, r.unsigned_number(index, code_most, missing));
  // The limit above keeps this cast from cutting a number: 256 is refused instead of turning into
  // 0.
  return static_cast<std::uint8_t>(n);
}

json::Read<Rule> rule_from_value(const json::Value& item, const json::Annotations* notes) {
  using namespace rule_member;
  CORE_TRY(const auto r, json::RecordReader::open(item, shape, notes));
  Rule rule;
  CORE_TRY(rule.field, code(r, field));
  CORE_TRY(rule.operator_, code(r, operator_));
  CORE_TRY(rule.value, r.text(value));
  return rule;
}

// `"key":`, after a comma unless it opens the object.
void append_key(std::string& out, std::string_view key) {
  // Looking at the last character is enough, since no finished JSON value ends in an opening
  // brace. `out` must not be empty.
  if (out.back() != '{') out.push_back(',');
  json::append_string(out, key);
  out.push_back(':');
}

void append_code(std::string& out, std::string_view key, std::uint8_t code) {
  append_key(out, key);
  json::append_unsigned(out, code);
}

void append_rule(std::string& out, const Rule& rule) {
  out.push_back('{');
  append_code(out, "field", rule.field);
  append_code(out, "operator", rule.operator_);
  append_key(out, "value");
  json::append_string(out, rule.value);
  out.push_back('}');
}

}  // namespace

json::Read<Spec> spec_from_value(const json::Value& value, const json::Annotations* notes) {
  using namespace spec_member;
  CORE_TRY(const auto r, json::RecordReader::open(value, shape, notes));
  Spec spec;
  // The fallbacks here and below equal the default values in Spec, so `{}` reads as a default Spec
  // without rules.
  CORE_TRY(spec.version, code(r, version, 1));
  CORE_TRY(spec.logic, code(r, logic, 1));
  CORE_TRY(spec.rules,
           json::list_member<Rule>(r, rules, [&](const json::Value& item) { return rule_from_value(item, notes); }));
  CORE_TRY(spec.sort_field, code(r, sort_field, 1));
  CORE_TRY(spec.descending, r.flag(descending, false));
  CORE_TRY(spec.seed, r.text(seed, ""));
  return spec;
}

json::Read<Spec> spec_from_text(std::string_view text) {
  CORE_TRY(const auto doc, json::read_document(text, records::max_source_field_value_bytes));
  return spec_from_value(doc.value, &doc.notes);
}

// A default Spec gives
// {"version":1,"logic":1,"rules":[],"sort_field":1,"descending":false,"seed":""}.
std::string spec_to_json(const Spec& spec) {
  std::string out = "{";
  append_code(out, "version", spec.version);
  append_code(out, "logic", spec.logic);
  append_key(out, "rules");
  json::append_array(out, spec.rules, append_rule);
  append_code(out, "sort_field", spec.sort_field);
  append_key(out, "descending");
  out += spec.descending ? "true" : "false";
  append_key(out, "seed");
  json::append_string(out, spec.seed);
  out.push_back('}');
  return out;
}

json::Value spec_to_value(const Spec& spec) {
  // Starts as an array so that a definition without rules shows an empty array and not null.
  json::Value rules = json::Value::array();
  for (const Rule& rule : spec.rules)
    rules.push_back({{"field", rule.field}, {"operator", rule.operator_}, {"value", rule.value}});
  return {{"version", spec.version},       {"logic", spec.logic},           {"rules", std::move(rules)},
          {"sort_field", spec.sort_field}, {"descending", spec.descending}, {"seed", spec.seed}};
}

}  // namespace core::smartlists
