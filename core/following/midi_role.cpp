/*
 * Keeps the record of who holds the MIDI role as a root and an append-only list of hand-overs. The
 * holder is read from the end of that list, merging compares two lists, and a hand-over appends to
 * a copy that is checked before it is returned. The inputs are not modified, so the caller has to
 * store the result.
 */
#include "core/following/midi_role.hpp"

#include <algorithm>

#include "core/following/messages.hpp"
#include "core/records/cue_binding_check.hpp"

namespace core::following {
namespace {

// Same root, and the shorter list is where the longer one began.
bool one_history(const records::Ownership& a, const records::Ownership& b) {
  if (a.root != b.root) return false;
  const auto& shorter = a.transfers.size() <= b.transfers.size() ? a.transfers : b.transfers;
  // The three-iterator std::equal below reads as many items from this list as the shorter one has,
  // so the order matters.
  const auto& longer = a.transfers.size() <= b.transfers.size() ? b.transfers : a.transfers;
  return std::equal(shorter.begin(), shorter.end(), longer.begin());
}

}  // namespace

const std::string& midi_role_holder(const records::Ownership& ownership) {
  return ownership.transfers.empty() ? ownership.root : ownership.transfers.back().to;
}

records::Ownership merge_midi_ownership(const records::Ownership& local, const records::Ownership& received) {
  if (!records::validate_midi_ownership(received).ok()) return local;
  // With local A to B and received A to B, B to C, the received record wins; had local gone B to D
  // instead, neither continues the other and a conflict results.
  if (!local.conflict && !received.conflict && one_history(local, received))
    return received.transfers.size() > local.transfers.size() ? received : local;
  records::Ownership merged = local;
  merged.conflict = true;
  return merged;
}

Result<records::Ownership> transfer_midi_role(const records::Ownership& current, const library::Data& this_device,
                                              std::string_view receiver, text::PlatformInputs& platform) {
  return transfer_midi_role(current, this_device.actor, receiver, platform);
}

Result<records::Ownership> transfer_midi_role(const records::Ownership& current, std::string_view giver,
                                              std::string_view receiver, text::PlatformInputs& platform) {
  if (current.conflict || midi_role_holder(current) != giver) return fail(messages::only_midi_device_hands_over);
  records::Ownership next = current;
  next.transfers.push_back({text::random_uuid_text(platform), std::string(giver), std::string(receiver)});
  // Checks the whole record, the new hand-over included.
  CORE_CHECK(records::validate_midi_ownership(next));
  return next;
}

}  // namespace core::following
