#pragma once
// The round's snapshot steps: the download of one snapshot with its checks,
// the loop that merges the listed snapshots not merged yet (at most 40 s of
// it per round), and the upload of this device's own snapshot when it
// differs from the one online.

#include <cstdint>
#include <string>
#include <variant>

#include "cloud/records.hpp"
#include "cloud/shared_state.hpp"
#include "core/result.hpp"
#include "core/sync/store.hpp"

namespace cloud {

struct RoundValues {
  const Manifest& manifest;
  std::string warning;
  MonotonicTime loop_start;
  bool own_unusable = false;
};

// The download of one snapshot: its store (checked by core), unusable (its
// size, hash or content is not what the manifest says; no message), or the
// message of a failed fetch. Read beside `known` (the library's store, or
// null), whose revisions the store read shares; the outcome is the same.
struct Unusable {};
using Download = std::variant<core::sync::Store, Unusable, core::Failure>;
[[nodiscard]] Download download_snapshot(SharedState& shared, const Config& settings, const std::string& device_id,
                                         const Snapshot& reference, const core::sync::Store* known = nullptr);

[[nodiscard]] core::Result<void> merge_snapshots(SharedState& shared, const Config& settings, std::uint64_t generation,
                                                 RoundValues& round);

[[nodiscard]] core::Result<void> upload_own_snapshot(SharedState& shared, const Config& settings,
                                                     std::uint64_t generation, const RoundValues& round);

}  // namespace cloud
