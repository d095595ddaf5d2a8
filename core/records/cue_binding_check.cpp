/*
 * Checks a MIDI role binding by following its hand-overs from the root, so that the recorded
 * history forms one unbroken chain of holders.
 */
#include "core/records/cue_binding_check.hpp"

#include <algorithm>
#include <set>

#include "core/records/messages.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"

namespace core::records {

Result<void> validate_cue_binding(const CueBinding& binding) {
  if (binding.group.size() != 32 ||
      !std::all_of(binding.group.begin(), binding.group.end(), [](char c) { return text::is_hex_digit(c); }))
    return fail(messages::midi_band_binding_invalid);
  return validate_midi_ownership(binding.ownership);
}

Result<void> validate_midi_ownership(const Ownership& ownership) {
  if (!text::is_uuid_text(ownership.root) || ownership.transfers.size() > max_transfers)
    return fail(messages::midi_ownership_invalid);
  const std::string* holder = &ownership.root;
  std::set<std::string_view> seen_ids;
  // With root A, the hand-overs A to B and B to C pass, but A to C as the second fails, since B
  // holds the role by then. An empty list passes.
  for (const auto& t : ownership.transfers) {
    // `insert` reports false for an id seen before, which refuses a repeated hand-over.
    const bool valid = text::is_uuid_text(t.id) && seen_ids.insert(t.id).second && t.from == *holder &&
                       t.to != t.from && text::is_uuid_text(t.to);
    if (!valid) return fail(messages::midi_handover_invalid);
    holder = &t.to;
  }
  return ok();
}

}  // namespace core::records
