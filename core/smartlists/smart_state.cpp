/*
 * Sorts a set list's source fields into one of three states, stopping at the first thing that
 * settles it: a kept import error, no definition, unreadable text, an invalid definition, and last
 * a usable one.
 */
#include "core/smartlists/smart_state.hpp"

#include "core/smartlists/messages.hpp"
#include "core/smartlists/spec_check.hpp"

namespace core::smartlists {
namespace {

SmartState broken(std::string message) { return {SmartState::Kind::broken, {}, std::move(message)}; }

}  // namespace

bool is_smart_list(const records::SourceFields& fields) {
  return fields.contains(spec_field) || fields.contains(import_error_field);
}

SmartState smart_state_of_setlist(const records::SourceFields& fields) {
  if (const auto kept = fields.find(import_error_field); kept != fields.end()) return broken(kept->second);
  const auto text = fields.find(spec_field);
  if (text == fields.end()) return {};
  auto spec = spec_from_text(text->second);
  if (!spec) return broken(std::string(messages::smart_filters_damaged));
  // Only a definition that passes this check gets the kind smart, so code that sees that kind need
  // not check again.
  if (auto checked = validate_spec(*spec); !checked) return broken(checked.error().message);
  return {SmartState::Kind::smart, std::move(spec).value(), {}};
}

}  // namespace core::smartlists
