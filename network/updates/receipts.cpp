/*
 * Keeps a JSON list of finished desktop downloads inside their folder, so that pruning deletes
 * only files that are recorded, old and unchanged. Each update reads the list, filters it and
 * writes it back whole. The public functions that touch the disk take one shared mutex and then
 * call the unlocked helpers; calling each other while holding it would deadlock, as the mutex is
 * not recursive. Entries that fail validation are dropped on reading and so vanish with the next
 * write.
 */
#include "network/updates/receipts.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include "core/files/atomic_write.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "network/updates/file_check.hpp"
#include "network/updates/file_names.hpp"
#include "network/updates/messages.hpp"
#include "network/updates/release_rules.hpp"

namespace network::updates {
namespace {

using core::json::Value;

// A receipts file of thousands of downloads still fits.
constexpr std::size_t max_receipts_bytes = 4 * 1024 * 1024;

// One mutex serves all folders. It orders threads of this process only, not other processes.
std::mutex& receipts_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::string receipts_path(const std::string& folder) { return folder + "/" + std::string(receipts_file_name); }

// The name rule matters most: pruning builds a path to delete from it.
bool is_valid_receipt(const Value& entry, std::string_view app) {
  if (!entry.is_object()) return false;
  const auto* name = core::json::text_member(entry, "name");
  const auto* sha256 = core::json::text_member(entry, "sha256");
  const auto size = entry.find("size");
  return name != nullptr && is_managed_file_name(app, *name) && sha256 != nullptr && is_sha256_text(*sha256) &&
         size != entry.end() && valid_size(*size);
}

// The caller holds the mutex. A missing or oversized file reads as an empty list, so a first
// download simply starts a new one.
std::vector<Value> read_unlocked(const std::string& folder, std::string_view app) {
  const auto file = core::files::read_limited(receipts_path(folder), max_receipts_bytes);
  if (file.outcome != core::files::LimitedRead::Outcome::text) return {};
  return parse_receipts(file.text, app);
}

// The caller holds the mutex. `files` replaces the stored list entirely, so entries to be kept
// must be in it.
core::Result<void> write_unlocked(const std::string& folder, const std::vector<Value>& files) {
  // The canonical writer cannot fail, so the receipts are always made.
  const std::string text = core::json::canonical_text(Value{{"files", Value(files)}, {"schema", 1}});
  const std::string path = receipts_path(folder);
  if (!core::files::replace_file(path, core::files::temporary_path(path), text).ok())
    return core::fail(messages::receipts_not_saved);
  return core::ok();
}

// "/a/b.zip" gives "b.zip", a bare "b.zip" gives itself, and "/a/" gives none.
std::optional<std::string> last_component(const std::string& path) {
  const auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

// An absent member becomes an empty value instead of an error; is_valid_receipt does not look at
// `version`, so a receipt without one stays usable.
Value receipt_member(const Value& release, std::string_view key) {
  const auto it = release.is_object() ? release.find(key) : release.end();
  return it == release.end() ? Value() : *it;
}

// Whether the file was last changed before `cut_off`; none when its
// metadata cannot be read.
std::optional<bool> older_than(const std::string& path, std::int64_t cut_off) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // A file changed exactly at the cut-off is not older.
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) < cut_off;
}

// The system clock, since the result is compared with file times, which also count from the Unix
// epoch.
std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::vector<Value> parse_receipts(std::string_view text, std::string_view app) {
  const auto document = core::json::read(text, max_receipts_bytes);
  if (!document.ok() || !document->is_object()) return {};
  const auto schema = document->find("schema");
  if (schema == document->end() || core::json::number_kind(*schema) != core::json::NumberKind::unsigned_integer ||
      schema->get<std::uint64_t>() != 1)
    return {};
  const auto files = document->find("files");
  if (files == document->end() || !files->is_array()) return {};
  std::vector<Value> valid;
  // A bad entry is left out on its own; its neighbours survive.
  for (const Value& entry : *files)
    if (is_valid_receipt(entry, app)) valid.push_back(entry);
  return valid;
}

// The lock ends with the return, so the list is a snapshot. To add an entry use record_receipt,
// which holds the lock from reading to writing.
std::vector<Value> read_receipts(const std::string& folder, std::string_view app) {
  const std::lock_guard lock(receipts_mutex());
  return read_unlocked(folder, app);
}

core::Result<void> write_receipts(const std::string& folder, const std::vector<Value>& files) {
  const std::lock_guard lock(receipts_mutex());
  return write_unlocked(folder, files);
}

core::Result<void> record_receipt(const std::string& folder, std::string_view app, const std::string& final_path,
                                  const Value& release) {
  const auto name = last_component(final_path);
  if (!name) return core::fail(messages::invalid_file_name);
  if (!is_managed_file_name(app, *name)) return core::fail(messages::outside_managed_folder);
  // Held across both read and write; otherwise two downloads finishing together could each write a
  // list lacking the other's entry.
  const std::lock_guard lock(receipts_mutex());
  std::vector<Value> files;
  // Drops an earlier receipt of the same name, so a repeated download leaves one entry, now last
  // in the list.
  for (Value& entry : read_unlocked(folder, app))
    if (entry["name"] != *name) files.push_back(std::move(entry));
  files.push_back(Value{{"name", *name},
                        {"sha256", receipt_member(release, "sha256")},
                        {"size", receipt_member(release, "size")},
                        {"version", receipt_member(release, "version")}});
  return write_unlocked(folder, files);
}

// Walks the receipts, not the folder, so a file without a receipt is left alone.
void prune_downloads(const std::string& folder) {
  const std::int64_t cut_off = unix_now() - prune_age_seconds;
  const std::lock_guard lock(receipts_mutex());
  std::vector<Value> kept;
  for (Value& entry : read_unlocked(folder, app_id)) {
    // Reading has already ensured that the name is text without a slash, so the path stays
    // directly inside `folder`.
    const std::string path = folder + "/" + entry["name"].get<std::string>();
    const auto old = older_than(path, cut_off);
    // Age comes first because matching hashes the whole file. A file whose metadata cannot be read
    // counts as not old and keeps its receipt, as does one whose content has changed. A symbolic
    // link stays too, since the hashing refuses to open it.
    if (old.value_or(false) && file_matches_release(path, entry)) {
      (void)::unlink(path.c_str());
      continue;
    }
    kept.push_back(std::move(entry));
  }
  (void)write_unlocked(folder, kept);
}

}  // namespace network::updates
