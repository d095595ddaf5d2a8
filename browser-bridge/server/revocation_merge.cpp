/*
 * Checks a list of revocations against a snapshot of the configuration, adds the new ones to the
 * live state and tells the app. `merge_revocations` copies the state under the lock,
 * `checked_new_entries` filters and verifies without it, and `commit` locks again to add, save and
 * publish. The state may have changed in between, so `commit` tests for known entries anew.
 */
#include "browser-bridge/server/revocation_merge.hpp"

#include <algorithm>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/records.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "core/text/uuid.hpp"

namespace browser_bridge::server {

namespace {

// Id and issuer together identify an entry; a different time, signature or certificate does not
// make it new.
bool holds(const std::vector<Revocation>& list, const Revocation& entry) {
  return std::any_of(list.begin(), list.end(),
                     [&](const Revocation& r) { return r.id == entry.id && r.issuer == entry.issuer; });
}

bool well_formed(const Revocation& r, std::uint64_t now) {
  return core::text::is_uuid_text(r.id) && core::text::is_uuid_text(r.issuer) && r.at != 0 &&
         r.at <= now + clock_tolerance && r.certificate.size() <= max_certificate &&
         r.intermediate.size() <= max_certificate;
}

// Needs `identity.bundle` to be set, which `merge_revocations` ensures. The public key comes out
// of the verified certificate, so the chain and scope checks precede the signature check.
core::Result<void> check_entry(const Config& config, const Revocation& entry) {
  const auto& identity = config.identity;
  const auto& bundle = *identity.bundle;
  CORE_TRY(const auto signer, verify_bridge_certificate(bundle.root, entry.intermediate, entry.certificate,
                                                        bridge_host_name(entry.issuer, identity.service), entry.at));
  if (signer.scope.namespace_ != bundle.namespace_ || signer.scope.service != identity.service ||
      signer.scope.id != entry.issuer)
    return core::fail(messages::revocation_other_band);
  return verify_signature(signer.public_key, revocation_message(entry), entry.signature);
}

// The entries of `list` that are new to `config`, each checked.
core::Result<std::vector<Revocation>> checked_new_entries(const Config& config, std::vector<Revocation> list,
                                                          std::uint64_t now) {
  std::vector<Revocation> kept;
  for (auto& entry : list) {
    if (holds(config.revoked, entry)) continue;
    if (!well_formed(entry, now)) return core::fail(messages::revocation_invalid);
    // `at` may lie a little ahead of `now`. With `now` 1000 and `at` 1005 the unsigned difference
    // would wrap to a huge number and drop a fresh entry, hence the first comparison.
    if (now > entry.at && now - entry.at > revocation_kept) continue;
    CORE_CHECK(check_entry(config, entry));
    kept.push_back(std::move(entry));
  }
  return kept;
}

core::Result<std::vector<Revocation>> commit(BridgeShared& bridge, std::vector<Revocation> kept, std::uint64_t now) {
  CORE_TRY(auto state, lock_state(bridge.state));
  auto copy = *state;
  // Testing against the growing copy also drops an entry that stands twice in the incoming list.
  for (auto& entry : kept)
    if (!holds(copy.revoked, entry)) copy.revoked.push_back(std::move(entry));
  // Counts old and new together: 500 stored and 13 new make 513, over the limit of 512, and
  // nothing is saved or published.
  if (copy.revoked.size() > max_revocations) return core::fail(messages::revocation_history_full);
  CORE_CHECK(save_config(bridge.path, copy, now));
  *state = copy;
  return std::move(copy.revoked);
}

}  // namespace

std::string revocation_message(const Revocation& revocation) {
  return signed_message(revocation_tag, {revocation.issuer, revocation.id, std::to_string(revocation.at)});
}

core::Result<void> merge_revocations(BridgeShared& bridge, std::vector<Revocation> list) {
  if (list.size() > max_revocations) return core::fail(messages::too_many_revocations);
  Config config;
  {
    CORE_TRY(auto state, lock_state(bridge.state));
    config = *state;
  }
  if (!config.identity.bundle) return core::fail(messages::bridge_not_arranged);
  const auto now = bridge.clock();
  CORE_TRY(auto kept, checked_new_entries(config, std::move(list), now));
  if (kept.empty()) return {};
  CORE_TRY(const auto revoked, commit(bridge, std::move(kept), now));
  // The state lock went with `commit`, so the hooks run without it.
  for (const auto& entry : revoked) bridge.hooks->grant_revoked(entry.issuer, entry.id);
  return {};
}

}  // namespace browser_bridge::server
