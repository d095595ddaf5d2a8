/*
 * Keeps confirmed profile documents in one JSON file that is loaded and parsed anew on every call.
 * A read takes the lock, loads the file and looks up one key, or searches a key prefix when no
 * member is named. A write holds the same lock from loading to replacing the file, so two writers
 * in this process cannot lose each other's entry. Between calls, memory holds only the lock, its
 * broken mark and the counter for temporary names.
 */
#include "app/member_profile/profile_cache.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <mutex>

#include "app/member_profile/identity_checks.hpp"
#include "core/crypto/sha256.hpp"
#include "core/files/atomic_write.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/reader.hpp"

namespace app::member_profile {
namespace {

using core::json::Value;

// Keeps neighbouring parts apart: without it, "ab" followed by "c" and "a" followed by "bc" would
// make the same key.
constexpr char separator = '\0';

// The lock and its broken mark: a holder left by an exception sets it.
struct CacheLock {
  std::mutex mutex;
  // Read and written only while the mutex is held, and never set back to false.
  bool broken = false;
};

// A function-local static is built once, on first use, even when several threads arrive together.
CacheLock& cache_lock() {
  static CacheLock lock;
  return lock;
}

// Holds the cache lock for one scope and notices when that scope is left by an exception. It
// compares the number of exceptions in flight at its start and end: 0 then 1 marks the lock
// broken, while 1 then 1, for a holder made during another unwinding, does not.
class Held {
 public:
  Held() : held_(cache_lock().mutex), exceptions_(std::uncaught_exceptions()) {}
  // The body runs before held_ is destroyed, so the mark is set while the mutex is still locked.
  ~Held() {
    if (std::uncaught_exceptions() > exceptions_) cache_lock().broken = true;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  [[nodiscard]] bool usable() const { return !cache_lock().broken; }

 private:
  std::lock_guard<std::mutex> held_;
  int exceptions_;
};

// The temporary file is made new, never reused: a name that exists already
// belongs to someone else.
class ExclusiveSteps final : public core::files::FileSteps {
 public:
  int create(const char* path) const override {
    // O_EXCL makes the open fail on an existing name, a symbolic link included. Mode 0600 keeps
    // the file to its owner, and O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
};

bool fits(std::string_view text) { return !text.empty() && text.size() <= longest_name; }

std::string cache_path(const std::string& data_dir) { return data_dir + "/" + std::string(cache_file_name); }

// The cache in the file, when it is one.
std::optional<Value> load(const std::string& data_dir) {
  const auto read = core::files::read_limited(cache_path(data_dir), cache_most_bytes);
  // Every outcome but text counts as having no cache; a reader then finds nothing and a writer
  // starts an empty one.
  if (read.outcome != core::files::LimitedRead::Outcome::text) return std::nullopt;
  auto read_cache = core::json::read(read.text, cache_most_bytes);
  if (!read_cache || !read_cache->is_object()) return std::nullopt;
  Value cache = std::move(read_cache).value();
  const auto version = cache.find("version");
  const auto documents = cache.find("documents");
  // The kind is tested before the value is taken, since converting 1.5 to an integer could cut it
  // to 1 and let it pass.
  if (version == cache.end() || core::json::number_kind(*version) != core::json::NumberKind::unsigned_integer ||
      version->get<std::uint64_t>() != 1 || documents == cache.end() || !documents->is_object())
    return std::nullopt;
  return cache;
}

// The process id separates running processes and the counter separates calls: process 41 uses
// names ending in -41-0.tmp, then -41-1.tmp. The file lies in the cache's own folder, so the
// rename stays within one directory.
std::string next_temporary(const std::string& data_dir) {
  static std::atomic<std::uint64_t> counter{0};
  return data_dir + "/.member-profile-cache-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

void store(const std::string& data_dir, const Value& cache) {
  const auto text = cache.dump();
  // A larger text would be refused by load on the next call, so the old file is left in place
  // instead.
  if (text.size() > cache_most_bytes) return;
  const auto temporary = next_temporary(data_dir);
  static const ExclusiveSteps steps;
  if (!core::files::replace_file(cache_path(data_dir), temporary, text, steps)) ::unlink(temporary.c_str());
}

// Entries with the same prefix lie together in key order, so lower_bound finds the first one and
// the first key without the prefix ends the search. An entry whose document does not match is
// passed over, and the search goes on.
std::optional<Value> first_of_roster(const core::json::Object& documents, const std::string& prefix,
                                     std::string_view namespace_name) {
  for (auto it = documents.lower_bound(prefix); it != documents.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    if (document_matches(it->second, "", namespace_name)) return it->second;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> cache_entry_key(std::string_view token, std::string_view namespace_name,
                                           std::string_view member, std::string_view profile_key) {
  if (!fits(namespace_name) || !fits(member)) return std::nullopt;
  std::string key = core::crypto::sha256_hex(token);
  // The member must stay last: read_profile_cache rebuilds all parts before it as a search prefix
  // when no member is named.
  for (const auto part : {profile_key, namespace_name, member}) key.append(1, separator).append(part);
  return key;
}

std::optional<Value> read_profile_cache(const std::string& data_dir, std::string_view token, std::string_view member,
                                        std::string_view namespace_name, std::string_view profile_key) {
  // The holder needs a name to live until the function returns; an unnamed temporary would release
  // the lock at once.
  const Held held;
  if (!held.usable()) return std::nullopt;
  const auto cache = load(data_dir);
  if (!cache) return std::nullopt;
  // load has already confirmed that "documents" exists; indexing a const object with a missing key
  // would not be allowed.
  const auto& documents = (*cache)["documents"];
  if (member.empty()) {
    std::string prefix = core::crypto::sha256_hex(token);
    for (const auto part : {profile_key, namespace_name}) prefix.append(1, separator).append(part);
    // The closing separator stops the prefix for namespace "band" from also matching entries of
    // "band2".
    return first_of_roster(documents.get_ref<const core::json::Object&>(), prefix + separator, namespace_name);
  }
  const auto key = cache_entry_key(token, namespace_name, member, profile_key);
  if (!key) return std::nullopt;
  const auto it = documents.find(*key);
  if (it == documents.end()) return std::nullopt;
  return *it;
}

void write_profile_cache(const std::string& data_dir, std::string_view token,
                         const std::optional<browser_bridge::server::LocalAccess>& ticket, const Value& document) {
  const Held held;
  if (!held.usable()) return;
  const auto* namespace_name = core::json::text_member(document, "namespace");
  const auto* member = core::json::text_member(document, "member");
  if (namespace_name == nullptr || member == nullptr) return;
  const auto profile_key = ticket ? local_profile_key(*ticket) : std::nullopt;
  const auto key =
      cache_entry_key(token, *namespace_name, *member, profile_key.value_or(std::string(native_profile_key)));
  if (!key) return;
  auto cache = load(data_dir).value_or(Value{{"documents", Value::object()}, {"version", 1}});
  auto& documents = cache["documents"];
  // An existing key is overwritten and leaves the count as it was. A new key on top of 32 makes
  // 33, and the loop then drops the smallest key, which can be the one just added.
  documents[*key] = document;
  while (documents.size() > cache_most_documents) documents.erase(documents.begin());
  store(data_dir, cache);
}

}  // namespace app::member_profile
