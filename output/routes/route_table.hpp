#pragma once
// The members of a route and of its Android target, declared once: the
// reader and the writer of output.json both follow these tables, so a
// member added here is read and written alike.

#include <optional>
#include <string>

#include "core/json/record_table.hpp"
#include "output/routes/route.hpp"
#include "output/routes/route_reader.hpp"
#include "output/routes/route_writer.hpp"

namespace output::route_tables {

using core::json::Missing;
using core::json::Written;

inline core::json::Value host_value(const std::optional<core::text::Ipv4>& host) {
  return host ? core::json::Value(core::text::ipv4_text(*host)) : core::json::Value();
}

inline constexpr auto target = core::json::record_table<Target>(
    "Target", core::json::Unknown::refuse, 4, core::json::member("ble_name", &Target::ble_name),
    core::json::member("ble_address", &Target::ble_address), core::json::member("usb_name", &Target::usb_name),
    core::json::member("usb_id", &Target::usb_id), core::json::member("port", &Target::port, Missing::keep_default));

inline core::json::Value target_value(const Target& t) { return core::json::record_to_value(target, t); }

inline constexpr auto route = core::json::record_table<Route>(
    "Route", core::json::Unknown::refuse, 5, core::json::member("key", &Route::key),
    core::json::member("name", &Route::name), core::json::member("transport", &Route::transport),
    core::json::custom("host", &Route::host, optional_host_member, host_value),
    core::json::member("port", &Route::port), core::json::member("service", &Route::service),
    core::json::member("broadcast", &Route::broadcast, Missing::keep_default),
    core::json::nested("android", &Route::android, target_from_value, target_value, Missing::refuse,
                       Written::unless_default)
        .text_by(+[](std::string& out, const Target& t) { target_json(t, out); }));

}  // namespace output::route_tables
