/*
 * Reads the device code and the leader from the onboarding answer and makes two dependent fetches
 * with the same token. `snapshot_route` stands between them: it turns the manifest into the route
 * of the leader's snapshot, or into the message that says which part was missing. The snapshot
 * becomes a store only after it has been parsed and checked, and the first failure ends the load.
 */
#include "app/online/leader_library.hpp"

#include <algorithm>

#include "app/online/messages.hpp"
#include "core/library/item_check.hpp"
#include "core/sync/package.hpp"
#include "core/text/utf8.hpp"
#include "network/suite/members.hpp"

namespace app {
namespace {

using core::fail;
using core::json::Value;
namespace messages = online::messages;

// Bounds in bytes, 256 KiB and 6 MiB; a body of exactly the bound is still accepted.
constexpr std::size_t manifest_most = 262'144;
constexpr std::size_t snapshot_most = 6'291'456;

// The result points into `object`, so it holds only while that value lives unchanged. A member
// whose value is JSON null gives a pointer, not `nullptr`.
const Value* member(const Value& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// 36 characters, hyphens at 8, 13, 18 and 23, hexadecimal digits elsewhere.
bool is_hyphenated_uuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? text[i] != '-' : !core::text::is_hex_digit(text[i])) return false;
  }
  return true;
}

bool is_hex_hash(const std::string& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), core::text::is_hex_digit);
}

// The first object of the leader's installation with an object `current`.
const Value* leader_entry(const Value& devices, const std::string& leader) {
  // An entry that fails a test is passed over rather than ending the search, so a later entry of
  // the same installation can still match.
  for (const Value& entry : devices) {
    const std::string* installation = core::json::text_member(entry, "installation_id");
    const Value* current = member(entry, "current");
    if (installation != nullptr && *installation == leader && current != nullptr && current->is_object()) return &entry;
  }
  return nullptr;
}

core::Result<std::string> snapshot_route(const Value& manifest, const std::string& leader) {
  const Value* devices = member(manifest, "devices");
  if (devices == nullptr || !devices->is_array()) return fail(std::string(messages::devices_missing));
  const Value* entry = leader_entry(*devices, leader);
  if (entry == nullptr) return fail(std::string(messages::leader_not_online));
  const std::string* id = core::json::text_member(*entry, "id");
  if (id == nullptr) return fail(std::string(messages::source_missing));
  // The dereference relies on `leader_entry`, which returns only an entry whose `current` is an
  // object.
  const std::string* hash = core::json::text_member(*member(*entry, "current"), "hash");
  if (hash == nullptr) return fail(std::string(messages::version_missing));
  // Both texts become path segments of the next request. Their fixed shapes leave no room for a
  // slash, dot or question mark that would change the route.
  if (!is_hyphenated_uuid(*id) || !is_hex_hash(*hash)) return fail(std::string(messages::source_invalid));
  return "snapshots/" + *id + "/" + *hash;
}

}  // namespace

core::Result<core::sync::Store> load_leader_library(const Value& body, const DocumentClient& client) {
  const std::string* code = core::json::text_member(body, "code");
  if (code == nullptr) return fail(std::string(messages::code_missing));
  const auto label = network::suite::access_code_prefix;
  if (!code->starts_with(label)) return fail(std::string(messages::unknown_origin));
  const std::string token = code->substr(label.size());
  CORE_TRY(const Value manifest, cloud_get_json("manifest", token, manifest_most, client));
  // The leader is looked up after the manifest fetch, so a failed fetch is reported before a
  // missing leader.
  const Value* pairing = member(body, "pairing");
  const std::string* leader = pairing != nullptr ? core::json::text_member(*pairing, "leader") : nullptr;
  if (leader == nullptr) return fail(std::string(messages::leader_missing));
  CORE_TRY(const std::string route, snapshot_route(manifest, *leader));
  CORE_TRY(Value snapshot, cloud_get_json(route, token, snapshot_most, client));
  auto store = core::sync::package_from_value(std::move(snapshot));
  if (!store) return fail(std::string(messages::package_invalid));
  // A store that parses can still fail here.
  CORE_CHECK(core::library::validate_and_import(*store));
  return std::move(store).value();
}

}  // namespace app
