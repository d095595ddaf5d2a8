// A message text as the companion endpoint receives it: read as a JSON value
// and as an annotated record, then its question, with the rule of which app
// answers it. A question that reads is written in its canonical form, which
// reads back to the same question.

#include "core/json/canonical.hpp"
#include "fuzz/fuzz_support.hpp"
#include "network/companion/query.hpp"
#include "network/wire/message_text.hpp"
#include "network/wire/typed.hpp"

namespace {

using core::json::Value;
using network::companion::CompanionQuery;

// The question of a request `{"app", "query"}`, read as a record so that a
// member given twice is refused.
core::json::Read<CompanionQuery> read_question(const Value& value, const core::json::Annotations* notes) {
  const core::json::ReadError refused{};
  if (!value.is_object() || (notes != nullptr && notes->duplicate_in(value) != nullptr))
    return core::unexpected(refused);
  const auto member = value.find("query");
  if (member == value.end()) return core::unexpected(refused);
  auto query = network::companion::parse_query(*member);
  if (!query) return core::unexpected(refused);
  return std::move(*query);
}

std::optional<CompanionQuery> query_from_text(std::string_view text) {
  const auto value = core::json::read(text, text.size());
  if (!value) return std::nullopt;
  return network::companion::parse_query(*value);
}

std::string canonical_query(const CompanionQuery& query) {
  return core::json::canonical_text(network::companion::query_to_value(query));
}

void check_question(const CompanionQuery& query) {
  for (const auto app : network::companion::all_apps) (void)network::companion::query_allowed(app, query);
  (void)fuzz::round_trip(query, query_from_text, canonical_query);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::text_of(data, size);
  const auto value = network::wire::read_value(text);
  const auto record = network::wire::parse_record(text, read_question);
  if (record) check_question(*record);
  if (value && value->is_object())
    if (const auto member = value->find("query"); member != value->end())
      if (const auto query = network::companion::parse_query(*member)) check_question(*query);
  return 0;
}
