/*
 * Drives one sync from the device's identity to the upload of its own snapshot. Registration,
 * manifest and merging end the round when they fail; pairing and agenda failures are gathered in
 * `round.warning` and shown as status. The manifest is checked before later steps use it, and they
 * rely on that: this device is known to be listed. Shared state is touched under a lock that first
 * confirms the link generation.
 */
#include "cloud/round.hpp"

#include <algorithm>
#include <set>

#include "cloud/agenda.hpp"
#include "cloud/constants.hpp"
#include "cloud/library_calls.hpp"
#include "cloud/messages.hpp"
#include "cloud/pairing.hpp"
#include "cloud/snapshots.hpp"
#include "core/json/canonical.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"

namespace cloud {
namespace {

using core::fail;
using core::json::Value;

// No snapshot is valid. Upper-case digits are refused, so one hash has one spelling.
bool valid_reference(const std::optional<Snapshot>& snapshot) {
  if (!snapshot) return true;
  const auto& hash = snapshot->hash;
  return hash.size() == 64 &&
         std::all_of(hash.begin(), hash.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }) &&
         snapshot->size <= snapshot_most;
}

// Takes `state` first and the library lock inside `device_identity`, the order the program's
// locking requires. Both are released on return, before the first request.
core::Result<Value> round_identity(SharedState& shared, std::uint64_t generation) {
  CORE_TRY(auto locked, lock_if_unchanged(shared, generation));
  return device_identity(shared);
}

core::Result<void> register_device(SharedState& shared, const Config& settings, const Value& identity) {
  const Request request = json_put(settings, "device", registration_body(identity));
  auto reply = shared.round_client().send(request, small_reply_most + 1);
  if (!reply) return fail(std::string(messages::registration_unreachable));
  // A 404 here does not stop the round; it counts as done, unlike in `read_response`, where it is
  // an error.
  if (reply->status == 404) return core::ok();
  CORE_CHECK(read_response(std::move(*reply), small_reply_most));
  return core::ok();
}

core::Result<Manifest> fetch_manifest(SharedState& shared, const Config& settings) {
  auto reply = shared.round_client().send(service_request("GET", settings, "manifest"), manifest_reply_most + 1);
  if (!reply) return fail(std::string(messages::storage_unreachable));
  CORE_TRY(const auto body, read_response(std::move(*reply), manifest_reply_most));
  auto manifest = read_manifest(body);
  if (!manifest) return fail(std::string(messages::manifest_invalid));
  // Checked here so that no caller receives a manifest that breaks the rules.
  CORE_CHECK(check_manifest(*manifest));
  return std::move(*manifest);
}

// Keeps an earlier pairing warning and separates the two with a space: "Lokale koppeling volgt
// later: X Agenda bijwerken mislukt: Y".
void append_agenda_failure(std::string& warning, const std::string& message) {
  if (!warning.empty()) warning += ' ';
  warning += std::string(messages::agenda_failed) + message;
}

// The pointer refers into `manifest`, so it is valid only as long as that manifest lives
// unchanged.
const Device* own_device(const Manifest& manifest) {
  const auto own = std::find_if(manifest.devices.begin(), manifest.devices.end(),
                                [&](const Device& d) { return d.id == manifest.device_id; });
  return own == manifest.devices.end() ? nullptr : &*own;
}

}  // namespace

std::string registration_body(const Value& identity) {
  // A member that is missing or is not text becomes JSON null; an empty text stays empty.
  const auto field = [&](const char* key) {
    const std::string* text = core::json::text_member(identity, key);
    return text == nullptr ? Value() : Value(*text);
  };
  return core::json::canonical_text(Value{{"installation_id", field("id")},
                                          {"model", field("model")},
                                          {"name", field("name")},
                                          {"platform", field("platform")}});
}

core::Result<void> check_manifest(const Manifest& manifest) {
  // `max_bytes` must equal this program's own limit exactly; a smaller or larger value is refused
  // too.
  if (manifest.protocol != cloud_tag || manifest.max_bytes != snapshot_most || manifest.devices.empty() ||
      manifest.devices.size() > manifest_devices_most)
    return fail(std::string(messages::manifest_unknown));
  // Views into the manifest's ids, which outlive this set.
  std::set<std::string_view> ids;
  for (const Device& device : manifest.devices) {
    // `insert(...).second` is false for an id seen before, so a duplicate fails the same test as a
    // malformed one. An empty name passes, as the minimum length is 0.
    const bool valid = core::text::is_uuid_text(device.id) && ids.insert(device.id).second &&
                       core::text::valid_text(device.name, 0, device_name_most) && valid_reference(device.current) &&
                       valid_reference(device.previous);
    if (!valid) return fail(std::string(messages::manifest_invalid));
  }
  if (own_device(manifest) == nullptr) return fail(std::string(messages::own_device_unlisted));
  return core::ok();
}

core::Result<void> sync_round(SharedState& shared, const Config& settings, std::uint64_t generation) {
  CORE_TRY(const Value identity, round_identity(shared, generation));
  const std::string* name = core::json::text_member(identity, "name");
  // Without a live library the name is empty, and the round goes on without registering.
  if (name != nullptr && !name->empty()) CORE_CHECK(register_device(shared, settings, identity));
  CORE_TRY(const Manifest manifest, fetch_manifest(shared, settings));
  RoundValues round{manifest, {}, shared.surroundings.monotonic_now(), false};
  // Runs before the merge, and its failure only fills the warning.
  if (auto paired = exchange_pairing(shared, settings, generation); !paired)
    round.warning = pairing_warning(paired.error().message);
  // A failure here returns before the status fields below are written.
  CORE_CHECK(merge_snapshots(shared, settings, generation, round));
  if (auto agenda = fetch_agenda(shared, settings, generation, false); !agenda)
    append_agenda_failure(round.warning, agenda.error().message);
  {
    // The block releases the lock before the upload starts its request.
    CORE_TRY(auto locked, lock_if_unchanged(shared, generation));
    locked->warning = round.warning;
    // The name comes from the manifest, not from the local identity. `own_device` cannot be null
    // here, because `check_manifest` already required the entry.
    locked->name = own_device(manifest)->name;
  }
  return upload_own_snapshot(shared, settings, generation, round);
}

}  // namespace cloud
