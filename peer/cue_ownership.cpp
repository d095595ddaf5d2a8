/*
 * Reconciles the ownership in the library's band binding with the copy in the settings. The group
 * is compared first, so a binding of another band stops the call before any history is looked at.
 * A disagreement between the histories is no error: it comes back as an ownership marked as a
 * conflict.
 */
#include "peer/cue_ownership.hpp"

#include <algorithm>

#include "peer/config/discovery.hpp"
#include "peer/base/messages.hpp"
#include "peer/library_calls.hpp"

namespace peer {
namespace {

// True when `shorter`'s hand-overs are the start of `longer`'s.
bool continues(const Ownership& shorter, const Ownership& longer) {
  // The size test must come before std::equal, which reads as many elements from `longer` as
  // `shorter` has.
  return shorter.root == longer.root && shorter.transfers.size() <= longer.transfers.size() &&
         std::equal(shorter.transfers.begin(), shorter.transfers.end(), longer.transfers.begin());
}

}  // namespace

core::Result<std::optional<Ownership>> local_cue_ownership(core::view::SharedLibrary& library, const Config& settings) {
  CORE_TRY(const auto binding, cue_binding(library));
  if (!binding) return settings.cue_owner;
  const auto group = config::discovery_id(settings);
  if (group && *group != binding->group) return core::fail(std::string(messages::restore_binding_first));
  if (!settings.cue_owner) return std::optional<Ownership>(binding->ownership);
  const Ownership& stored = binding->ownership;
  const Ownership& own = *settings.cue_owner;
  if (!stored.conflict && !own.conflict) {
    // Own [A, B] against stored [A, B, C] gives the stored one, as do equal histories; [A, B]
    // against [A, C] fails both tests and becomes a conflict.
    if (continues(own, stored)) return std::optional<Ownership>(stored);
    if (continues(stored, own)) return std::optional<Ownership>(own);
  }
  Ownership conflict = stored;
  conflict.conflict = true;
  return std::optional<Ownership>(std::move(conflict));
}

}  // namespace peer
