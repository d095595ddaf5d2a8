/*
 * Turns the bridge's stored configuration into JSON text and back, and puts it on disk. One
 * constexpr record table per stored struct drives the reading, the value tree and the direct text,
 * and the tables nest: a Config holds an Identity, which may hold a Bundle. Loading runs from the
 * limited read through config_from_text, saving from drop_ended through config_text to the file
 * replacement. The queries at the end work on the Config passed in and take no lock themselves.
 */
#include "browser-bridge/server/config.hpp"

#include <algorithm>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/record_table.hpp"
#include "core/text/uuid.hpp"
#include "network/random_uuid.hpp"

namespace browser_bridge::server {
namespace {

namespace json = core::json;
using core::fail;
using json::Unknown;

// Unknown members are skipped in the web service's answer and in the stored identity alike,
// because both are read through this table. A skipped member has no field in Bundle and so is gone
// at the next save.
constexpr auto bundle_table = json::record_table<Bundle>(
    "Bundle", Unknown::skip, 12, json::member("protocol", &Bundle::protocol), json::member("id", &Bundle::id),
    json::member("hostname", &Bundle::hostname), json::member("namespace", &Bundle::namespace_),
    json::member("service", &Bundle::service), json::member("role", &Bundle::role),
    json::member("certificate", &Bundle::certificate), json::member("intermediate", &Bundle::intermediate),
    json::member("root", &Bundle::root), json::member("root_hash", &Bundle::root_hash),
    json::member("expires_at", &Bundle::expires_at), json::member("profile_url", &Bundle::profile_url));

void append_bundle(std::string& out, const Bundle& b) { json::append_record_text(bundle_table, out, b); }

// A stored identity with an unlisted member is refused, and config_from_text then reports the
// whole file as damaged; extra members pass only inside its bundle.
constexpr auto identity_table = json::record_table<Identity>(
    "Identity", Unknown::refuse, 4, json::member("id", &Identity::id), json::member("service", &Identity::service),
    json::member("key", &Identity::key),
    json::nested("bundle", &Identity::bundle, bundle_from_value, bundle_value).text_by(append_bundle));

json::Read<Identity> identity_from_value(const json::Value& v, const json::Annotations* notes) {
  return json::read_record(identity_table, v, notes);
}
json::Value identity_value(const Identity& i) { return json::record_to_value(identity_table, i); }
void append_identity(std::string& out, const Identity& i) { json::append_record_text(identity_table, out, i); }

constexpr auto issued_table = json::record_table<Issued>(
    "Issued", Unknown::refuse, 4, json::member("browser", &Issued::browser), json::member("name", &Issued::name),
    json::member("member", &Issued::member), json::member("expires", &Issued::expires));

using IssuedMap = std::map<std::string, Issued>;

json::Read<Issued> one_issued(const json::Value& v, const json::Annotations* notes) {
  return json::read_record(issued_table, v, notes);
}
json::Read<IssuedMap> issued_from_value(const json::Value& v, const json::Annotations* notes) {
  return json::map_from_value<Issued>(v, notes, one_issued, "Issued");
}
// Has to give the same members as append_issued, which writes the text without building a value; a
// change to one belongs in the other too.
json::Value issued_value(const IssuedMap& map) {
  json::Value out = json::Value::object();
  for (const auto& [key, issued] : map) out[key] = json::record_to_value(issued_table, issued);
  return out;
}
void append_issued(std::string& out, const IssuedMap& map) {
  json::ObjectText object(out);
  for (const auto& [key, issued] : map) json::append_record_text(issued_table, object.member(key), issued);
  object.close();
}

constexpr auto revocation_table = json::record_table<Revocation>(
    "Revocation", Unknown::refuse, 6, json::member("id", &Revocation::id), json::member("issuer", &Revocation::issuer),
    json::member("at", &Revocation::at), json::member("signature", &Revocation::signature),
    json::member("certificate", &Revocation::certificate), json::member("intermediate", &Revocation::intermediate));

json::Read<Revocation> revocation_from_value(const json::Value& v, const json::Annotations* notes) {
  return json::read_record(revocation_table, v, notes);
}
json::Read<std::vector<Revocation>> revoked_from_value(const json::Value& v, const json::Annotations* notes) {
  return json::list_from_value<Revocation>(v, notes, revocation_from_value, "Revocation");
}
json::Value revocation_value(const Revocation& r) { return json::record_to_value(revocation_table, r); }
void append_revocation(std::string& out, const Revocation& r) { json::append_record_text(revocation_table, out, r); }

constexpr auto config_table = json::record_table<Config>(
    "Config", Unknown::refuse, 4,
    json::nested("identity", &Config::identity, identity_from_value, identity_value).text_by(append_identity),
    json::member("enabled", &Config::enabled),
    json::nested("issued", &Config::issued, issued_from_value, issued_value).text_by(append_issued),
    json::nested("revoked", &Config::revoked, revoked_from_value, &json::list_to_value<revocation_value, Revocation>)
        .text_by(&json::append_list_text<append_revocation, Revocation>));

void drop_ended(Config& copy, std::uint64_t now) {
  std::erase_if(copy.issued, [&](const auto& entry) { return entry.second.expires <= now; });
  // The test now > r.at comes first because the subtraction is unsigned: a moment in the future
  // would otherwise wrap to a huge age and be erased. A revocation from second 1000 is kept
  // through second 15,553,300 and goes one second later.
  std::erase_if(copy.revoked, [&](const Revocation& r) { return now > r.at && now - r.at > revocation_kept; });
}

// Saves before it returns, so that an identity which could not be stored is not handed out and the
// next start finds the same key. The bundle starts empty and the switch on.
core::Result<Config> new_config(const std::string& path, std::uint64_t now, const core::files::FileSteps& steps) {
  const auto id = network::random_uuid();
  auto key = new_bridge_key_pem();
  if (!id || key.empty()) return fail(messages::key_not_made);
  Config config{Identity{core::text::uuid_to_text(*id), std::string(setlist_service), std::move(key), std::nullopt}};
  CORE_CHECK(save_config(path, config, now, steps));
  return config;
}

}  // namespace

json::Value bundle_value(const Bundle& b) { return json::record_to_value(bundle_table, b); }

json::Read<std::vector<Revocation>> read_revocations(const json::Value& value, const json::Annotations* notes) {
  return revoked_from_value(value, notes);
}

json::Value revocations_to_json(const std::vector<Revocation>& list) {
  return json::list_to_value<revocation_value, Revocation>(list);
}

json::Read<Bundle> parse_bundle(std::string_view text) {
  CORE_TRY(const auto document, json::read_document(text, max_store_bytes));
  return bundle_from_value(document.value, &document.notes);
}

json::Read<Bundle> bundle_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(bundle_table, value, notes);
}

std::string config_text(const Config& config) {
  std::string out;
  json::append_record_text(config_table, out, config);
  return out;
}

// Unreadable JSON and a record that breaks the table's rules give the same message. The identity
// is checked once the structure has passed: another service, or an id that is not a UUID text,
// gets its own message and is so told apart from damage.
core::Result<Config> config_from_text(std::string_view text) {
  auto document = json::read_document(text, max_store_bytes);
  if (!document) return fail(messages::config_damaged);
  auto config = json::read_record(config_table, document->value, &document->notes);
  if (!config) return fail(messages::config_damaged);
  if (config->identity.service != setlist_service || !core::text::is_uuid_text(config->identity.id))
    return fail(messages::config_identity_invalid);
  return std::move(config).value();
}

core::Result<void> save_config(const std::string& path, Config& copy, std::uint64_t now,
                               const core::files::FileSteps& steps) {
  const auto folder = core::files::parent_folder(path);
  if (folder.empty()) return fail(messages::storage_missing);
  if (!core::files::create_folders(folder)) return fail(messages::storage_unavailable);
  // Runs before the text is made, so that ended entries take no room under the size limit. It
  // changes the caller's copy, and that change stays even when a later step fails.
  drop_ended(copy, now);
  const auto text = config_text(copy);
  // Checked before the file is replaced, against the same limit load_config reads with, so a
  // configuration that has grown too large leaves the old file in place.
  if (text.size() > max_store_bytes) return fail(messages::config_full);
  if (!core::files::replace_file(path, core::files::temporary_path(path), text, steps))
    return fail(messages::config_not_saved);
  return core::ok();
}

core::Result<Config> load_config(const std::string& path, std::uint64_t now, const core::files::FileSteps& steps) {
  auto read = core::files::read_limited(path, max_store_bytes);
  switch (read.outcome) {
    case core::files::LimitedRead::Outcome::absent: return new_config(path, now, steps);
    case core::files::LimitedRead::Outcome::unreadable: return fail(messages::config_unreadable);
    case core::files::LimitedRead::Outcome::too_large: return fail(messages::config_too_large);
    case core::files::LimitedRead::Outcome::text: break;
  }
  // Nothing is dropped on loading: ended grants and old revocations stay in the Config until the
  // next save, so readers compare the times themselves.
  return config_from_text(read.text);
}

// Both fields have to match: a revocation of the same id by another issuer does not count.
bool is_revoked(const Config& config, std::string_view id, std::string_view issuer) {
  return std::any_of(config.revoked.begin(), config.revoked.end(),
                     [&](const Revocation& r) { return r.id == id && r.issuer == issuer; });
}

// Counts by end time alone, so a grant this bridge has revoked still takes a place until it ends.
// With three unexpired grants, one of them revoked by this bridge, this gives 3 while
// live_grant_ids gives two ids.
std::size_t live_grant_count(const Config& config, std::uint64_t now) {
  return static_cast<std::size_t>(
      std::count_if(config.issued.begin(), config.issued.end(), [&](const auto& e) { return e.second.expires > now; }));
}

std::vector<std::string> live_grant_ids(const Config& config, std::uint64_t now) {
  std::vector<std::string> ids;
  for (const auto& [id, issued] : config.issued)
    if (issued.expires > now && !is_revoked(config, id, config.identity.id)) ids.push_back(id);
  return ids;
}

}  // namespace browser_bridge::server
