#include "core/following/midi_role.hpp"

#include <algorithm>

#include "core/records/cue_binding_check.hpp"

namespace core {
namespace {

// Same root, and the shorter list is where the longer one began.
bool one_history(const Ownership& a, const Ownership& b) {
  if (a.root != b.root) return false;
  const auto& shorter = a.transfers.size() <= b.transfers.size() ? a.transfers : b.transfers;
  const auto& longer = a.transfers.size() <= b.transfers.size() ? b.transfers : a.transfers;
  return std::equal(shorter.begin(), shorter.end(), longer.begin());
}

}  // namespace

const std::string& midi_role_holder(const Ownership& ownership) {
  return ownership.transfers.empty() ? ownership.root : ownership.transfers.back().to;
}

Ownership merge_midi_ownership(const Ownership& local, const Ownership& received) {
  if (!validate_midi_ownership(received).ok()) return local;
  if (!local.conflict && !received.conflict && one_history(local, received))
    return received.transfers.size() > local.transfers.size() ? received : local;
  Ownership merged = local;
  merged.conflict = true;
  return merged;
}

Result<Ownership> transfer_midi_role(const Ownership& current, const Data& this_device, std::string_view receiver,
                                     PlatformInputs& platform) {
  const std::string& giver = this_device.actor;
  if (current.conflict || midi_role_holder(current) != giver)
    return fail("Alleen het huidige MIDI-apparaat kan de rol overdragen");
  Ownership next = current;
  next.transfers.push_back({random_uuid_text(platform), giver, std::string(receiver)});
  CORE_CHECK(validate_midi_ownership(next));
  return next;
}

}  // namespace core
