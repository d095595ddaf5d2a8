#pragma once
// The library's songs, set lists and agenda appointments as the rest of the
// system sees them: every item of the kind that has one current value which
// reads as the record. Items in conflict, deleted items and values that do
// not read are left out without a message; the lists are not checked
// against the records' rules.

#include <functional>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/library/document.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"

namespace core::library {

// In ascending order of their item keys.
[[nodiscard]] std::vector<records::Song> all_songs(const Data& document);
[[nodiscard]] std::vector<records::Setlist> all_setlists(const Data& document);
[[nodiscard]] std::vector<presets::Preset> all_presets(const Data& document);
[[nodiscard]] std::vector<presets::Device> all_devices(const Data& document);

// The walks behind the lists, one record at a time in ascending key order.
void setlists_from_library(const Data& document, const std::function<void(records::Setlist)>& take);
void events_from_library(const Data& document, const std::function<void(agenda::Event)>& take);

}  // namespace core::library
