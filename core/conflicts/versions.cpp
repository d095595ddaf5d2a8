/*
 * Answers a request for the versions of one item. The payload's key selects the store, the store's
 * revisions give the current heads, and each head becomes one entry in the reply. The reply's head
 * list is what a later resolve compares with the heads of that moment.
 */
#include "core/conflicts/versions.hpp"

#include <string>

#include "core/conflicts/messages.hpp"
#include "core/scoping/routing.hpp"
#include "core/sync/history.hpp"

namespace core::conflicts {
namespace {

json::Value version_of(const sync::Revision& head, const std::string& device) {
  json::Value version = json::Value::object();
  version["actor"] = head.actor();
  version["local"] = sync::actor_device(head.actor()) == device;
  version["revision"] = head.revision_id();
  // A deletion is shown as a null value, so it stays in the list as a version that can be chosen.
  version["value"] = head.value() != nullptr ? *head.value() : json::Value(nullptr);
  return version;
}

}  // namespace

Result<json::Value> list_versions(const library::Data& document, const json::Value& payload) {
  const auto id = payload.is_object() ? payload.find("id") : payload.end();
  // The order of these tests matters: `id` may be dereferenced only once it is known not to be the
  // end.
  if (!payload.is_object() || id == payload.end() || !id->is_string()) return fail(messages::choose_conflicting_item);
  const auto& key = id->get_ref<const std::string&>();
  const sync::Store& store = scoping::store_for_key(document, key);
  const auto heads = sync::item_heads(store.revisions(), key);
  if (heads.size() < 2) return fail(messages::no_conflict_any_more);
  const auto& revisions = store.revisions().find(key)->second;
  json::Value head_ids = json::Value::array();
  json::Value versions = json::Value::array();
  // One loop fills both arrays, so entry i of `versions` describes entry i of `heads`.
  for (const auto& head : heads) {
    head_ids.push_back(head);
    versions.push_back(version_of(revisions.find(head)->second, document.actor));
  }
  return json::Value{{"heads", std::move(head_ids)}, {"id", key}, {"versions", std::move(versions)}};
}

}  // namespace core::conflicts
