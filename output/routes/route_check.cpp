/*
 * Judges a route list and returns the message of the first broken rule. validate_routes checks the
 * list size, then for each route its key, its name and the rules of its transport; check_transport
 * picks one branch by the transport text. The Android branch ends in validate_android_target,
 * which can also judge a lone target. Nothing is kept between calls.
 */
#include "output/routes/route_check.hpp"

#include <set>
#include <string_view>

#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/local_address.hpp"
#include "output/routes/messages.hpp"

namespace output {
namespace {

namespace msg = messages;

core::Result<void> refuse(std::string_view message) { return core::fail(std::string(message)); }

bool has_control(std::string_view text) { return core::text::has_control_characters(text); }

bool valid_key(std::string_view key) { return !key.empty() && key.size() <= max_route_key_bytes && !has_control(key); }

bool valid_name(std::string_view name) {
  return !core::text::unicode::is_blank(name) && name.size() <= max_route_name_bytes && !has_control(name);
}

bool valid_target_text(const std::optional<std::string>& text) {
  return !text ||
         (!core::text::unicode::is_blank(*text) && text->size() <= max_target_text_bytes && !has_control(*text));
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool valid_ble_address(std::string_view text) {
  if (text.size() != 17) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Positions 2, 5, 8, 11 and 14 hold the separators, so six pairs and five colons make the 17
    // characters tested above.
    const bool separator = i % 3 == 2;
    if (separator ? text[i] != ':' : !is_hex(text[i])) return false;
  }
  return true;
}

core::Result<void> check_android(const Route& r) {
  // An Android route names a device, not a network address, so each network field must be at its
  // empty value, port 0 included.
  if (!r.key.starts_with("midi:") || r.host || r.port != 0 || r.service || r.broadcast)
    return refuse(msg::android_no_network);
  if (!r.android) return refuse(msg::android_device_missing);
  return validate_android_target(*r.android);
}

bool has_local_host(const Route& r) { return r.host && is_local_ipv4(*r.host); }

core::Result<void> check_osc(const Route& r) {
  if (r.port == 0) return refuse(msg::transport_or_port);
  if (r.service) return refuse(msg::session_name_invalid);
  if (!has_local_host(r)) return refuse(msg::session_or_address);
  if (!r.key.starts_with("osc:")) return refuse(msg::key_kind_mismatch);
  return core::ok();
}

bool valid_service(std::string_view s) {
  return s.size() >= min_service_bytes && s.size() <= max_service_bytes && s.ends_with(apple_midi_service) &&
         !has_control(s);
}

core::Result<void> check_rtp_midi(const Route& r) {
  // The data port is the control port plus one, so 65535 is refused: its partner would not fit in
  // 16 bits.
  if (r.port == 0 || r.port == UINT16_MAX) return refuse(msg::transport_or_port);
  if (r.service) {
    if (!valid_service(*r.service)) return refuse(msg::session_name_invalid);
    // A service and a fixed host exclude each other; without a service a local host is required.
    if (r.host) return refuse(msg::session_or_address);
  } else if (!has_local_host(r)) {
    return refuse(msg::session_or_address);
  }
  if (!r.key.starts_with("midi:")) return refuse(msg::key_kind_mismatch);
  return core::ok();
}

core::Result<void> check_transport(const Route& r) {
  if (r.transport == "android_midi") return check_android(r);
  // Comes after the Android branch, so a target on any other transport is refused, even when the
  // transport text itself is unknown.
  if (r.android) return refuse(msg::transport_or_port);
  if (r.transport == "osc") return check_osc(r);
  if (r.transport == "rtp_midi") return check_rtp_midi(r);
  return refuse(msg::transport_or_port);
}

}  // namespace

core::Result<void> validate_android_target(const Target& t) {
  const bool valid = t.port <= max_target_port && valid_target_text(t.ble_name) && valid_target_text(t.usb_name) &&
                     valid_target_text(t.usb_id) && (!t.ble_address || valid_ble_address(*t.ble_address)) &&
                     (t.ble_name || t.ble_address || t.usb_name || t.usb_id);
  if (!valid) return refuse(msg::android_target_invalid);
  return core::ok();
}

core::Result<void> validate_routes(const RouteList& routes) {
  if (routes.size() > max_routes) return refuse(msg::too_many_routes);
  // The views point into the keys of the list, which stays unchanged for the whole call.
  std::set<std::string_view> keys;
  for (const auto& r : routes) {
    // The insert runs only for a well-formed key and reports false for a repeat, so of two routes
    // with key "osc:a" the second is refused.
    if (!valid_key(r.key) || !keys.insert(r.key).second || !valid_name(r.name)) return refuse(msg::route_key_or_name);
    CORE_CHECK(check_transport(r));
  }
  return core::ok();
}

}  // namespace output
