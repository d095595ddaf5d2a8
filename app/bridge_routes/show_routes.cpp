/*
 * Reads the body of a show request strictly, turns its parts into typed values and passes them to
 * the peer service together with the calling browser. Absent and null fields are treated alike
 * through one lookup helper. What differs is the stamp: a mode change accepts none, while a
 * position hands even a null to the stamp reader.
 */
#include "app/bridge_routes/show_routes.hpp"

#include "app/bridge_routes/messages.hpp"
#include "core/following/leader_stamp.hpp"
#include "core/show/position_records.hpp"

namespace app::bridge_routes {
namespace {

using core::json::Value;

// An object whose keys are all among `allowed`.
bool object_of(const Value& body, std::initializer_list<std::string_view> allowed) {
  if (!body.is_object()) return false;
  // Only surplus keys are caught here; a missing key passes, so callers must check for the ones
  // they need.
  for (const auto& [key, value] : body.items())
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) return false;
  return true;
}

core::Result<core::following::Leader> read_stamp(const Value& value) {
  auto stamp = core::following::leader_stamp_from_value(value);
  if (!stamp) return core::fail(messages::bad_stamp);
  return std::move(stamp).value();
}

Value member_or_null(const Value& object, std::string_view key) {
  if (!object.is_object() || !object.contains(key)) return nullptr;
  return object.at(key);
}

core::Result<Value> mode(PeerService& peer, const std::string& browser, const Value& body) {
  if (!object_of(body, {"expected", "mode"}) || !body.contains("mode") || !body.at("mode").is_string())
    return core::fail(messages::bad_mode);
  CORE_TRY(const auto stamp, presented_stamp(body));
  CORE_TRY(const auto answer, peer.set_mode(browser, body.at("mode").get_ref<const std::string&>(), stamp));
  // An answer without `network` gives null here, and the lookups below then give null too, so the
  // browser gets both keys whatever the answer holds.
  const Value network = member_or_null(answer, "network");
  return Value{{"leadership", member_or_null(network, "leadership")}, {"source", member_or_null(network, "id")}};
}

core::Result<Value> position(PeerService& peer, const std::string& browser, const Value& body) {
  if (!object_of(body, {"expected", "position"})) return core::fail(messages::bad_position);
  // Read directly, not through presented_stamp, which would turn an absent or null stamp into none
  // and let the call go on.
  CORE_TRY(const auto stamp, read_stamp(member_or_null(body, "expected")));
  auto wanted = core::show::show_position_from_value(member_or_null(body, "position"));
  if (!wanted) return core::fail(messages::bad_position);
  return peer.show_mode(browser, stamp, *wanted);
}

}  // namespace

core::Result<std::optional<core::following::Leader>> presented_stamp(const Value& body) {
  const Value expected = member_or_null(body, "expected");
  if (expected.is_null()) return std::optional<core::following::Leader>();
  CORE_TRY(auto stamp, read_stamp(expected));
  return std::optional(std::move(stamp));
}

core::Result<Value> show_route(const std::weak_ptr<PeerService>& peer, const browser_bridge::server::Claims& claims,
                               std::string_view path, const Value& body) {
  const auto service = peer.lock();
  if (!service) return core::fail(messages::peer_stopped);
  if (path == "show/mode") return mode(*service, claims.browser, body);
  if (path == "show/position") return position(*service, claims.browser, body);
  return core::fail(messages::no_access);
}

}  // namespace app::bridge_routes
