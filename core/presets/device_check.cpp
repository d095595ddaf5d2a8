/*
 * Decides whether a device and its own destination may enter the library. Each check folds its
 * rules into one flag with one message, so a caller learns that a record failed but not which
 * field. A device's destination is checked first, and its message is passed on unchanged.
 */
#include "core/presets/device_check.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/presets/messages.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"

namespace core::presets {
namespace {

constexpr std::array<std::string_view, 4> numberings{"0..127", "1..128", "legacy:1", "legacy:2"};

bool known_numbering(const std::string& numbering) {
  return std::find(numberings.begin(), numberings.end(), numbering) != numberings.end();
}

}  // namespace

Result<void> check_own_midi_destination(const Destination& d) {
  // A name of three spaces has an allowed length, so blankness needs its own test.
  const bool valid = text::is_uuid_text(d.id) && text::valid_text(d.name, 1, 80) && !text::unicode::is_blank(d.name) &&
                     (d.transport == "android_midi" || d.transport == "rtp_midi");
  if (!valid) return fail(messages::own_midi_destination_invalid);
  return ok();
}

Result<void> validate_device(const Device& device) {
  // A device without a destination skips this check; having none is valid.
  if (device.destination) CORE_CHECK(check_own_midi_destination(*device.destination));
  const bool valid = text::is_uuid_text(device.id) && text::valid_text(device.name, 1, 80) && device.channel >= 1 &&
                     device.channel <= 16 && known_numbering(device.numbering) &&
                     text::valid_text(device.port, 0, 160) &&
                     records::validate_source_fields(device.source_id, device.source_fields);
  if (!valid) return fail(messages::midi_device_invalid);
  return ok();
}

}  // namespace core::presets
