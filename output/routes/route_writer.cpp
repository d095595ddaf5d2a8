/*
 * Turns routes into JSON text through the same tables the reader follows. routes_json checks the
 * texts of the whole list before it appends anything, so a refused list gives no partial output.
 */
#include "output/routes/route_writer.hpp"

#include "core/text/utf8.hpp"
#include "output/routes/messages.hpp"
#include "output/routes/route_table.hpp"

namespace output {
namespace {

bool utf8_or_none(const std::optional<std::string>& text) { return !text || core::text::utf8::is_valid(*text); }

bool all_utf8(const Route& r) {
  const bool target_ok = !r.android || (utf8_or_none(r.android->ble_name) && utf8_or_none(r.android->ble_address) &&
                                        utf8_or_none(r.android->usb_name) && utf8_or_none(r.android->usb_id));
  return core::text::utf8::is_valid(r.key) && core::text::utf8::is_valid(r.name) &&
         core::text::utf8::is_valid(r.transport) && utf8_or_none(r.service) && target_ok;
}

}  // namespace

// Returns nothing and so cannot report a bad text; the caller must make sure that the target's
// texts are UTF-8, as routes_json does through all_utf8.
void target_json(const Target& t, std::string& out) { core::json::append_record_text(route_tables::target, out, t); }

core::Result<std::string> routes_json(const RouteList& routes) {
  for (const auto& r : routes)
    if (!all_utf8(r)) return core::fail(std::string(messages::routes_invalid));
  std::string out;
  core::json::append_array(out, routes, [](std::string& text, const Route& r) {
    core::json::append_record_text(route_tables::route, text, r);
  });
  return out;
}

}  // namespace output
