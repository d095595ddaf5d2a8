#include "core/library/feed_request.hpp"

#include <utility>

#include "core/agenda/event.hpp"
#include "core/library/messages.hpp"
#include "core/sync/store.hpp"

namespace core::agenda {
namespace {

// An item's heads as the body lists them; the one head of the common case
// is found without a set of ids made for it.
json::Value head_ids(const sync::ItemRevisions& revisions) {
  json::Value ids = json::Value::array();
  if (const sync::Revision* head = sync::sole_head(revisions)) {
    ids.push_back(sync::revision_id(*head));
    return ids;
  }
  for (const auto& id : sync::heads(revisions)) ids.push_back(id);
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
  const auto& revisions = document.store.revisions();
  for (auto it = revisions.lower_bound(item_key_prefix);
       it != revisions.end() && it->first.starts_with(item_key_prefix); ++it)
    members.emplace_hint(members.end(), it->first, head_ids(it->second));
  return request;
}

json::Value feed_import_body(FeedRequest request, std::string ics, std::string fetched_at) {
  return json::Value{
      {"ics", std::move(ics)}, {"fetched_at", std::move(fetched_at)}, {"heads", std::move(request.heads)}};
}

}  // namespace core::agenda
