/*
 * Builds smart lists from exported rows in two stages: the fields become a checked definition, and
 * the definition then selects songs from the library and the set lists made so far. A fault in
 * either stage is written into the list and added as a warning, and the list is kept without
 * songs. Only a table that cannot be read or a finished list that breaks the set list rules ends
 * the import.
 */
#include "core/bandhelper/smart_lists.hpp"

#include <optional>

#include "core/bandhelper/messages.hpp"
#include "core/presets/source_number.hpp"
#include "core/smartlists/select_songs.hpp"
#include "core/smartlists/setlist_check.hpp"
#include "core/smartlists/spec_check.hpp"
#include "core/text/derived_id.hpp"

namespace core::bandhelper {
namespace {

// Keys added to the source fields of the row itself: the first holds the definition as JSON, the
// second the reason for a refusal.
constexpr std::string_view spec_field = "divadi.smartlist.v1";
constexpr std::string_view error_field = "divadi.smartlist.import_error";

// The code of a field that may be absent or empty (then `fallback`).
Result<std::uint8_t> field_code(std::string_view text, std::uint8_t fallback) {
  if (text.empty()) return fallback;
  // The upper limit of 255 makes the cast below exact; larger numbers fail instead of wrapping.
  const auto c = presets::plain_number(text, UINT8_MAX);
  if (!c) return fail(messages::smart_list_code_invalid);
  return static_cast<std::uint8_t>(*c);
}

// "3|1|rock" gives field 3, operator 1 and value "rock"; an empty code counts as 0. One refused
// filter refuses the whole definition, not just its own rule.
Result<smartlists::Rule> filter_rule(std::string_view piece) {
  const auto parts = split_exactly<3>(piece, '|');
  if (!parts) return fail(messages::filter_layout_unknown);
  CORE_TRY(const std::uint8_t field, field_code((*parts)[0], 0));
  CORE_TRY(const std::uint8_t operator_, field_code((*parts)[1], 0));
  if (operator_ == 7 || operator_ == 8) return fail(messages::included_in_unconfirmed);
  if (field == 12) return fail(messages::frequency_unconfirmed);
  return smartlists::Rule{field, operator_, std::string((*parts)[2])};
}

// The set list of one row, with its definition and songs or the reason why
// not. The row goes into the set list's source fields and is read there:
// what is added to them comes after every read.
records::Setlist smart_list_of(const std::string& key, Row&& taken, const std::vector<records::Song>& songs,
                               const std::vector<records::Setlist>& made, std::uint64_t now,
                               std::vector<std::string>& warnings) {
  records::Setlist s;
  s.source_fields = std::move(taken);
  const Row& row = s.source_fields;
  s.id = text::derived_id("smartlist", key);
  s.name = std::string(row_field(row, "name"));
  s.source_id = key;
  // Keeps the warning and the stored reason the same. It writes to the map that `row` refers to,
  // so it is called only once the fields have been read.
  const auto refuse = [&](const std::string& message) {
    warnings.push_back(std::string(messages::smart_list_prefix) + key + ": " + message);
    s.source_fields[std::string(error_field)] = message;
  };
  const auto spec = smart_list_spec(row);
  if (!spec) {
    refuse(spec.error().message);
    return s;
  }
  // Stored before the selection, so a list whose selection fails carries both the definition and
  // the reason.
  s.source_fields[std::string(spec_field)] = smartlists::spec_to_json(*spec);
  auto selected = smartlists::select_songs(*spec, songs, made, {}, now);
  if (selected) s.songs = std::move(*selected);
  else refuse(selected.error().message);
  return s;
}

}  // namespace

Result<smartlists::Spec> smart_list_spec(const Row& row) {
  smartlists::Spec spec;
  CORE_TRY(spec.logic, field_code(row_field(row, "logic"), 1));
  CORE_TRY(spec.sort_field, field_code(row_field(row, "sortField"), 1));
  CORE_TRY(const std::uint8_t direction, field_code(row_field(row, "sortDirection"), 1));
  // Empty counts as 1, which is ascending; 2 is descending. Other codes are refused rather than
  // taken as ascending.
  if (direction != 1 && direction != 2) return fail(messages::sort_direction_unknown);
  spec.descending = direction == 2;
  for (const std::string_view piece : Pieces(row_field(row, "filters"), ',')) {
    if (piece.empty()) continue;
    CORE_TRY(smartlists::Rule rule, filter_rule(piece));
    spec.rules.push_back(std::move(rule));
  }
  // Checked as a whole once the rules are in, so callers get only a definition that passed.
  CORE_CHECK(smartlists::validate_spec(spec));
  return spec;
}

Result<void> convert_smart_lists(json::Value& exported, const Context& context, const std::vector<records::Song>& songs,
                                 std::uint64_t now, std::vector<records::Setlist>& setlists,
                                 std::vector<std::string>& warnings) {
  CORE_TRY(RowList rows, take_table(exported, "smart_list"));
  for (auto& [key, row] : rows) {
    if (!row_taken(row, context)) continue;
    // `setlists` is passed while the new list is not yet in it, so a smart list cannot select from
    // itself but can use those appended before it.
    records::Setlist smart_list = smart_list_of(key, std::move(row), songs, setlists, now, warnings);
    // This also covers lists that were refused above, so a stored reason does not exempt a list
    // from the rules.
    CORE_CHECK(smartlists::spec_of_setlist(smart_list));
    setlists.push_back(std::move(smart_list));
  }
  return ok();
}

}  // namespace core::bandhelper
