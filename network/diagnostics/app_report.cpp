/*
 * Rebuilds app reports and band statuses from untrusted JSON, copying only known members of the
 * right type into a new value. Free texts and log lines pass through redaction, names must come
 * from fixed lists, and counts and list lengths are capped. sanitize_app_report fails only on an
 * unknown app; other bad members become null, false or empty, or are left out.
 * sanitize_band_status has no failure and gives an almost empty result for useless input.
 */
#include "network/diagnostics/app_report.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "network/diagnostics/messages.hpp"
#include "network/diagnostics/redact.hpp"
#include "network/suite/members.hpp"

namespace network::diagnostics {
namespace {

using core::json::Value;

constexpr std::array<std::string_view, 3> app_names{"zezododa", "mixlane", "recorder"};
constexpr std::array<std::string_view, 5> platforms{"mac", "web", "linux", "android", "windows"};
constexpr std::size_t log_limit = 30;
constexpr std::size_t outdated_limit = 15;

template <std::size_t N>
bool one_of(const std::string* text, const std::array<std::string_view, N>& names) {
  // Accepts null so that the result of a member lookup can be passed straight in; an absent text
  // is in no list.
  return text != nullptr && std::find(names.begin(), names.end(), *text) != names.end();
}

// The result points into `raw` and is valid only while `raw` lives unchanged.
const Value* member(const Value& raw, std::string_view name) {
  if (!raw.is_object()) return nullptr;
  const auto it = raw.find(name);
  return it == raw.end() ? nullptr : &*it;
}

// Gives null for a missing member, so lookups can be nested: a further lookup in null finds
// nothing, and pick_fields turns it into an empty object.
Value member_or_null(const Value& raw, std::string_view name) {
  const Value* found = member(raw, name);
  return found == nullptr ? Value() : *found;
}

bool digits_within_32_bits(std::string_view part) {
  // The digit test rules out signs, spaces and an empty part before any conversion.
  if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // Reading into 64 bits lets 4294967296 be parsed and then refused by the comparison; a number
  // too long even for 64 bits is caught by `error`.
  return error == std::errc() && end == part.data() + part.size() && value <= 4'294'967'295u;
}

Value kept_text(const Value& raw, std::initializer_list<std::string_view> allowed) {
  const auto* text = raw.get_ptr<const std::string*>();
  if (text != nullptr && std::find(allowed.begin(), allowed.end(), *text) != allowed.end()) return *text;
  return Value();
}

Value sanitized_logs(const Value* raw) {
  Value logs = Value::array();
  if (raw == nullptr) return logs;
  auto lines = redact_lines(*raw);
  // Empty lines go before the counting, so that they take no places among the lines kept.
  std::erase_if(lines, [](const std::string& line) { return line.empty(); });
  const std::size_t skip = lines.size() > log_limit ? lines.size() - log_limit : 0;
  for (std::size_t i = skip; i < lines.size(); ++i) logs.push_back(lines[i]);
  return logs;
}

}  // namespace

// Returns the text unchanged when it is three dot-separated numbers, else null. Leading zeros are
// therefore kept as they came.
Value checked_version(const Value& raw) {
  const auto* text = raw.get_ptr<const std::string*>();
  if (text == nullptr || text->size() >= 32) return Value();
  std::string_view rest = *text;
  for (int part = 0; part < 3; ++part) {
    const auto dot = rest.find('.');
    const bool last = part == 2;
    if (last != (dot == std::string_view::npos)) return Value();
    if (!digits_within_32_bits(rest.substr(0, dot))) return Value();
    rest = last ? std::string_view() : rest.substr(dot + 1);
  }
  return *text;
}

// Copies the named members whose type fits their list and leaves out the others, so a wrong type
// looks the same as an absent member. Input that is not an object gives an empty object.
Value pick_fields(const Value& raw, std::initializer_list<std::string_view> booleans,
                  std::initializer_list<std::string_view> texts, std::initializer_list<std::string_view> counts) {
  Value out = Value::object();
  if (!raw.is_object()) return out;
  for (const auto name : booleans)
    if (const Value* value = member(raw, name); value != nullptr && value->is_boolean()) out[name] = *value;
  for (const auto name : texts)
    if (const Value* value = member(raw, name); value != nullptr && value->is_string())
      out[name] = redact(value->get_ref<const std::string&>());
  // Integers beyond 64 bits and numbers with a fraction or an exponent are
  // read as floats, so the unsigned kind is exactly a plain count that fits.
  for (const auto name : counts)
    if (const Value* value = member(raw, name);
        value != nullptr && core::json::number_kind(*value) == core::json::NumberKind::unsigned_integer)
      out[name] = std::min(value->get<std::uint64_t>(), count_limit);
  return out;
}

core::Result<Value> sanitize_app_report(const Value& raw) {
  const auto* app = core::json::text_member(raw, "app");
  if (!one_of(app, app_names)) return core::fail(messages::unknown_app);
  const Value* available = member(raw, "available");
  const Value mirl_raw = member_or_null(raw, "mirl");
  Value mirl = pick_fields(mirl_raw, {}, {"status", "last_error"}, {});
  // Unlike the band status, which carries a null role, `mirl` has no `role` member at all when the
  // value is not one of these two.
  if (const Value role = kept_text(member_or_null(mirl_raw, "role"), {"beheer", "member"}); !role.is_null())
    mirl["role"] = role;
  const auto* platform = core::json::text_member(raw, "platform");
  return Value{
      {"app", *app},
      {"version", checked_version(member_or_null(raw, "version"))},
      {"latest_version", checked_version(member_or_null(raw, "latest_version"))},
      {"platform", one_of(platform, platforms) ? Value(*platform) : Value()},
      {"available", available != nullptr && available->is_boolean() && available->get<bool>()},
      {"network",
       pick_fields(member_or_null(raw, "network"), {"wifi", "direct_internet", "bridge_available", "bridge_active"}, {},
                   {"requests_today", "bytes_today"})},
      {"mixer", pick_fields(member_or_null(raw, "mixer"), {"connected"}, {"model", "firmware", "last_error"}, {})},
      {"recorder", pick_fields(member_or_null(raw, "recorder"), {"connected", "prepared"}, {"last_error"}, {})},
      {"mirl", mirl},
      {"logs", sanitized_logs(member(raw, "logs"))},
  };
}

Value sanitize_band_status(const Value& raw) {
  Value out = pick_fields(raw, {}, {}, {"online_count", "unknown_count"});
  out["role"] = kept_text(member_or_null(raw, "role"), {"self", "follower", "leader"});
  Value outdated = Value::array();
  const Value* entries = member(raw, "outdated");
  if (entries != nullptr && entries->is_array()) {
    // The limit applies to entries looked at, not to entries kept: of 20 entries the first 15 are
    // examined, and if 3 of those are refused, 12 remain.
    for (std::size_t i = 0; i < entries->size() && i < outdated_limit; ++i) {
      const Value& entry = (*entries)[i];
      const auto* name = core::json::text_member(entry, "member");
      const auto* app = core::json::text_member(entry, "app");
      // An unknown member or app drops the whole entry, whereas a malformed version below only
      // becomes null.
      if (!one_of(name, suite::member_names) || !one_of(app, app_names)) continue;
      outdated.push_back(
          Value{{"member", *name}, {"app", *app}, {"version", checked_version(member_or_null(entry, "version"))}});
    }
  }
  out["outdated"] = std::move(outdated);
  return out;
}

}  // namespace network::diagnostics
