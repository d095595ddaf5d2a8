#include "peer/steps/library_exchange.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "core/sync/store_reader.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"

namespace peer {

using core::json::Value;

// The live store is what "sync/export" answers, read back: a copy of it
// shares its items and their kept texts, where the action would build a
// JSON value of the whole library and the reading would hash every revision
// of it again.
core::Result<core::sync::Store> export_library(const SessionContext& context) {
  CORE_TRY(BandAccess held, lock_band_state(context.parts.band, context.link_generation));
  std::optional<core::sync::Store> store;
  CORE_CHECK(with_live_library(context.parts.library, [&](core::view::LibraryAccess& access) -> core::Result<Value> {
    store = access.live().document().store;
    return Value();
  }));
  return std::move(*store);
}

core::Result<void> import_library(const SessionContext& context, core::sync::Store package) {
  bool changed = false;
  {
    CORE_TRY(BandAccess held, lock_band_state(context.parts.band, context.link_generation));
    CORE_CHECK(with_live_library(context.parts.library, [&](core::view::LibraryAccess& access) -> core::Result<Value> {
      const std::string before = access.library_digest();
      CORE_CHECK(access.import_store(package));
      changed = access.library_digest() != before;
      return Value();
    }));
  }
  if (!changed) return core::ok();
  return announce_change(context.parts.band);
}

core::Result<void> announce_change(PeerShared& shared) {
  shared.changed.store(true);
  std::shared_ptr<const CloudWakeHook> hook;
  {
    CORE_TRY(auto slot, lock_state(shared.cloud_wake_hook));
    hook = *slot;
  }
  if (hook && *hook) (*hook)();
  return core::ok();
}

namespace {

OutText written_package(core::sync::Store package) {
  auto kept = std::make_shared<const core::sync::Store>(std::move(package));
  core::json::PieceText text;
  core::sync::append_store_text(text, *kept);
  return OutText(std::move(text), std::move(kept));
}

}  // namespace

// Written under the lock: the sessions that a change starts ask at once,
// and the first one's text serves them all. A lock that a holder left by
// an exception may hold a half-made entry: the package is then written
// anew, and not kept.
OutText package_message(PeerShared& band, core::sync::Store package) {
  const core::sync::Store::Stamp stamp = package.stamp();
  WrittenPackage replaced;  // freed after the lock is released
  auto written = band.written_package.lock();
  if (written.poisoned()) return written_package(std::move(package));
  if (written->text && written->stamp == stamp) return *written->text;
  OutText message = written_package(std::move(package));
  replaced = std::exchange(*written, WrittenPackage{stamp, message});
  return message;
}

std::string package_text(const core::sync::Store& package) { return written_package(package).text(); }

core::Result<core::sync::Store> read_package(std::string_view text, const core::sync::Store* known) {
  auto store = core::sync::read_store(text, network::wire::max_message, known);
  if (!store) return core::fail(std::string(network::wire::messages::data_unrecognised));
  return std::move(store).value();
}

}  // namespace peer
