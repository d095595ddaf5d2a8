#include "core/library/collect_events.hpp"

#include <map>
#include <string>

#include "core/library/library_lists.hpp"

namespace core::library {

std::vector<agenda::Event> collect_events(const Data& document) {
  std::vector<agenda::Event> events;
  events_from_library(document, [&](agenda::Event event) { events.push_back(std::move(event)); });
  if (!document.online_agenda) return events;

  std::map<std::string, std::size_t, std::less<>> position;
  for (std::size_t i = 0; i < events.size(); ++i) {
    events[i].source_present = false;
    position.emplace(events[i].id, i);
  }
  const auto& revisions = document.store.revisions();
  for (const agenda::Event& online : document.online_agenda->events) {
    if (sync::item_heads(revisions, agenda::item_key(online)).size() >= 2) continue;
    const auto it = position.find(online.id);
    if (it == position.end()) {
      events.push_back(online);
      continue;
    }
    agenda::Event merged = online;
    merged.set_id = events[it->second].set_id;
    events[it->second] = std::move(merged);
  }
  return events;
}

}  // namespace core::library
