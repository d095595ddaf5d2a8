#pragma once
// One sync round: the device registration, the manifest and its checks, the
// pairing exchange, the snapshot loop, the agenda when due, the status
// fields and the own snapshot's upload, in this order. No step is retried;
// a failure ends the round with its message, and what earlier steps merged
// stays merged. The round holds no lock during a request and records
// nothing once the link changed (its checkpoints).

#include <cstdint>

#include "cloud/records.hpp"
#include "cloud/shared_state.hpp"
#include "core/result.hpp"

namespace cloud {

[[nodiscard]] core::Result<void> sync_round(SharedState& shared, const Config& settings, std::uint64_t generation);

// The manifest's own rules: its protocol, `max_bytes` 6,291,456, 1 to 128
// devices, each with a UUID id given once, a name of at most 80 characters
// without control characters, snapshot hashes of 64 lower-case hexadecimal
// digits and sizes of at most 6,291,456 bytes; this device listed.
[[nodiscard]] core::Result<void> check_manifest(const Manifest& manifest);

// The registration body: the identity's `id` as `installation_id`, its
// `model`, `name` and `platform`, in key order, null where it has none.
[[nodiscard]] std::string registration_body(const core::json::Value& identity);

}  // namespace cloud
