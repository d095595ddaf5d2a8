/*
 * Turns JSON values into routes and targets. parse_routes reads the array through the route table,
 * whose entries for host and android call back into optional_host_member and target_from_value
 * here. Only the form is judged: a host need not be local and a port may be 0, which is left to
 * the route check.
 */
#include "output/routes/route_reader.hpp"

#include "output/routes/route_table.hpp"

namespace output {

using core::json::Read;
using core::json::RecordReader;
using core::json::Value;

Read<Target> target_from_value(const Value& value, const core::json::Annotations* notes) {
  return core::json::read_record(route_tables::target, value, notes);
}

Read<core::text::Ipv4> host_member(const RecordReader& record, std::size_t index) {
  const Value* v = record.member(index);
  // A null pointer means the member is missing; a JSON null is a present value and fails the
  // string test below.
  if (v == nullptr) return core::unexpected(record.missing_error(index));
  if (!v->is_string()) return core::unexpected(record.type_error(index, "an IPv4 address text"));
  const auto address = core::text::parse_ipv4_text(v->get_ref<const std::string&>());
  if (!address) return core::unexpected(record.error(index, "invalid IPv4 address"));
  return *address;
}

Read<std::optional<core::text::Ipv4>> optional_host_member(const RecordReader& record, std::size_t index) {
  const Value* v = record.member(index);
  // Both empty cases are settled here, because host_member would refuse them.
  if (v == nullptr || v->is_null()) return std::optional<core::text::Ipv4>();
  CORE_TRY(const auto address, host_member(record, index));
  return std::optional<core::text::Ipv4>(address);
}

Read<std::uint16_t> port_member(const RecordReader& record, std::size_t index) {
  // The upper limit of 65535 makes the narrowing cast below lossless.
  CORE_TRY(const auto n, record.unsigned_number(index, UINT16_MAX));
  return static_cast<std::uint16_t>(n);
}

Read<std::optional<Target>> android_member(const RecordReader& record, std::size_t index) {
  return record.optional_nested<Target>(index, target_from_value);
}

Read<RouteList> parse_routes(const Value& value, const core::json::Annotations* notes) {
  const auto route_from_value = [](const Value& v, const core::json::Annotations* n) {
    return core::json::read_record(route_tables::route, v, n);
  };
  return core::json::list_from_value<Route>(value, notes, route_from_value, "routes");
}

}  // namespace output
