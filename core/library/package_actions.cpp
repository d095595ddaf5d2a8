#include "core/library/package_actions.hpp"

#include <string_view>
#include <utility>

#include "core/library/item_check.hpp"
#include "core/library/messages.hpp"
#include "core/sync/merge.hpp"
#include "core/sync/package.hpp"

namespace core::library {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

// Checked on its own, then joined and merged into a copy of the store; the
// document with it replaces the live one only once it is saved. A package
// that brings nothing new (a band peer's answer, mostly) leaves the store
// as it was, and so the file: it is not written again.
Result<ImportCounts> import_store(LibraryState& state, const sync::Store& incoming) {
  CORE_CHECK(import_values(incoming, state.document.store));
  ImportCounts counts;
  sync::Store merged = state.document.store;
  CORE_TRY(counts.added, sync::check_same_library(merged, incoming));
  CORE_TRY(counts.latest_joined, sync::merge_store(merged));
  if (merged.stamp() == state.document.store.stamp()) return counts;
  CORE_CHECK(update_library(state, [&](Data& copy) -> Result<void> {
    copy.store = std::move(merged);
    return ok();
  }));
  return counts;
}

json::Value export_library(const Data& document) { return sync::export_package(document.store); }

json::Value export_library_text(const Data& document) { return json::Value(sync::export_text(document.store)); }

Result<ImportCounts> import_package(LibraryState& state, json::Value payload) {
  // A payload without `store` holds null there, which is no package.
  // Most of a package is what the library holds already: those revisions
  // are shared, not made again.
  auto incoming = sync::package_from_value(payload.is_object() ? std::move(payload["store"]) : json::Value(),
                                           &state.document.store);
  if (!incoming) return fail(messages::sync_package_invalid);
  return import_store(state, *incoming);
}

Result<sync::Store> read_package_text(std::string_view text, const sync::Store* known) {
  if (text.size() > sync::max_package_text_bytes) return fail(messages::sync_package_too_large);
  if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
  auto incoming = sync::package_from_text(text, known);
  if (!incoming) return fail(messages::sync_package_invalid);
  return std::move(*incoming);
}

// Read against the library's own store, as `import_package` reads a value:
// the revisions both hold are shared, and a canonical text is read mostly by
// comparing bytes.
Result<ImportCounts> import_package_text(LibraryState& state, std::string_view text) {
  CORE_TRY(const sync::Store incoming, read_package_text(text, &state.document.store));
  return import_store(state, incoming);
}

Result<ImportCounts> import_text_payload(LibraryState& state, const json::Value& payload) {
  const json::Value* member = nullptr;
  if (payload.is_object())
    if (const auto it = payload.find("text"); it != payload.end()) member = &*it;
  if (member == nullptr || !member->is_string()) return fail(messages::sync_text_missing);
  return import_package_text(state, member->get_ref<const std::string&>());
}

json::Value import_reply(const ImportCounts& counts, json::Value state) {
  return json::Value{{"added", counts.added}, {"latest_joined", counts.latest_joined}, {"state", std::move(state)}};
}

}  // namespace core::library
