/*
 * Applies a change to the caller's store first, checks the result as a whole, and undoes the
 * change when the check refuses it. The check reads figures the store keeps up to date, so it has
 * to run after the change.
 */
#include "core/sync/store_check.hpp"
#include "core/sync/messages.hpp"

namespace core::sync {

Result<void> validate_store(const Store& store) {
  if (store.format() != store_format || store.library().empty() || store.library().size() > max_library_id_bytes)
    return fail(messages::package_unknown_or_too_large);
  if (store.revision_count() > max_store_revisions || store.text_size() > max_store_bytes)
    return fail(messages::package_unknown_or_too_large);
  if (const auto* failure = store.first_item_failure()) return unexpected(*failure);
  return ok();
}

Result<void> set_items_checked(Store& store, ItemChanges changes) {
  std::vector<std::pair<std::string, std::optional<ItemRevisions>>> before;
  before.reserve(changes.size());
  for (auto& [key, revisions] : changes) before.emplace_back(key, store.set_item(key, std::move(revisions)));
  auto checked = validate_store(store);
  if (checked) return checked;
  // Undone last to first: if `changes` names a key twice, the second saved entry holds the first
  // one's revisions, so only this order ends at the original ones.
  for (auto it = before.rbegin(); it != before.rend(); ++it) {
    if (it->second) store.set_item(std::move(it->first), std::move(*it->second));
    else store.remove_item(it->first);
  }
  return checked;
}

Result<void> add_head_checked(Store& store, std::string_view key, const Revision& revision) {
  const bool added = store.add_head(key, revision);
  auto checked = validate_store(store);
  // When `added` is false the item held this id already, and taking it back would remove a
  // revision that predates the call.
  if (!checked && added) store.take_back_head(key, revision.revision_id());
  return checked;
}

}  // namespace core::sync
