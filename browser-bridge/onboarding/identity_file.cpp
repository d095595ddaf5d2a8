/*
 * Reads the device's identity from its file, or makes one when the file is absent. A new record
 * goes to a temporary file and is then linked to the real name, which succeeds for one creator
 * only. A creator that finds the name taken drops its own identity and goes round the loop again
 * to read the stored one.
 */
#include "browser-bridge/onboarding/identity_file.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

#include "browser-bridge/onboarding/messages.hpp"
#include "browser-bridge/server/pem.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/text/base64.hpp"
#include "network/random_uuid.hpp"

namespace browser_bridge::onboarding {
namespace {

using core::fail;
using core::files::LimitedRead;

constexpr IdentitySteps system_steps;

core::Result<Identity> identity_from_text(std::string_view text) {
  const auto document = core::json::read_document(text, max_identity_file_bytes);
  if (!document) return fail(messages::key_invalid);
  constexpr std::array<std::string_view, 2> names = {"id", "key"};
  const auto& value = document->value;
  const std::string* id = core::json::text_member(value, "id");
  const std::string* key = core::json::text_member(value, "key");
  // A duplicate `id` or `key` is refused, since it would leave open which of the two values
  // counts.
  if (id == nullptr || key == nullptr || document->notes.duplicate_in(value, names) != nullptr)
    return fail(messages::key_invalid);
  return Identity{*id, *key};
}

core::Result<Identity> new_identity() {
  const auto id = network::random_uuid();
  const auto block = server::first_pem_block(server::new_bridge_key_pem());
  if (!id || !block) return fail(messages::key_not_made);
  return Identity{core::text::uuid_to_text(*id), core::text::base64_encode(block->der)};
}

// `taken` is no failure: another creator was first, and the caller reads its file.
enum class Linked { stored, taken };

// Writes the record under a name of its own and links it to `path`. The
// temporary name goes in every case; a durable folder makes the link last.
core::Result<Linked> store_new(const std::string& folder, const std::string& path, const Identity& identity,
                               const IdentitySteps& steps) {
  const auto unique = network::random_uuid();
  if (!unique) return fail(messages::key_not_made);
  // The temporary file sits in the same folder because a hard link can't cross file systems; the
  // random part keeps creators apart.
  const std::string temporary =
      (std::filesystem::path(folder) / (".onboarding-key-" + core::text::uuid_to_text(*unique) + ".tmp")).string();
  const auto written = core::files::write_temporary(temporary, identity_text(identity), steps);
  const int linked = written ? steps.link(temporary.c_str(), path.c_str()) : -1;
  // Saved at once, because the unlink below may overwrite errno. The value only counts when the
  // link was tried, so the next check also asks for `written`.
  const int link_error = errno;
  (void)steps.unlink(temporary.c_str());
  if (written && linked != 0 && link_error == EEXIST) return Linked::taken;
  if (!written || linked != 0) return fail(messages::key_not_stored);
  const int dir = steps.open_folder(folder.c_str());
  // EINVAL is accepted as the answer of a file system that can't flush a folder; other errors
  // count as not durable.
  const bool durable = dir >= 0 && (steps.flush_folder(dir) == 0 || errno == EINVAL);
  if (dir >= 0) (void)steps.close(dir);
  if (!durable) return fail(messages::key_not_stored);
  return Linked::stored;
}

}  // namespace

int IdentitySteps::link(const char* from, const char* to) const { return ::link(from, to); }
int IdentitySteps::unlink(const char* path) const { return ::unlink(path); }

const IdentitySteps& system_identity_steps() { return system_steps; }

std::string identity_text(const Identity& identity) {
  std::string text = "{\"id\":";
  core::json::append_string(text, identity.id);
  text += ",\"key\":";
  // Quoting goes through append_string, so special characters in a value can't break the JSON.
  core::json::append_string(text, identity.key);
  return text + '}';
}

core::Result<Identity> load_or_create_identity(const std::string& folder, const IdentitySteps& steps) {
  const std::string path = (std::filesystem::path(folder) / identity_file_name).string();
  // Runs again only after `taken`. If the file has gone by then, the read finds it absent and a
  // new identity is made.
  while (true) {
    const LimitedRead read = core::files::read_limited(path, max_identity_file_bytes);
    switch (read.outcome) {
      case LimitedRead::Outcome::text: return identity_from_text(read.text);
      // Too large or unreadable ends here and does not fall through to creation; only an absent
      // file leads to a new key.
      case LimitedRead::Outcome::too_large: return fail(messages::key_invalid);
      case LimitedRead::Outcome::unreadable: return fail(messages::key_unreadable);
      case LimitedRead::Outcome::absent: break;
    }
    if (!core::files::create_folders(folder)) return fail(messages::app_storage_unavailable);
    CORE_TRY(const Identity identity, new_identity());
    CORE_TRY(const Linked linked, store_new(folder, path, identity, steps));
    if (linked == Linked::stored) return identity;
  }
}

}  // namespace browser_bridge::onboarding
