#include "output/routes/route_writer.hpp"

#include "core/text/utf8.hpp"
#include "output/routes/messages.hpp"

namespace output {
namespace {

bool utf8_or_none(const std::optional<std::string>& text) { return !text || core::text::utf8::is_valid(*text); }

bool all_utf8(const Route& r) {
  const bool target_ok = !r.android || (utf8_or_none(r.android->ble_name) && utf8_or_none(r.android->ble_address) &&
                                        utf8_or_none(r.android->usb_name) && utf8_or_none(r.android->usb_id));
  return core::text::utf8::is_valid(r.key) && core::text::utf8::is_valid(r.name) &&
         core::text::utf8::is_valid(r.transport) && utf8_or_none(r.service) && target_ok;
}

void route_json(const Route& r, std::string& out) {
  core::json::ObjectText object(out);
  object.text("key", r.key);
  object.text("name", r.name);
  object.text("transport", r.transport);
  if (r.host) {
    write_host(object, *r.host);
  } else {
    object.member("host") += "null";
  }
  write_port(object, r.port);
  object.text_or_null("service", r.service);
  object.flag("broadcast", r.broadcast);
  write_android(object, r.android);
  object.close();
}

}  // namespace

void target_json(const Target& t, std::string& out) {
  core::json::ObjectText object(out);
  object.text_or_null("ble_name", t.ble_name);
  object.text_or_null("ble_address", t.ble_address);
  object.text_or_null("usb_name", t.usb_name);
  object.text_or_null("usb_id", t.usb_id);
  object.number("port", t.port);
  object.close();
}

void write_host(core::json::ObjectText& object, const core::text::Ipv4& host) {
  // Written in place: the journal writes one host per packet on every save.
  auto& out = object.member("host");
  out.push_back('"');
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (i > 0) out.push_back('.');
    core::json::append_unsigned(out, host[i]);
  }
  out.push_back('"');
}

void write_port(core::json::ObjectText& object, std::uint16_t port) { object.number("port", port); }

void write_android(core::json::ObjectText& object, const std::optional<Target>& target) {
  if (target) target_json(*target, object.member("android"));
}

core::Result<std::string> routes_json(const RouteList& routes) {
  for (const auto& r : routes)
    if (!all_utf8(r)) return core::fail(std::string(messages::routes_invalid));
  std::string out;
  core::json::append_array(out, routes, [](std::string& text, const Route& r) { route_json(r, text); });
  return out;
}

}  // namespace output
