#include "core/library/feed_request.hpp"

#include <utility>

#include "core/agenda/event.hpp"
#include "core/library/messages.hpp"
#include "core/sync/store.hpp"

namespace core::agenda {
namespace {

// An item's heads as the body lists them: its one head, kept by the store,
// or, for an item in conflict, the heads its history names.
json::Value head_ids(const sync::Store& store, std::string_view key, const sync::Revision* head) {
  json::Value ids = json::Value::array();
  if (head != nullptr) {
    ids.push_back(sync::revision_id(*head));
    return ids;
  }
  for (const auto& id : sync::item_heads(store.revisions(), key)) ids.push_back(id);
  return ids;
}

}  // namespace

Result<std::string_view> linked_feed_url(const library::Data& document) {
  if (!document.agenda_feed_url) return fail(library::messages::link_agenda_feed_first);
  return std::string_view(*document.agenda_feed_url);
}

Result<FeedRequest> feed_request(const library::Data& document) {
  CORE_TRY(const std::string_view url, linked_feed_url(document));
  FeedRequest request{std::string(url)};
  // Both the store and a JSON object keep byte order, so each key goes in
  // at the end.
  auto& members = request.heads.get_ref<json::Object&>();
  const sync::Store& store = document.store;
  store.for_each_sole_head(item_key_prefix, [&](std::string_view key, const sync::Revision* head) {
    members.emplace_hint(members.end(), key, head_ids(store, key, head));
  });
  return request;
}

json::Value feed_import_body(FeedRequest request, std::string ics, std::string fetched_at) {
  return json::Value{
      {"ics", std::move(ics)}, {"fetched_at", std::move(fetched_at)}, {"heads", std::move(request.heads)}};
}

}  // namespace core::agenda
