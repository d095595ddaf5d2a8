/*
 * Sums up what the band's reachable devices told about their apps: which ones are outdated, and
 * how many devices gave no usable recent answer. It first gathers the peers heard recently, then
 * goes through the stored requests for fresh answers from those peers, and takes the outdated apps
 * out of each diagnosis. Peer table and store are read under one lock, so the count and the list
 * describe the same moment. Versions are compared as three numbers, not as text.
 */
#include "peer/support/support_report.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <tuple>

#include "network/suite/members.hpp"
#include "peer/status_snapshot.hpp"
#include "peer/support/diagnosis_frame.hpp"
#include "peer/support/store_rules.hpp"

namespace peer::support {
namespace {

using core::json::Value;
using Outdated = std::tuple<std::string, std::string, std::string>;  // member, app, version

// Reads one part of a version: "12" and "+12" give 12 and "0" gives 0, while "", "+", "07" and
// "1a" give nothing.
std::optional<std::uint64_t> read_part(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  if (part.size() > 1 && part.front() == '0') return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), n);
  // The digits are known to be valid here, so this catches a number too large for 64 bits.
  if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return n;
}

// Gives null both when the member is absent and when it is no string, so callers need a single
// test.
const std::string* text_member(const Value& object, std::string_view name) {
  const auto found = object.find(std::string(name));
  return found != object.end() ? found->get_ptr<const std::string*>() : nullptr;
}

bool is_outdated(const Value& app) {
  const std::string* version = text_member(app, "version");
  const std::string* latest = text_member(app, "latest_version");
  if (version == nullptr || latest == nullptr) return false;
  const auto installed = read_version(*version);
  const auto newest = read_version(*latest);
  // Arrays compare from the first part on, so 1.9.0 is older than 1.10.0, which a comparison of
  // texts would turn round. A version that cannot be read never counts as outdated.
  return installed && newest && *installed < *newest;
}

void collect_outdated(const Value& diagnosis, std::set<Outdated>& outdated) {
  const std::string* member = text_member(diagnosis, "member");
  const auto& names = network::suite::member_names;
  // The diagnosis comes from another device, so only member names and, below, app names known here
  // can enter the report.
  if (member == nullptr || std::find(names.begin(), names.end(), *member) == names.end()) return;
  const auto apps = diagnosis.find("apps");
  if (apps == diagnosis.end() || !apps->is_array()) return;
  for (const Value& app : *apps) {
    if (!app.is_object()) continue;
    const std::string* name = text_member(app, "app");
    if (name == nullptr || std::find(reported_apps.begin(), reported_apps.end(), *name) == reported_apps.end())
      continue;
    // The version can be dereferenced because is_outdated is true only when that member is a
    // string.
    if (is_outdated(app)) outdated.emplace(*member, *name, *text_member(app, "version"));
  }
}

bool fresh_answer(const StoredRequest& entry, Clock::time_point now) {
  return !entry.incoming && entry.status == RequestStatus::answered && entry.answered_at &&
         age_of(*entry.answered_at, now) < open_for && entry.diagnosis;
}

}  // namespace

std::optional<std::array<std::uint64_t, 3>> read_version(std::string_view text) {
  std::array<std::uint64_t, 3> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto dot = text.find('.');
    if ((dot == std::string_view::npos) != (i + 1 == parts.size())) return std::nullopt;
    const auto part = read_part(text.substr(0, dot));
    if (!part) return std::nullopt;
    parts[i] = *part;
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  }
  return parts;
}

core::Result<Value> support_report(PeerShared& shared, Clock::time_point now) {
  CORE_TRY(auto band, lock_state(shared.band));
  std::set<std::string> reachable;
  // The same bound as in find_device, so a device counts as reachable here exactly when it could
  // be asked.
  for (const auto& [id, entry] : band->peers)
    if (age_of(entry.last_heard, now) < recently_heard) reachable.insert(entry.id);
  DiagnosisStore& store = band->diagnostics;
  expire_diagnosis_requests(store, now);
  std::set<std::string> answered;
  std::set<Outdated> outdated;
  for (const auto& [id, entry] : store.requests) {
    if (!fresh_answer(entry, now) || !reachable.contains(entry.request.target_peer)) continue;
    const auto diagnosis = check_diagnosis(*entry.diagnosis);
    // A device whose diagnosis fails the check is not entered as answered and so stays in the
    // unknown count.
    if (!diagnosis) continue;
    answered.insert(entry.request.target_peer);
    // The set is keyed by member, app and version: two devices of one member with the same old
    // version give one row, with different old versions two.
    collect_outdated(*diagnosis, outdated);
  }
  Value list = Value::array();
  for (const auto& [member, app, version] : outdated)
    list.push_back({{"app", app}, {"member", member}, {"version", version}});
  // Counts devices, not members: with three reachable devices and a fresh answer from one, the
  // result is 2.
  const auto unknown =
      std::count_if(reachable.begin(), reachable.end(), [&](const std::string& id) { return !answered.contains(id); });
  return Value{{"outdated", std::move(list)}, {"unknown_count", static_cast<std::uint64_t>(unknown)}};
}

}  // namespace peer::support
