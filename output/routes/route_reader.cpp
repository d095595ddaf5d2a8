#include "output/routes/route_reader.hpp"

#include <array>
#include <string_view>

namespace output {
namespace {

using core::json::Read;
using core::json::RecordReader;
using core::json::RecordShape;
using core::json::Value;

constexpr std::array<std::string_view, 8> route_names = {"key",  "name",    "transport", "host",
                                                         "port", "service", "broadcast", "android"};
constexpr RecordShape route_shape{"Route", route_names, core::json::Unknown::refuse, 5};
constexpr std::array<std::string_view, 5> target_names = {"ble_name", "ble_address", "usb_name", "usb_id", "port"};
constexpr RecordShape target_shape{"Target", target_names, core::json::Unknown::refuse, 4};

enum RouteField : std::size_t { key, name, transport, host, port, service, broadcast, android };
enum TargetField : std::size_t { ble_name, ble_address, usb_name, usb_id, target_port };

Read<Route> route_from_value(const Value& value, const core::json::Annotations* notes) {
  CORE_TRY(const auto record, RecordReader::open(value, route_shape, notes));
  Route route;
  CORE_TRY(route.key, record.text(key));
  CORE_TRY(route.name, record.text(name));
  CORE_TRY(route.transport, record.text(transport));
  CORE_TRY(route.host, optional_host_member(record, host));
  CORE_TRY(route.port, port_member(record, port));
  CORE_TRY(route.service, record.optional_text(service));
  CORE_TRY(route.broadcast, record.flag(broadcast, false));
  CORE_TRY(route.android, android_member(record, android));
  return route;
}

}  // namespace

Read<Target> target_from_value(const Value& value, const core::json::Annotations* notes) {
  CORE_TRY(const auto record, RecordReader::open(value, target_shape, notes));
  Target target;
  CORE_TRY(target.ble_name, record.optional_text(ble_name));
  CORE_TRY(target.ble_address, record.optional_text(ble_address));
  CORE_TRY(target.usb_name, record.optional_text(usb_name));
  CORE_TRY(target.usb_id, record.optional_text(usb_id));
  CORE_TRY(const auto n, record.unsigned_number(target_port, 255, 0));
  target.port = static_cast<std::uint8_t>(n);
  return target;
}

Read<core::text::Ipv4> host_member(const RecordReader& record, std::size_t index) {
  const Value* v = record.member(index);
  if (v == nullptr) return core::unexpected(record.missing_error(index));
  if (!v->is_string()) return core::unexpected(record.type_error(index, "an IPv4 address text"));
  const auto address = core::text::parse_ipv4_text(v->get_ref<const std::string&>());
  if (!address) return core::unexpected(record.error(index, "invalid IPv4 address"));
  return *address;
}

Read<std::optional<core::text::Ipv4>> optional_host_member(const RecordReader& record, std::size_t index) {
  const Value* v = record.member(index);
  if (v == nullptr || v->is_null()) return std::optional<core::text::Ipv4>();
  CORE_TRY(const auto address, host_member(record, index));
  return std::optional<core::text::Ipv4>(address);
}

Read<std::uint16_t> port_member(const RecordReader& record, std::size_t index) {
  CORE_TRY(const auto n, record.unsigned_number(index, UINT16_MAX));
  return static_cast<std::uint16_t>(n);
}

Read<std::optional<Target>> android_member(const RecordReader& record, std::size_t index) {
  return record.optional_nested<Target>(index, target_from_value);
}

Read<RouteList> parse_routes(const Value& value, const core::json::Annotations* notes) {
  return core::json::list_from_value<Route>(value, notes, route_from_value, "routes");
}

}  // namespace output
