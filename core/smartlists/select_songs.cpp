/*
 * Evaluates a smart list: checks its definition, picks the songs that pass its rules and returns
 * their ids in sort order. `Selection` prepares the rules once and asks `SongValues` for a field
 * only when a rule needs it; the sort keys are then drawn from that same object.
 */
#include "core/smartlists/select_songs.hpp"

#include <algorithm>

#include "core/smartlists/messages.hpp"
#include "core/smartlists/rule_match.hpp"
#include "core/smartlists/song_order.hpp"
#include "core/smartlists/song_values.hpp"
#include "core/smartlists/spec_check.hpp"

namespace core::smartlists {
namespace {

constexpr std::uint8_t all_rules = 1;

class Selection {
 public:
  Selection(const Spec& spec, SongValues& values) : spec_(spec), values_(values) {
    rules_.reserve(spec.rules.size());
    for (const Rule& rule : spec.rules) rules_.push_back(prepare_rule(rule));
  }

  // Rules are tried in list order and only until the outcome is known.
  [[nodiscard]] bool passes(std::size_t song) {
    // Without this, a list with no rules would pick nothing under "any" logic, since `any_of` over
    // an empty range is false.
    if (rules_.empty()) return true;
    const auto matches = [&](const PreparedRule& rule) { return rule_matches(rule, values_.get(rule.field, song)); };
    if (spec_.logic == all_rules) return std::all_of(rules_.begin(), rules_.end(), matches);
    return std::any_of(rules_.begin(), rules_.end(), matches);
  }

 private:
  // Both are references, so the spec and the values must outlive the selection.
  const Spec& spec_;
  SongValues& values_;
  std::vector<PreparedRule> rules_;
};

std::vector<SortKey> sort_keys(const Spec& spec, const std::vector<records::Song>& songs,
                               const std::vector<std::size_t>& picked, SongValues& values) {
  std::vector<SortKey> keys;
  keys.reserve(picked.size());
  for (const std::size_t song : picked) {
    // The key keeps a pointer to the sort value, so `values` must outlive the sort, and later
    // `get` calls must not move a value already handed out.
    keys.push_back({&values.get(spec.sort_field, song), values.get(field::title, song).text, songs[song].id});
  }
  return keys;
}

}  // namespace

Result<std::vector<std::string>> select_songs(const Spec& spec, const std::vector<records::Song>& songs,
                                              const std::vector<records::Setlist>& setlists,
                                              const std::vector<agenda::Event>& events, std::uint64_t now) {
  CORE_CHECK(validate_spec(spec));
  SongValues values(songs, setlists, events, now, spec.seed);
  Selection selection(spec, values);
  std::vector<std::size_t> picked;
  for (std::size_t song = 0; song < songs.size(); ++song) {
    if (!selection.passes(song)) continue;
    // Tested before adding, so exactly `max_selected_songs` matches are accepted; one more fails
    // the whole call instead of giving a shortened list.
    if (picked.size() == max_selected_songs) return fail(messages::too_many_found);
    picked.push_back(song);
  }
  auto keys = sort_keys(spec, songs, picked, values);
  // Stable, so songs that compare equal keep their order in `songs`, from which `picked` was
  // filled in ascending position.
  std::stable_sort(keys.begin(), keys.end(),
                   [&](const SortKey& a, const SortKey& b) { return compare_songs(a, b, spec.descending) < 0; });
  std::vector<std::string> ids;
  ids.reserve(keys.size());
  for (const SortKey& key : keys) ids.emplace_back(key.id);
  return ids;
}

}  // namespace core::smartlists
