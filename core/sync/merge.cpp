#include "core/sync/merge.hpp"

#include <optional>
#include <string>

#include "core/sync/history.hpp"
#include "core/sync/messages.hpp"
#include "core/sync/revision_check.hpp"
#include "core/sync/store_check.hpp"

namespace core::sync {
namespace {

bool same_revision(const Revision& a, const Revision& b) {
  return a.shares_body(b) ||
         (a.id() == b.id() && a.actor() == b.actor() && a.parents() == b.parents() && same_value(a, b));
}

const Revision* find_revision(const ItemRevisions* item, const std::string& id) {
  if (item == nullptr) return nullptr;
  const auto found = item->find(id);
  return found == item->end() ? nullptr : &found->second;
}

// The held item with the revisions of `theirs` that it lacks, none when it
// lacks none (mostly every revision is held already, and the item is copied
// only when one is not); a held id with another revision fails.
Result<std::optional<ItemRevisions>> joined_item(const ItemRevisions* held, const ItemRevisions& theirs,
                                                 std::size_t& added) {
  std::optional<ItemRevisions> item;
  for (const auto& [id, revision] : theirs) {
    if (const Revision* kept = find_revision(held, id)) {
      if (!same_revision(*kept, revision)) return fail(messages::revision_conflict_same_hash);
      continue;
    }
    if (!item) item = held != nullptr ? *held : ItemRevisions{};
    item->emplace(id, revision);
    ++added;
  }
  return item;
}

// The first 64 heads: the most that one revision may follow.
RevisionIds merge_parents(const RevisionIds& current) {
  RevisionIds parents;
  for (const auto& head : current) {
    if (parents.size() == max_parents) break;
    parents.insert(parents.end(), head);
  }
  return parents;
}

// Adds latest-merge revisions to `item` until it has one head and returns how
// many, or none when one of them fails the revision check; it can only be too
// large, since the item key and the actor pass every other rule.
std::optional<std::size_t> settle(const std::string& key, ItemRevisions& item, HistoryRecords records) {
  std::size_t made = 0;
  for (auto current = heads(item); current.size() >= 2; current = heads(item)) {
    auto parents = merge_parents(current);
    const std::string* latest = nullptr;
    for (const auto& head : parents)
      if (latest == nullptr || records.find(head)->second >= records.find(*latest)->second) latest = &head;
    const LatestChange change = records.find(*latest)->second;
    const auto* value = item.find(*latest)->second.value();
    Revision merge(key, std::string(latest_merge_prefix) + change.revision, std::move(parents),
                   value != nullptr ? std::optional<json::Value>(*value) : std::nullopt);
    if (!check_revision(merge)) return std::nullopt;
    records.emplace(merge.revision_id(), change);
    item.emplace(merge.revision_id(), std::move(merge));
    ++made;
  }
  return made;
}

}  // namespace

Result<std::size_t> check_same_library(Store& store, const Store& incoming) {
  CORE_CHECK(validate_store(store));
  CORE_CHECK(validate_store(incoming));
  if (store.library() != incoming.library()) return fail(messages::libraries_unrelated);
  // A device's first sync joins into a store without items: the join is the
  // incoming store itself, whose copy shares what it worked out of every
  // item instead of copying each item and checking it again.
  if (store.revisions().empty()) {
    store = incoming;
    return incoming.revision_count();
  }
  ItemChanges changes;
  std::size_t added = 0;
  bool conflict = false;
  // The items of chunks that both share are the store's own: nothing to join.
  incoming.revisions().for_each_not_shared(store.revisions(), [&](const auto& entry) {
    const auto mine = store.revisions().find(entry.first);
    auto item = joined_item(mine == store.revisions().end() ? nullptr : &mine->second, entry.second, added);
    if (!item) {
      conflict = true;
      return false;
    }
    if (*item) changes.emplace_back(entry.first, std::move(**item));
    return true;
  });
  if (conflict) return fail(messages::revision_conflict_same_hash);
  CORE_CHECK(set_items_checked(store, std::move(changes)));
  return added;
}

Result<std::size_t> merge_store(Store& store) {
  CORE_CHECK(validate_store(store));
  ItemChanges changes;
  std::size_t made = 0;
  // Only items with more than one head need a merge; the store keeps their
  // keys, so the others are not looked at.
  for (const auto& key : store.conflicted()) {
    const ItemRevisions& revisions = store.revisions().find(key)->second;
    CORE_TRY(auto records, check_history(revisions));
    ItemRevisions item = revisions;
    const auto settled = settle(key, item, std::move(records));
    if (!settled) continue;
    made += *settled;
    changes.emplace_back(key, std::move(item));
  }
  CORE_CHECK(set_items_checked(store, std::move(changes)));
  return made;
}

}  // namespace core::sync
