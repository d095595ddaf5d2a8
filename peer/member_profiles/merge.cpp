/*
 * Joins entries into a keyed map and finds out whether that changed anything. admit_entry looks up
 * the key and either inserts the entry or hands it to merge_entries, which works on a copy in a
 * fixed order: confirmed profile, patches by id, removal of patches that profile already shows,
 * sorting, validation. The equality functions then give the changed flag. check_journal_limits
 * stands apart: callers run it on the working map before installing that.
 */
#include "peer/member_profiles/merge.hpp"

#include <algorithm>

#include "core/json/equal.hpp"
#include "peer/member_profiles/entry_rules.hpp"
#include "peer/base/messages.hpp"

namespace peer::member_profiles {
namespace {

using core::json::same_value;
using core::json::Value;

using core::fail;

bool confirmed_equal(const std::optional<Confirmed>& a, const std::optional<Confirmed>& b) {
  // Two absent profiles are equal; one absent and one present are not.
  if (!a || !b) return !a && !b;
  return a->revision == b->revision && same_value(a->data, b->data);
}

core::Result<void> merge_confirmed(std::optional<Confirmed>& local, std::optional<Confirmed> received) {
  if (!received) return core::ok();
  // An older confirmation is skipped without comparing its data: received 5 against local 7 leaves
  // 7, while 5 against 5 demands equal data.
  if (local && received->revision < local->revision) return core::ok();
  if (local && received->revision == local->revision) {
    if (!same_value(local->data, received->data)) return fail(messages::merge_same_revision);
    return core::ok();
  }
  local = std::move(received);
  return core::ok();
}

core::Result<void> merge_patches(std::vector<Patch>& local, std::vector<Patch> received) {
  for (auto& patch : received) {
    // The search also covers patches appended earlier in this loop, so an id repeated within
    // `received` is dropped when equal and refused when different.
    const auto known = std::find_if(local.begin(), local.end(), [&](const Patch& p) { return p.id == patch.id; });
    if (known == local.end()) {
      local.push_back(std::move(patch));
    } else if (!patches_equal(*known, patch)) {
      return fail(messages::merge_patch_conflict);
    }
  }
  return core::ok();
}

// The value a patch addresses in a profile document: `section`, then each
// text of `path`, descending through objects only; nullptr when absent.
const Value* patch_target(const Value& data, const Patch& patch) {
  if (!data.is_object()) return nullptr;
  auto it = data.find(patch.section);
  if (it == data.end()) return nullptr;
  const Value* at = &*it;
  for (const auto& name : patch.path) {
    // An array or plain value midway counts as absent, so reflected can take a removal below it as
    // already done.
    if (!at->is_object()) return nullptr;
    it = at->find(name);
    if (it == at->end()) return nullptr;
    at = &*it;
  }
  return at;
}

// A patch made before the confirmed revision whose effect that profile
// already shows; patches at or after it always stay.
bool reflected(const Confirmed& confirmed, const Patch& patch) {
  // With confirmed revision 5, a patch of base 4 or without a base goes on to the comparison; one
  // of base 5 stays whatever the profile shows.
  if (patch.base_revision && *patch.base_revision >= confirmed.revision) return false;
  const Value* target = patch_target(confirmed.data, patch);
  return patch.remove ? target == nullptr : target != nullptr && same_value(*target, patch.value);
}

}  // namespace

bool patches_equal(const Patch& a, const Patch& b) {
  return a.at == b.at && a.remove == b.remove && a.id == b.id && a.base_revision == b.base_revision &&
         a.section == b.section && a.path == b.path && same_value(a.value, b.value);
}

bool entries_equal(const Entry& a, const Entry& b) {
  return a.protocol == b.protocol && a.namespace_name == b.namespace_name && a.member == b.member &&
         confirmed_equal(a.confirmed, b.confirmed) &&
         std::equal(a.patches.begin(), a.patches.end(), b.patches.begin(), b.patches.end(), patches_equal);
}

bool entry_maps_equal(const Entries& a, const Entries& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.first == y.first && entries_equal(x.second, y.second);
  });
}

core::Result<bool> merge_entries(Entry& local, Entry received) {
  if (local.namespace_name != received.namespace_name || local.member != received.member)
    return fail(messages::merge_identity);
  Entry merged = local;
  CORE_CHECK(merge_confirmed(merged.confirmed, std::move(received.confirmed)));
  CORE_CHECK(merge_patches(merged.patches, std::move(received.patches)));
  // Has to follow both merges: a newer confirmed profile can make patches held here redundant, and
  // an old patch sent again by a peer drops out again instead of counting as a change.
  if (merged.confirmed) std::erase_if(merged.patches, [&](const Patch& p) { return reflected(*merged.confirmed, p); });
  std::stable_sort(merged.patches.begin(), merged.patches.end(),
                   [](const Patch& a, const Patch& b) { return a.id < b.id; });
  if (!entry_valid(merged)) return fail(messages::merge_result_invalid);
  // Must be worked out before the move below replaces `local`.
  const bool changed = !entries_equal(merged, local);
  local = std::move(merged);
  return changed;
}

std::optional<Entry> insert_entry(Entries& entries, Entry entry) {
  // Taken before `entry` is moved, as the key is built from its fields.
  auto key = key_of(entry);
  auto [at, inserted] = entries.try_emplace(std::move(key), std::move(entry));
  if (inserted) return std::nullopt;
  std::optional<Entry> replaced = std::move(at->second);
  at->second = std::move(entry);  // not moved from: try_emplace left it alone
  return replaced;
}

core::Result<bool> admit_entry(Entries& working, Entry entry) {
  const auto at = working.find(key_of(entry));
  if (at == working.end()) {
    (void)insert_entry(working, std::move(entry));
    return true;
  }
  return merge_entries(at->second, std::move(entry));
}

core::Result<void> check_journal_limits(const Entries& entries) {
  // The count is tested first, so the size is worked out for at most 32 entries.
  if (entries.size() > max_entries || journal_size(entries) > max_journal_bytes) return fail(messages::journal_limit);
  return core::ok();
}

}  // namespace peer::member_profiles
