/*
 * Settles a conflict in two phases. The request is first read and held against the present heads
 * of the live store, which changes nothing. Then the chosen value is committed and checked on the
 * document that update_library passes to the callback, and an error from any step there is
 * returned to the caller.
 */
#include "core/conflicts/resolve.hpp"

#include <array>
#include <optional>
#include <string>

#include "core/conflicts/messages.hpp"
#include "core/json/record.hpp"
#include "core/scoping/routing.hpp"
#include "core/scopes/scope_check.hpp"
#include "core/sync/commit.hpp"
#include "core/library/item_check.hpp"
#include "core/sync/store_reader.hpp"

namespace core::conflicts {
namespace {

constexpr std::array<std::string_view, 3> request_names{"id", "revision", "heads"};
constexpr json::RecordShape request_shape{"Resolve", request_names, json::Unknown::refuse, request_names.size()};

struct Request {
  std::string key;
  std::string revision;
  sync::RevisionIds heads;
};

// The indexes 0, 1 and 2 follow the order of request_names, so the two must change together.
json::Read<Request> read_request(const json::Value& payload, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(payload, request_shape, notes));
  Request request;
  CORE_TRY(request.key, r.text(0));
  CORE_TRY(request.revision, r.text(1));
  CORE_TRY(const json::Value* heads, r.required(2));
  CORE_TRY(request.heads, sync::revision_ids_from_value(*heads, notes));
  return request;
}

}  // namespace

Result<void> resolve(library::LibraryState& state, const json::Value& payload, const json::Annotations* notes,
                     std::uint64_t wall_clock_ms) {
  const auto request = read_request(payload, notes);
  if (!request) return fail(messages::choose_version);
  const sync::Store& store = scoping::store_for_key(state.document, request->key);
  const auto current = sync::item_heads(store.revisions(), request->key);
  // Heads are compared as a whole: if the user saw a and b and the store now holds a, b and c, the
  // choice is refused, since committing it would bury c unseen.
  if (current.size() < 2 || current != request->heads) return fail(messages::item_changed_read_versions);
  if (!current.contains(request->revision)) return fail(messages::version_not_in_conflict);
  // Both lookups are dereferenced without a test because the checks above proved that the key has
  // heads and that the revision is one of them.
  const json::Value* chosen = store.revisions().find(request->key)->second.find(request->revision)->second.value();
  // No value means that the chosen version is a deletion, which is then committed as one. The
  // callback moves this value away, so it can serve only one run.
  std::optional<json::Value> value = chosen != nullptr ? std::optional<json::Value>(*chosen) : std::nullopt;
  return library::update_library(state, [&](library::Data& copy) -> Result<void> {
    CORE_CHECK(sync::commit_change(scoping::store_for_key(copy, request->key), request->key, copy.actor,
                                   std::move(value), current, wall_clock_ms));
    CORE_CHECK(library::import_values(copy.store));
    return scopes::validate_scopes(copy.scopes);
  });
}

}  // namespace core::conflicts
