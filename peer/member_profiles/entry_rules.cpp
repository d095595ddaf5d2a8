/*
 * Judges a single entry before it joins a journal, from its short texts and patches to its written
 * size, and measures whole journals by writing them out.
 */
#include "peer/member_profiles/entry_rules.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "peer/member_profiles/content_rules.hpp"

namespace peer::member_profiles {
namespace {

// Sorting references to the ids avoids comparing every pair.
bool patch_ids_distinct(const std::vector<Patch>& patches) {
  // The views point into the patches, which must outlive them.
  std::vector<std::string_view> ids;
  ids.reserve(patches.size());
  for (const auto& patch : patches) ids.emplace_back(patch.id);
  std::sort(ids.begin(), ids.end());
  // Sorting puts equal ids side by side: b, a, b becomes a, b, b.
  return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

}  // namespace

bool entry_valid(const Entry& entry) {
  if (entry.protocol != entry_protocol || !is_short_text(entry.namespace_name) || !is_short_text(entry.member))
    return false;
  if (entry.patches.size() > max_patches || !patch_ids_distinct(entry.patches)) return false;
  if (entry.confirmed && (entry.confirmed->revision > max_exact_integer || !check_preferences(entry.confirmed->data)))
    return false;
  // check_profile returns true on a fault.
  if (check_profile(entry.patches)) return false;
  return within_size(entry_json(entry));
}

std::size_t journal_size(const Entries& entries) { return write_journal(entries).size(); }

}  // namespace peer::member_profiles
