/*
 * Answers whether an update exists, from the cache or by fetching the manifest and passing it to
 * evaluate_manifest. check_for_update stores each fetched result, failures included, under a key
 * of app, platform and running version; latest_cached_version later reads that same entry without
 * fetching.
 */
#include "network/updates/check.hpp"

#include <algorithm>

#include "core/json/reader.hpp"
#include "network/updates/manifest.hpp"
#include "network/updates/messages.hpp"
#include "network/updates/release_rules.hpp"

namespace network::updates {
namespace {

using core::json::Value;
using namespace std::chrono_literals;

constexpr std::size_t max_manifest_bytes = 65'536;
constexpr auto failure_lifetime = 600s;
constexpr auto answer_lifetime = 21'600s;

// The limit itself is stale: a failure 599 seconds old is still used, one of 600 is not.
bool still_fresh(const CheckCache::Entry& entry, std::chrono::steady_clock::time_point now) {
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - entry.stored);
  return age < (entry.result.ok() ? answer_lifetime : failure_lifetime);
}

core::Result<Value> fetch_manifest(std::string_view platform, std::string_view running_version, bool force,
                                   const Fetch& fetch) {
  std::string text;
  // One byte past the limit tells an oversized manifest from a full one.
  const auto keep = [&text](int status, std::string_view piece) {
    // Pieces that come with an error status are not collected.
    if (status < 200 || status > 299) return false;
    // With 65,530 bytes held and a piece of 100, 7 are added, giving 65,537, and the result is
    // false. The text never grows beyond that, so the subtraction cannot wrap below zero.
    text.append(piece.substr(0, std::min(piece.size(), max_manifest_bytes + 1 - text.size())));
    return text.size() <= max_manifest_bytes;
  };
  const Fetched answer = fetch({.url = manifest_url(),
                                .accept = "application/json",
                                .timeout = 5s,
                                .connect_timeout = std::nullopt,
                                .direct_only = !force},
                               keep);
  using Outcome = Fetched::Outcome;
  if (answer.outcome == Outcome::no_client) return core::fail(messages::check_client_failed);
  if (answer.outcome == Outcome::no_answer) return core::fail(messages::no_connection);
  // Status and size are tested before completeness: keep may have refused the body for either
  // reason, and the user should get that message, not the one for a broken transfer.
  if (answer.status < 200 || answer.status > 299) return core::fail(messages::server_unavailable);
  if (text.size() > max_manifest_bytes) return core::fail(messages::manifest_too_large);
  if (answer.outcome != Outcome::complete) return core::fail(messages::manifest_incomplete);
  const auto manifest = core::json::read(text, max_manifest_bytes);
  if (!manifest.ok()) return core::fail(messages::manifest_unrecognised);
  return evaluate_manifest(*manifest, app_id, platform, running_version);
}

}  // namespace

// Returns a copy, so the caller can use the entry after the lock is released.
std::optional<CheckCache::Entry> CheckCache::find(const std::string& key) const {
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void CheckCache::store(const std::string& key, Entry entry) {
  const std::lock_guard lock(mutex_);
  entries_.insert_or_assign(key, std::move(entry));
}

CheckCache& check_cache() {
  // Created at first use; C++ makes that initialisation happen once, even with several threads.
  static CheckCache cache;
  return cache;
}

std::string cache_key(std::string_view platform, std::string_view running_version) {
  return std::string(app_id) + ":" + std::string(platform) + ":" + std::string(running_version);
}

std::optional<std::string> latest_cached_version(std::string_view platform, std::string_view running_version,
                                                 const CheckCache& cache) {
  const auto entry = cache.find(cache_key(platform, running_version));
  if (!entry || !entry->result.ok()) return std::nullopt;
  const Value& state = entry->result.value();
  // A state that is no object gets end() too, so the next line handles both cases.
  const auto release = state.is_object() ? state.find("release") : state.end();
  if (release == state.end()) return std::nullopt;
  const auto* version = core::json::text_member(*release, "version");
  return version ? std::optional<std::string>(*version) : std::nullopt;
}

core::Result<Value> check_for_update(std::string_view platform, std::string_view running_version, bool force,
                                     const CheckServices& services) {
  const std::string key = cache_key(platform, running_version);
  if (!force) {
    auto entry = services.cache->find(key);
    // `entry` is a private copy, so moving its result out leaves the cache as it was.
    if (entry && still_fresh(*entry, services.clock())) return std::move(entry->result);
  }
  // No lock is held here, so two threads that both miss will both fetch, and the later store wins.
  auto result = fetch_manifest(platform, running_version, force, services.fetch);
  // The clock is read again after the fetch, so the age counts from the answer and not from the
  // request.
  services.cache->store(key, {services.clock(), result});
  return result;
}

}  // namespace network::updates
