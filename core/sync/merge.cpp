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
  ItemChanges changes;
  std::size_t added = 0;
  for (const auto& [key, theirs] : incoming.revisions()) {
    const auto mine = store.revisions().find(key);
    ItemRevisions item = mine == store.revisions().end() ? ItemRevisions{} : mine->second;
    const auto before = added;
    for (const auto& [id, revision] : theirs) {
      const auto [at, inserted] = item.try_emplace(id, revision);
      if (inserted) ++added;
      else if (!same_revision(at->second, revision)) return fail(messages::revision_conflict_same_hash);
    }
    if (added != before) changes.emplace_back(key, std::move(item));
  }
  CORE_CHECK(set_items_checked(store, std::move(changes)));
  return added;
}

Result<std::size_t> merge_store(Store& store) {
  CORE_CHECK(validate_store(store));
  ItemChanges changes;
  std::size_t made = 0;
  for (const auto& [key, revisions] : store.revisions()) {
    // The store check has passed every history, so an item with one head
    // needs neither the history check nor a copy.
    if (heads(revisions).size() < 2) continue;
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
