#include "core/library/feed_request.hpp"

#include <utility>

#include "core/agenda/event.hpp"
#include "core/library/messages.hpp"
#include "core/sync/store.hpp"

namespace core::agenda {

Result<FeedRequest> feed_request(const library::Data& document) {
  if (!document.agenda_feed_url) return fail(library::messages::link_agenda_feed_first);
  FeedRequest request{*document.agenda_feed_url, {}};
  const auto& revisions = document.store.revisions();
  for (auto it = revisions.lower_bound(item_key_prefix);
       it != revisions.end() && it->first.starts_with(item_key_prefix); ++it)
    request.heads.emplace_hint(request.heads.end(), it->first, sync::heads(it->second));  // keys come in order
  return request;
}

json::Value feed_import_body(const FeedRequest& request, std::string ics, std::string fetched_at) {
  // Both maps keep byte order, so each key goes in at the end.
  json::Value heads = json::Value::object();
  auto& members = heads.get_ref<json::Object&>();
  for (const auto& [key, ids] : request.heads) members.emplace_hint(members.end(), key, json::Value(ids));
  return json::Value{{"ics", std::move(ics)}, {"fetched_at", std::move(fetched_at)}, {"heads", std::move(heads)}};
}

}  // namespace core::agenda
