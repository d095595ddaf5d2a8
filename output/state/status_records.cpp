/*
 * Copies the output's records into new JSON values and searches JSON lists by id. The helpers in
 * the unnamed namespace each make one object, and the list functions gather those into arrays. The
 * values built here hold copies, so they stay valid after the caller lets go of the output lock;
 * only the lookup by id returns a pointer into the caller's own list.
 */
#include "output/state/status_records.hpp"

#include "core/json/equal.hpp"

namespace output {
namespace {

using core::json::Value;

Value target_value(const Target& t) {
  Value v = Value::object();
  v["ble_name"] = core::json::text_or_null(t.ble_name);
  v["ble_address"] = core::json::text_or_null(t.ble_address);
  v["usb_name"] = core::json::text_or_null(t.usb_name);
  v["usb_id"] = core::json::text_or_null(t.usb_id);
  v["port"] = t.port;
  return v;
}

Value route_value(const Route& r) {
  Value v = Value::object();
  v["key"] = r.key;
  v["name"] = r.name;
  v["transport"] = r.transport;
  // The address goes out as dotted text; a route without one shows null.
  v["host"] = r.host ? Value(core::text::ipv4_text(*r.host)) : Value();
  v["port"] = r.port;
  v["service"] = core::json::text_or_null(r.service);
  v["broadcast"] = r.broadcast;
  if (r.android) v["android"] = target_value(*r.android);
  return v;
}

Value job_value(const journal::Job& j) {
  Value v = Value::object();
  v["id"] = j.id;
  v["title"] = j.title;
  v["automatic"] = j.automatic_event.has_value();
  v["phase"] = j.phase;
  v["sent"] = j.sent;
  v["attempted"] = j.attempted;
  // The three counts read together: a job of 3 packets stopped after its second shows sent 2,
  // attempted 2, total 3.
  v["total"] = j.packets.size();
  v["error"] = j.error;
  return v;
}

}  // namespace

Value route_json(const RouteList& routes) {
  Value out = Value::array();
  for (const auto& r : routes) out.push_back(route_value(r));
  return out;
}

std::vector<rtpmidi::DiscoveredSession> sessions_json(const rtpmidi::SessionBrowser& browser) {
  std::vector<rtpmidi::DiscoveredSession> out;
  for (const auto& [name, session] : browser.table) out.push_back(session);
  return out;
}

Value session_json(std::span<const rtpmidi::DiscoveredSession> sessions) {
  Value out = Value::array();
  for (const auto& s : sessions) {
    Value v = Value::object();
    v["service"] = s.service;
    v["host"] = core::text::ipv4_text(s.host);
    v["port"] = s.port;
    out.push_back(std::move(v));
  }
  return out;
}

Value status_jobs_json(std::span<const journal::Job> jobs, std::size_t limit) {
  Value out = Value::array();
  // Walks from the back, where the newest job is. With 10 jobs and a limit of 8 it gives the tenth
  // down to the third; a limit of 0 gives an empty array.
  for (auto it = jobs.rbegin(); it != jobs.rend() && out.size() < limit; ++it) out.push_back(job_value(*it));
  return out;
}

const Value* json_id(std::span<const Value> list, const Value& id) {
  // Static, so that the pointer to it stays valid through the loop. Looking for null in [5,
  // {"name": "x"}] therefore finds the 5, which has no id.
  static const Value null_id;
  for (const auto& item : list) {
    const Value* item_id = &null_id;
    if (item.is_object()) {
      const auto it = item.find("id");
      if (it != item.end()) item_id = &*it;
    }
    if (core::json::same_value(*item_id, id)) return &item;
  }
  return nullptr;
}

std::optional<std::string> json_name(const Value& value) {
  const auto* name = core::json::text_member(value, "name");
  return name ? std::optional<std::string>(*name) : std::nullopt;
}

}  // namespace output
