#pragma once
// How the band plays its samples, chosen once for all songs: through an
// external MIDI sampler ("midi"), through this device's own audio
// ("device"), or from the mixer's USB stick through the recorder app
// ("usb"). The route is kept as two flags of the trigger settings.

#include <string_view>

#include "core/live/live_library.hpp"
#include "core/following/song_sample.hpp"
#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/result.hpp"

namespace core::following {

// "midi" whenever the external sampler is on.
[[nodiscard]] std::string_view sample_route(const presets::TriggerSettings& settings);

// Sets the route's flags and saves, then ends the current song's preset
// navigation. Only the exact texts "usb", "device" and "midi" are routes
// ("Onbekende sample-afspeelroute"); a failed save leaves all as it was.
[[nodiscard]] Result<void> set_sample_route(live::LiveLibrary& live, std::string_view route);

// The sample to play for `song_id`, which must still be the current song:
// the user chose it for the song on screen, and the song may have changed
// since. Refused with the external sampler, which plays its own samples.
[[nodiscard]] Result<SampleEntry> sample_for_song(const library::Data& document, std::string_view song_id,
                                                  std::string_view catalogue = builtin_sample_catalogue());

// {"external_sampler", "route", "sample" (the current song's, or null),
// "song" (the current song id, or null)}.
[[nodiscard]] json::Value sample_status_value(const library::Data& document,
                                              std::string_view catalogue = builtin_sample_catalogue());

}  // namespace core::following
