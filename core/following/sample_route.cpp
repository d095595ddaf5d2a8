/*
 * Maps two trigger settings to one named sample route and back, and finds the sample that belongs
 * to a song. Changing the route goes through the library update and then clears the preset
 * navigation. The sample lookups read the document they are given and work from a fresh list of
 * songs.
 */
#include "core/following/sample_route.hpp"

#include <string>

#include "core/following/messages.hpp"
#include "core/show/song_list.hpp"
#include "core/library/library_lists.hpp"
#include "core/library/save.hpp"
#include "core/show/song_lookup.hpp"

namespace core::following {
namespace {

// The current song's sample, when the song is a readable library song.
std::optional<SampleEntry> library_song_sample(const library::Data& document, std::string_view song_id,
                                               std::string_view catalogue) {
  const std::vector<records::Song> songs = library::all_songs(document);
  const records::Song* song = show::find_song(songs, song_id);
  if (song == nullptr) return std::nullopt;
  return catalogue_entry_for_song(*song, catalogue);
}

}  // namespace

std::string_view sample_route(const presets::TriggerSettings& settings) {
  // The external sampler wins over device audio when both flags are set.
  if (settings.external_sampler) return "midi";
  return settings.sample_device_audio ? "device" : "usb";
}

Result<void> set_sample_route(live::LiveLibrary& live, std::string_view route) {
  // Refused before the update starts, so an unknown name changes nothing.
  if (route != "usb" && route != "device" && route != "midi") return fail(messages::unknown_sample_route);
  CORE_CHECK(library::update_library(live.library, [route](library::Data& copy) -> Result<void> {
    // Both flags are written each time, so at most one is set afterwards; "usb" clears both.
    copy.trigger_settings.external_sampler = route == "midi";
    copy.trigger_settings.sample_device_audio = route == "device";
    return ok();
  }));
  // Reached only when the update succeeded. The trigger settings are part of the navigation
  // context, so the remembered position no longer applies.
  live::clear_preset_navigation(live);
  return ok();
}

Result<SampleEntry> sample_for_song(const library::Data& document, std::string_view song_id,
                                    std::string_view catalogue) {
  if (document.trigger_settings.external_sampler) return fail(messages::choose_sample_route);
  // A request made for an earlier song is turned down, rather than answered with a sample that no
  // longer fits.
  if (document.current != song_id) return fail(messages::song_changed_choose_sample);
  auto sample = library_song_sample(document, song_id, catalogue);
  if (!sample) return fail(messages::no_sample_linked);
  return std::move(*sample);
}

json::Value sample_status_value(const library::Data& document, std::string_view catalogue) {
  const presets::TriggerSettings& settings = document.trigger_settings;
  // Stays null without a current song, when that song cannot be found, or when it has no catalogue
  // entry.
  json::Value sample = nullptr;
  if (document.current)
    if (auto entry = library_song_sample(document, *document.current, catalogue))
      sample = sample_entry_to_value(*entry);
  return {{"external_sampler", settings.external_sampler},
          {"route", std::string(sample_route(settings))},
          {"sample", std::move(sample)},
          {"song", json::text_or_null(document.current)}};
}

}  // namespace core::following
