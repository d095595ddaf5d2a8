/*
 * Builds JSON answers from the core's records and searches a peer status for a device's name,
 * taking the shape of that status as unproven.
 */
#include "app/bridge_routes/json_forms.hpp"

#include "core/agenda/event_json.hpp"

namespace app::bridge_routes {
namespace {

using core::json::Value;

std::optional<std::string> name_of(const Value& entry) {
  if (!entry.contains("name") || !entry.at("name").is_string()) return std::nullopt;
  return entry.at("name").get<std::string>();
}

// The tests run from the outside in: `at` and `get_ref` throw on a value of the wrong kind, so
// each is reached only after its check.
bool has_id(const Value& entry, std::string_view device) {
  return entry.is_object() && entry.contains("id") && entry.at("id").is_string() &&
         entry.at("id").get_ref<const std::string&>() == device;
}

}  // namespace

std::optional<std::string> peer_name(const Value& status, std::string_view device) {
  if (!status.is_object()) return std::nullopt;
  if (has_id(status, device)) return name_of(status);
  if (!status.contains("peers") || !status.at("peers").is_array()) return std::nullopt;
  // The first matching id decides. If two peers share the id and only the second has a name, the
  // answer is none; entries that are no objects are passed over.
  for (const auto& entry : status.at("peers"))
    if (has_id(entry, device)) return name_of(entry);
  return std::nullopt;
}

Value stamped_position_to_json(const core::show::StampedPosition& stamped) {
  return core::show::stamped_position_to_value(stamped);
}

Value agenda_cache_to_json(const core::agenda::Cache& cache) {
  Value events = Value::array();
  for (const auto& event : cache.events) events.push_back(core::agenda::event_to_json(event));
  return Value{{"events", std::move(events)}, {"fetched_at", cache.fetched_at}};
}

}  // namespace app::bridge_routes
