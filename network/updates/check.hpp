#pragma once
// The update check: the maker's manifest, fetched and evaluated for this
// app and a platform, behind a process-wide cache.
//
// Unforced checks answer from the cache while its entry is young: a good
// answer for 6 hours, a failure for 10 minutes. Every fetch, forced or not,
// replaces the entry. The cache lock is held only to look up and to store,
// never across the request. Blocking; any thread of the blocking pool.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/updates/fetch.hpp"

namespace network::updates {

using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

class CheckCache {
 public:
  struct Entry {
    std::chrono::steady_clock::time_point stored;
    core::Result<core::json::Value> result;
  };

  [[nodiscard]] std::optional<Entry> find(const std::string& key) const;
  void store(const std::string& key, Entry entry);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

// The process-wide cache.
[[nodiscard]] CheckCache& check_cache();

// "zezododa:<platform>:<running version>".
[[nodiscard]] std::string cache_key(std::string_view platform, std::string_view running_version);

// The `version` of the release that the cached check of this build found;
// none without an entry, for a failure or without a release. Age does not
// matter and nothing is fetched.
[[nodiscard]] std::optional<std::string> latest_cached_version(std::string_view platform,
                                                               std::string_view running_version,
                                                               const CheckCache& cache = check_cache());

struct CheckServices {
  Fetch fetch;
  MonotonicClock clock = [] { return std::chrono::steady_clock::now(); };
  CheckCache* cache = &check_cache();
};

// An update state (see manifest.hpp) or the check's message.
[[nodiscard]] core::Result<core::json::Value> check_for_update(std::string_view platform,
                                                               std::string_view running_version, bool force,
                                                               const CheckServices& services);

}  // namespace network::updates
