#include "core/library/collect_events.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/agenda/event_json.hpp"
#include "core/json/value.hpp"
#include "core/library/library_lists.hpp"

namespace core::library {
namespace {

// The `set_id` of a stored event; an object is asked for the member alone,
// any other form is read whole.
std::optional<std::string> stored_link(const json::Value& value) {
  if (!value.is_object()) {
    auto event = agenda::event_from_json(value);
    return event ? event->set_id : std::nullopt;
  }
  const std::string* link = json::text_member(value, "set_id");
  return link != nullptr ? std::optional<std::string>(*link) : std::nullopt;
}

using Ids = std::span<const std::string_view>;

// The place of `id` in `ids`; none when they do not hold it.
std::optional<std::size_t> place_of(Ids ids, std::string_view id) {
  const auto at = std::lower_bound(ids.begin(), ids.end(), id);
  if (at == ids.end() || *at != id) return std::nullopt;
  return static_cast<std::size_t>(at - ids.begin());
}

// Library appointments first, as collect_events takes them: `settled`
// marks the ids of `ids`, by place, that have a library appointment.
void gather_library(const Data& document, Ids ids, GatheredAgenda& out, std::vector<bool>& settled) {
  document.store.for_each_sole_head(agenda::item_key_prefix, [&](std::string_view key, const sync::Revision* head) {
    const auto at = place_of(ids, key.substr(agenda::item_key_prefix.size()));
    if (at && head != nullptr) out.heads[*at] = *head;
    const json::Value* value = head != nullptr ? head->value() : nullptr;
    if (value == nullptr) return;
    if (!at) {
      if (auto event = agenda::event_from_json(*value)) out.rest.push_back(std::move(*event));
      return;
    }
    settled[*at] = true;
    if (auto link = stored_link(*value)) out.links.emplace(ids[*at], std::move(*link));
  });
}

// Puts the online agenda into `events`, the library's appointments, as
// collect_events does; an online appointment that `claim` takes is left to
// the caller.
void merge_online(const Data& document, std::vector<agenda::Event>& events,
                  const std::function<bool(const agenda::Event&)>& claim) {
  std::map<std::string, std::size_t, std::less<>> position;
  for (std::size_t i = 0; i < events.size(); ++i) {
    events[i].source_present = false;
    position.emplace(events[i].id, i);
  }
  for (const agenda::Event& online : document.online_agenda->events) {
    if (document.store.conflicted().contains(agenda::item_key(online)) || claim(online)) continue;
    const auto it = position.find(online.id);
    if (it == position.end()) {
      events.push_back(online);
      continue;
    }
    agenda::Event merged = online;
    merged.set_id = events[it->second].set_id;
    events[it->second] = std::move(merged);
  }
}

}  // namespace

std::vector<agenda::Event> collect_events(const Data& document) {
  std::vector<agenda::Event> events;
  events_from_library(document, [&](agenda::Event event) { events.push_back(std::move(event)); });
  if (document.online_agenda) merge_online(document, events, [](const agenda::Event&) { return false; });
  return events;
}

GatheredAgenda gather_agenda(const Data& document, Ids ids) {
  GatheredAgenda out;
  out.heads.resize(ids.size());
  std::vector<bool> settled(ids.size());  // the first appointment of an id decides its link
  gather_library(document, ids, out, settled);
  if (!document.online_agenda) return out;
  merge_online(document, out.rest, [&](const agenda::Event& online) {
    const auto at = place_of(ids, online.id);
    if (!at) return false;
    if (!settled[*at] && online.set_id) out.links.emplace(ids[*at], *online.set_id);
    settled[*at] = true;
    return true;
  });
  return out;
}

}  // namespace core::library
