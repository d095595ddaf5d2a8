/*
 * Reads, checks, prunes and writes the file of local web sessions. Loading goes from limited read
 * to JSON document to record to validity check, and a failure at any step gives a message instead
 * of a partial store. Saving turns the whole store into text and replaces the file in one step.
 * The functions hold no state and take no lock, so callers must guard the store they pass in.
 */
#include "browser-bridge/local_http/session_store.hpp"

#include <algorithm>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/messages.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/record_table.hpp"
#include "core/text/utf8.hpp"

namespace browser_bridge::local_http {
namespace {

namespace json = core::json;
using core::fail;
using server::LocalAccess;

// Serves both used_from_value and append_used, so the member names read and written stay the same.
constexpr auto used_table = json::record_table<Used>(
    "Used", json::Unknown::refuse, 2, json::member("expires", &Used::expires), json::member("digest", &Used::digest));

json::Read<std::map<std::string, LocalAccess>> sessions_from_value(const json::Value& v,
                                                                   const json::Annotations* notes) {
  return json::map_from_value<LocalAccess>(v, notes, server::local_access_from_json, "LocalAccess");
}
json::Read<std::map<std::string, Used>> used_from_value(const json::Value& v, const json::Annotations* notes) {
  const auto one = [](const json::Value& item, const json::Annotations* n) {
    return json::read_record(used_table, item, n);
  };
  return json::map_from_value<Used>(v, notes, one, "Used");
}

void append_sessions(std::string& out, const std::map<std::string, LocalAccess>& sessions) {
  json::ObjectText object(out);
  for (const auto& [key, ticket] : sessions) server::write_local_access(ticket, object.member(key));
  object.close();
}
void append_used(std::string& out, const std::map<std::string, Used>& used) {
  json::ObjectText object(out);
  for (const auto& [key, entry] : used) json::append_record_text(used_table, object.member(key), entry);
  object.close();
}

// The order matters: store_from_value fetches members by their position here, 0 for version, 1 for
// sessions and 2 for used.
constexpr std::string_view store_members[] = {"version", "sessions", "used"};
constexpr json::RecordShape store_shape{"LocalWebSessions", store_members, json::Unknown::refuse, 3};

json::Read<LocalWebSessions> store_from_value(const json::Value& v, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(v, store_shape, notes));
  LocalWebSessions out;
  // The range makes the cast to eight bits lossless. A version of 2 passes here and is refused
  // later by valid_store, while 256 already fails here, so the two give different messages.
  CORE_TRY(const auto version, r.unsigned_number(0, 255));
  out.version = static_cast<std::uint8_t>(version);
  using Sessions = std::map<std::string, LocalAccess>;
  using UsedMap = std::map<std::string, Used>;
  CORE_TRY(out.sessions, r.nested<Sessions>(1, sessions_from_value));
  CORE_TRY(out.used, r.nested<UsedMap>(2, used_from_value));
  return out;
}

}  // namespace

// Checks length and digits only; whether a session exists under the key is for the caller to look
// up.
bool is_session_key(std::string_view key) {
  return key.size() == 64 && std::all_of(key.begin(), key.end(), core::text::is_hex_digit);
}

namespace {

// Applies the same limits that opening a session keeps: with 128 sessions, at most 384 used
// entries fit under the total of 512. The keys of used entries are not checked.
bool valid_store(const LocalWebSessions& store) {
  return store.version == 1 && store.sessions.size() <= max_sessions &&
         store.sessions.size() + store.used.size() <= max_entries &&
         std::all_of(store.sessions.begin(), store.sessions.end(),
                     [](const auto& s) { return is_session_key(s.first); });
}

}  // namespace

std::string sessions_text(const LocalWebSessions& store) {
  std::string out;
  json::ObjectText object(out);
  object.number("version", store.version);
  append_sessions(object.member("sessions"), store.sessions);
  append_used(object.member("used"), store.used);
  object.close();
  return out;
}

// Text that does not parse or has the wrong shape is reported as damaged; a well-formed store that
// breaks the version, count or key rules is reported as invalid.
core::Result<LocalWebSessions> sessions_from_text(std::string_view text) {
  auto document = json::read_document(text, max_store_bytes);
  if (!document) return fail(messages::sessions_damaged);
  auto store = store_from_value(document->value, &document->notes);
  if (!store) return fail(messages::sessions_damaged);
  if (!valid_store(*store)) return fail(messages::sessions_invalid);
  return std::move(store).value();
}

void prune_sessions(LocalWebSessions& store, std::uint64_t now) {
  // The end time itself counts as ended: an entry with expires 1000 is kept at 999 and dropped at
  // 1000.
  std::erase_if(store.used, [&](const auto& entry) { return entry.second.expires <= now; });
  std::erase_if(store.sessions, [&](const auto& entry) {
    const auto claims = server::parse_local_claims(entry.second.payload);
    // The test for missing claims must come first, since the second half reads through them.
    return !claims || claims->expires <= now;
  });
}

std::string sessions_path(const std::string& bridge_path) {
  const auto folder = core::files::parent_folder(bridge_path);
  // A bridge path without a folder gives the bare file name, which is relative to the working
  // directory.
  return folder.empty() ? "local-web.json" : folder + "/local-web.json";
}

// Takes the path of the bridge's own file and derives the store's path from it, unlike
// load_sessions, which is given the store's path directly.
core::Result<void> save_sessions(const LocalWebSessions& store, const std::string& bridge_path,
                                 const core::files::FileSteps& steps) {
  const auto text = sessions_text(store);
  // Checked before anything is written, because load_sessions refuses a file above the same limit
  // and the sessions would be lost to the next start.
  if (text.size() > max_store_bytes) return fail(messages::sessions_full);
  const auto path = sessions_path(bridge_path);
  if (!core::files::replace_file(path, core::files::temporary_path(path), text, steps))
    return fail(messages::session_not_saved);
  return core::ok();
}

core::Result<LocalWebSessions> load_sessions(const std::string& path) {
  auto read = core::files::read_limited(path, max_store_bytes);
  switch (read.outcome) {
    // Only an absent file counts as an empty store. The other outcomes must stay failures, or a
    // later save would replace a file whose contents were never read.
    case core::files::LimitedRead::Outcome::absent: return LocalWebSessions{};
    case core::files::LimitedRead::Outcome::unreadable: return fail(messages::sessions_unopenable);
    case core::files::LimitedRead::Outcome::too_large: return fail(messages::sessions_too_large);
    case core::files::LimitedRead::Outcome::text: break;
  }
  return sessions_from_text(read.text);
}

}  // namespace browser_bridge::local_http
