/*
 * Brings the library and the online snapshots together within one round. `merge_snapshots` walks
 * the manifest's devices, downloads what is not yet recorded as merged, checks it and imports it,
 * falling back to a device's previous snapshot when the current one is unusable.
 * `upload_own_snapshot` then exports the library and sends it if its hash differs from the listed
 * one. Network requests run without the state lock, so each step takes the lock anew with the
 * round's generation and ends the round if the link has changed.
 */
#include "cloud/snapshots.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

#include "cloud/constants.hpp"
#include "cloud/library_calls.hpp"
#include "cloud/messages.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/library/item_check.hpp"
#include "core/sync/package.hpp"

namespace cloud {
namespace {

using core::fail;
using core::json::Value;

// Compared before each device only, so a download already under way is not cut short by it.
constexpr auto loop_budget = std::chrono::seconds(40);

bool holds(const std::map<std::string, std::string>& map, const std::string& id, const std::string& hash) {
  const auto found = map.find(id);
  return found != map.end() && found->second == hash;
}

// Gives the lock back on return, so a download can follow; `merge` must therefore check the
// generation again.
core::Result<bool> recorded(SharedState& shared, std::uint64_t generation, bool imported, const std::string& id,
                            const std::string& hash) {
  CORE_TRY(auto locked, lock_if_unchanged(shared, generation));
  return holds(imported ? locked->imported : locked->unusable, id, hash);
}

// Merges `store` and records it as imported under `hash`; the notifier is
// told when the library's digest moved.
core::Result<void> merge(SharedState& shared, std::uint64_t generation, const std::string& id, const std::string& hash,
                         const core::sync::Store& store) {
  bool changed = false;
  {
    // Held across the import, so the settings cannot be replaced between the check and the record
    // of the hash. The library's lock comes second, as the lock order asks.
    CORE_TRY(auto locked, lock_if_unchanged(shared, generation));
    // As "sync/import" takes it in, without writing the store out as a
    // value for the action to read back, or the state view of its reply.
    CORE_CHECK(with_library(shared, [&](core::view::LibraryAccess& library) -> core::Result<Value> {
      const std::string before = library.library_digest();
      CORE_CHECK(library.import_store(store));
      // Reached only after a successful import; a failed one leaves the hash unrecorded and the
      // snapshot is tried again.
      locked->imported[id] = hash;
      changed = library.library_digest() != before;
      return Value();
    }));
  }
  // Placed after the block so that a notifier which takes `state`, as `request_sync` does, does
  // not meet this thread's own lock.
  if (changed) CORE_CHECK(notify_library_changed(shared));
  return core::ok();
}

// The library's store as it stands (sharing its items), none where there is
// no library: most of a band's snapshot is what the library holds already,
// and a snapshot read beside it shares those revisions and their checks.
std::optional<core::sync::Store> library_store(SharedState& shared) {
  // Copied out so that no library lock is held during the download. A failure is ignored, since an
  // empty result only means reading the snapshot without shared revisions.
  std::optional<core::sync::Store> store;
  (void)with_library(shared, [&](core::view::LibraryAccess& library) -> core::Result<Value> {
    if (const auto* live = library.live_library()) store = live->document().store;
    return Value();
  });
  return store;
}

// Gives a body's memory back to the room it came from, once it is read.
class KeptRoom {
 public:
  // `body` must outlive this object, as the destructor moves from it; declaring the object after
  // the body ensures that on every return path.
  KeptRoom(std::string& room, std::string& body) : room_(room), body_(body) {}
  KeptRoom(const KeptRoom&) = delete;
  KeptRoom& operator=(const KeptRoom&) = delete;
  ~KeptRoom() { room_ = std::move(body_); }

 private:
  std::string& room_;
  std::string& body_;
};

// One reference of a device: merged, found unusable, or the round's end.
enum class Outcome { merged, unusable };
// A failed fetch or import comes back as an error and ends the round, while an unusable snapshot
// is a normal outcome that the caller handles.
core::Result<Outcome> fetch_and_merge(SharedState& shared, const Config& settings, std::uint64_t generation,
                                      const std::string& id, const Snapshot& reference) {
  const auto known = library_store(shared);
  auto download = download_snapshot(shared, settings, id, reference, known ? &*known : nullptr);
  if (auto* failure = std::get_if<core::Failure>(&download)) return core::unexpected(std::move(*failure));
  if (std::holds_alternative<Unusable>(download)) return Outcome::unusable;
  CORE_CHECK(merge(shared, generation, id, reference.hash, std::get<core::sync::Store>(download)));
  return Outcome::merged;
}

// Needs `device.current` to be set. The hash is recorded so that later rounds skip the download,
// but the warning and the fallback to the previous snapshot are repeated each time.
core::Result<void> unusable_current(SharedState& shared, const Config& settings, std::uint64_t generation,
                                    RoundValues& round, const Device& device) {
  {
    CORE_TRY(auto locked, lock_if_unchanged(shared, generation));
    locked->unusable[device.id] = device.current->hash;
  }
  round.warning = std::string(messages::unusable_snapshot);
  // Makes `upload_own_snapshot` refuse, so this device's unusable snapshot is not overwritten in
  // this round.
  if (device.id == round.manifest.device_id) round.own_unusable = true;
  if (!device.previous) return core::ok();
  CORE_TRY(const bool merged, recorded(shared, generation, true, device.id, device.previous->hash));
  if (merged) return core::ok();
  // An unusable previous snapshot is not recorded: later rounds try it again.
  CORE_CHECK(fetch_and_merge(shared, settings, generation, device.id, *device.previous));
  return core::ok();
}

core::Result<void> merge_device(SharedState& shared, const Config& settings, std::uint64_t generation,
                                RoundValues& round, const Device& device) {
  CORE_TRY(const bool merged, recorded(shared, generation, true, device.id, device.current->hash));
  if (merged) return core::ok();
  // A current snapshot known as unusable skips only its download. With current hash B in
  // `unusable` and previous hash A not in `imported`, the code goes straight on to fetch A.
  CORE_TRY(const bool unusable, recorded(shared, generation, false, device.id, device.current->hash));
  if (!unusable) {
    CORE_TRY(const Outcome outcome, fetch_and_merge(shared, settings, generation, device.id, *device.current));
    if (outcome == Outcome::merged) return core::ok();
  }
  return unusable_current(shared, settings, generation, round, device);
}

// The hash of this text decides whether an upload is needed, so both branches must give the same
// text for the same store.
core::Result<std::string> export_bytes(SharedState& shared, std::uint64_t generation) {
  CORE_TRY(auto locked, lock_if_unchanged(shared, generation));
  std::string bytes;
  CORE_CHECK(with_library(shared, [&](core::view::LibraryAccess& library) -> core::Result<Value> {
    // The "sync/export" value written out, made from the texts the store keeps.
    if (const auto* live = library.live_library()) {
      bytes = core::sync::export_value_text(live->document().store);
      return Value();
    }
    CORE_TRY(const Value package, library.run_action("sync/export", Value::object()));
    bytes = core::json::canonical_text(package);
    return Value();
  }));
  if (bytes.empty()) return fail(std::string(messages::export_failed));
  return bytes;
}

// A good status is not enough: the reply must name the very hash that was sent before the upload
// counts as done.
core::Result<void> confirm_upload(Reply reply, const std::string& hash) {
  CORE_TRY(const auto body, read_response(std::move(reply), small_reply_most));
  const auto confirmation = parse_json_body(body);
  if (!confirmation) return fail(std::string(messages::confirmation_invalid));
  const std::string* stored = core::json::text_member(confirmation->value, "hash");
  if (stored == nullptr || *stored != hash) return fail(std::string(messages::upload_unconfirmed));
  return core::ok();
}

}  // namespace

Download download_snapshot(SharedState& shared, const Config& settings, const std::string& device_id,
                           const Snapshot& reference, const core::sync::Store* known) {
  Request request = service_request("GET", settings, "snapshots/" + device_id + "/" + reference.hash);
  request.hash_body = true;
  request.body_room = &shared.snapshot_room;
  // One byte above the limit lets `read_response` tell a body that is too long from one that just
  // fits.
  auto reply = shared.round_client().send(request, snapshot_most + 1);
  if (!reply) return core::Failure{std::string(messages::storage_unreachable)};
  // Taken before the reply is moved into `read_response`.
  const auto digest = reply->body_sha256;
  auto body = read_response(std::move(*reply), snapshot_most);
  if (!body) return body.take_error();
  // The body's memory serves the next download too.
  const KeptRoom kept(shared.snapshot_room, *body);
  // The size is compared first, which spares the hash when it already differs. The body is hashed
  // here only if the reply brought no digest.
  if (body->size() != reference.size ||
      core::crypto::to_hex(digest ? *digest : core::crypto::sha256(*body)) != reference.hash)
    return Unusable{};
  auto store = core::sync::package_from_text(*body, known);
  if (!store) return Unusable{};
  const auto checked =
      known ? core::library::import_values(*store, *known) : core::library::validate_and_import(*store);
  if (!checked) return Unusable{};
  return std::move(store).value();
}

core::Result<void> merge_snapshots(SharedState& shared, const Config& settings, std::uint64_t generation,
                                   RoundValues& round) {
  for (const Device& device : round.manifest.devices) {
    // Running out of time fails the round, but devices merged so far stay in `imported`, so the
    // next round goes on from there.
    if (shared.surroundings.monotonic_now() - round.loop_start > loop_budget)
      return fail(std::string(messages::loop_too_long));
    // A device without a current snapshot has nothing to merge.
    if (!device.current) continue;
    CORE_CHECK(merge_device(shared, settings, generation, round, device));
  }
  return core::ok();
}

core::Result<void> upload_own_snapshot(SharedState& shared, const Config& settings, std::uint64_t generation,
                                       const RoundValues& round) {
  if (round.own_unusable) return fail(std::string(messages::own_snapshot_unusable));
  CORE_TRY(const std::string bytes, export_bytes(shared, generation));
  const auto& devices = round.manifest.devices;
  const auto own =
      std::find_if(devices.begin(), devices.end(), [&](const Device& d) { return d.id == round.manifest.device_id; });
  if (own == devices.end()) return fail(std::string(messages::own_device_missing));
  // With nothing online yet this is "none", which no hexadecimal hash equals, so the first upload
  // always goes ahead.
  const std::string expected = own->current ? own->current->hash : "none";
  const std::string hash = core::crypto::sha256_hex(bytes);
  // The online copy already has this content, so no request is sent.
  if (hash == expected) return core::ok();
  { CORE_TRY(auto locked, lock_if_unchanged(shared, generation)); }
  Request request = json_put(settings, "snapshot", bytes);
  // The condition ties the upload to the snapshot listed in the manifest, so the service can
  // refuse it if another one has taken its place.
  request.headers.emplace_back("If-Match", expected);
  auto reply = shared.round_client().send(request, small_reply_most + 1);
  if (!reply) return fail(std::string(messages::upload_broken));
  CORE_CHECK(confirm_upload(std::move(*reply), hash));
  // If the link changed during the upload, nothing is recorded and the round fails.
  CORE_TRY(auto locked, lock_if_unchanged(shared, generation));
  // `merge_device` finds this hash in the next round and does not download the device's own
  // snapshot.
  locked->imported[own->id] = hash;
  return core::ok();
}

}  // namespace cloud
