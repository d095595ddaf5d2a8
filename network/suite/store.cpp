/*
 * Reads a profile from the data folder, stores a first one, and swaps in a renamed member. Both
 * writers compare what is stored with what the caller expects, then write and flush a complete
 * temporary file, and only then give it the profile's name: through a hard link for a first save,
 * through a rename for a member change. Reading parses and validates before a profile is handed
 * out. Nothing is kept in memory between calls; the files are the only shared state.
 */
#include "network/suite/store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/files/atomic_write.hpp"
#include "core/files/messages.hpp"
#include "core/files/read_limited.hpp"
#include "core/text/uuid.hpp"
#include "network/owned_file.hpp"
#include "network/random_uuid.hpp"
#include "network/write_whole.hpp"
#include "platform/data_folder.hpp"

namespace network {
namespace {

using core::files::LimitedRead;

constexpr const char* invalid_stored = "Bandidentiteit ongeldig; niets vervangen";

using File = OwnedFile;

// The messages of one operation's temporary file.
struct TemporaryTexts {
  // Covers everything up to the write: the random id, creating the file and filling it.
  // `not_durable` covers the flush and the close after it.
  const char* not_saved;
  const char* not_durable;
};

// ".suite-<uuid>.tmp", created new, written and flushed; its path.
core::Result<std::string> write_temporary(const std::string& folder, const Profile& profile,
                                          const TemporaryTexts& texts) {
  // The random name keeps simultaneous writers apart. The file lies in the target folder because
  // `link` and `rename` cannot cross file systems.
  const auto uuid = random_uuid();
  if (!uuid) return core::fail(texts.not_saved);
  const auto path = platform::file_in(folder, ".suite-" + core::text::uuid_to_text(*uuid) + ".tmp");
  File file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file.valid()) return core::fail(texts.not_saved);
  if (write_whole(file.get(), profile_text(profile)) != 0) {
    (void)::unlink(path.c_str());
    return core::fail(texts.not_saved);
  }
  // Flushed before the caller gives it the final name, so that name should not lead to
  // half-written contents after a power loss.
  if (::fsync(file.get()) != 0 || !file.close()) {
    (void)::unlink(path.c_str());
    return core::fail(texts.not_durable);
  }
  return path;
}

// What one of the two files holds: its text, or none when it is absent.
core::Result<std::optional<std::string>> read_profile_file(const std::string& path, const char* unreadable) {
  auto file = core::files::read_limited(path, profile_file_limit);
  switch (file.outcome) {
    case LimitedRead::Outcome::text: return std::optional<std::string>(std::move(file.text));
    case LimitedRead::Outcome::absent: return std::optional<std::string>();
    // A file above 4096 bytes counts as an invalid identity, not as a read error, so the caller's
    // own message is not used.
    case LimitedRead::Outcome::too_large: return core::fail(invalid_stored);
    case LimitedRead::Outcome::unreadable: break;
  }
  return core::fail(unreadable);
}

// Flushes the folder's entries, since syncing a file does not cover its name. The result is
// ignored: the change is already in place by then.
void flush_folder(const std::string& folder) {
  File directory(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.valid()) (void)::fsync(directory.get());
}

// Leaves out `member` and `revision`, which a rename changes.
bool same_access(const Profile& a, const Profile& b) {
  return a.namespace_name == b.namespace_name && a.installation_id == b.installation_id && a.device_id == b.device_id;
}

// Steps 6 and 7 of a rename: keep the current file as the previous copy,
// then move the new one into place (or the old one back).
core::Result<void> swap_in(const std::string& folder, const std::string& temporary) {
  const auto current = platform::file_in(folder, profile_file_name);
  const auto previous = platform::file_in(folder, previous_profile_file_name);
  if ((::unlink(previous.c_str()) != 0 && errno != ENOENT) || ::rename(current.c_str(), previous.c_str()) != 0) {
    (void)::unlink(temporary.c_str());
    return core::fail("Vorige identiteit niet bewaard");
  }
  if (::rename(temporary.c_str(), current.c_str()) != 0) {
    // Kept before the clean-up calls below, which can overwrite `errno`.
    const int error = errno;
    (void)::rename(previous.c_str(), current.c_str());
    (void)::unlink(temporary.c_str());
    return core::fail(core::files::os_error_text(error));
  }
  flush_folder(folder);
  return core::ok();
}

}  // namespace

core::Result<std::optional<Profile>> load_suite_profile(const std::string& folder) {
  CORE_TRY(auto text, read_profile_file(platform::file_in(folder, profile_file_name),
                                        "Bestaande bandidentiteit niet leesbaar; niets vervangen"));
  // Only an absent file leads to the previous copy; an unreadable or oversized one ends the load
  // with its error.
  if (!text) {
    CORE_TRY(text, read_profile_file(platform::file_in(folder, previous_profile_file_name),
                                     "Vorige bandidentiteit niet leesbaar"));
    if (!text) return std::optional<Profile>();
  }
  auto profile = parse_profile(*text);
  if (!profile) return core::fail(invalid_stored);
  CORE_CHECK(validate_suite_profile(*profile));
  return std::optional<Profile>(std::move(*profile));
}

core::Result<void> save_suite_profile(const std::string& folder, const Profile& profile) {
  CORE_CHECK(validate_suite_profile(profile));
  CORE_TRY(const auto stored, load_suite_profile(folder));
  if (stored) {
    if (suite_identity_eq(*stored, profile)) return core::ok();
    return core::fail("Dit toestel heeft al een andere vaste bandidentiteit. Bestaande gegevens blijven behouden.");
  }
  // Reached only when nothing is stored, so a refused save does not create the folder.
  if (!platform::create_data_folder(folder)) return core::fail(core::files::messages::storage_unavailable);
  CORE_TRY(
      const auto temporary,
      write_temporary(folder, profile, {"Bandidentiteit niet opgeslagen", "Bandidentiteit niet duurzaam opgeslagen"}));
  const auto path = platform::file_in(folder, profile_file_name);
  // A `rename` here would silently replace a profile that another process stored after the load
  // above.
  const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
  const int error = errno;
  (void)::unlink(temporary.c_str());
  if (linked) {
    flush_folder(folder);
    return core::ok();
  }
  // `EEXIST` alone means a lost race; other errors are reported as they are.
  if (error != EEXIST) return core::fail("Bandidentiteit niet opgeslagen: " + core::files::os_error_text(error));
  // Another app stored a profile meanwhile; it stands.
  CORE_TRY(const auto now_stored, load_suite_profile(folder));
  // When two apps save the same profile at once, the loser finds an equal one here and succeeds
  // too.
  if (now_stored && suite_identity_eq(*now_stored, profile)) return core::ok();
  return core::fail("Bandidentiteit is intussen gewijzigd; niets vervangen");
}

core::Result<void> rename_suite_member(const std::string& folder, const Profile& current, const Profile& next) {
  CORE_CHECK(validate_suite_profile(current));
  CORE_CHECK(validate_suite_profile(next));
  // The revision must strictly rise: 0 to 1 passes, 1 to 1 is refused.
  if (!same_access(current, next) || next.revision <= current.revision)
    return core::fail("Naamwissel hoort niet bij dezelfde bestaande bandtoegang");
  const auto lock_path = platform::file_in(folder, edit_lock_file_name);
  // Stays open until the function returns, so the lock spans the load, the comparison and the
  // swap. The lock file is left in the folder: deleting it would let another process lock a new
  // file of the same name meanwhile.
  const File lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock.valid()) return core::fail("Bandidentiteit bezet");
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return core::fail("Bandidentiteit wordt al bijgewerkt");

  // Read again under the lock, because the caller's `current` may be outdated by now.
  CORE_TRY(const auto stored, load_suite_profile(folder));
  if (!stored || !suite_identity_eq(*stored, current)) return core::fail("De vaste gebruiker is intussen gewijzigd");
  CORE_TRY(const auto temporary,
           write_temporary(folder, next, {"Naamwissel niet opgeslagen", "Naamwissel niet duurzaam opgeslagen"}));
  return swap_in(folder, temporary);
}

}  // namespace network
