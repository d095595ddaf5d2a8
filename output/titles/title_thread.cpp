/*
 * Turns the library's state into announcements, cycle after cycle. title_cycle reads the device's
 * own song under the library lock, asks the peer side whether a leader's song takes its place,
 * hands the one chosen Announcement to the senders and publishes the link's status. The senders
 * live in run_title_link, so what they remember lasts across cycles, including idle ones, and ends
 * with the loop. Sending happens after with_library has returned, so the network never holds up
 * the library.
 */
#include "output/titles/title_thread.hpp"

#include "core/show/current_song.hpp"
#include "core/song_display/song_display_record.hpp"
#include "core/view/kept_song_list.hpp"

namespace output::recorder_song {
namespace {

using core::json::Value;

// The followed leader's song, when its position names one this library
// holds; nothing at all otherwise. Like the own song, read without a pass
// over the whole library, since the library lock is held meanwhile.
Announcement followed_announcement(core::view::SharedLibrary& library, const FollowedShow& followed,
                                   std::uint64_t now_seconds) {
  Announcement out;
  if (!followed.position) return out;
  std::optional<Value> record;
  (void)library.with_library([&](core::view::LibraryAccess& access) -> core::Result<Value> {
    auto& live = access.live();
    record = core::song_display::song_display_value(live.document(), live.songs, *followed.position, now_seconds,
                                                    core::view::kept_song_list(access));
    return Value();
  });
  // Without a record the announcement stays empty: the mixer link reports "no_song" and the title
  // sender closes.
  if (!record) return out;
  if (const auto* title = core::json::text_member(*record, "title")) out.title = *title;
  if (const auto display = record->find("display"); display != record->end()) out.display = *display;
  if (const auto recorder = record->find("recorder"); recorder != record->end() && recorder->is_object())
    out.recorder = *recorder;
  return out;
}

void publish(TitleStatus& title_status, Value status) {
  auto slot = title_status.lock();
  // A status for a poisoned slot is dropped, and the thread carries on.
  if (!slot.poisoned()) *slot = std::move(status);
}

}  // namespace

Value starting_status() { return {{"connected", false}, {"enabled", true}, {"state", "starting"}}; }

// Runs on every cycle under the library lock: it reads only the two songs it
// names, never the whole library.
Announcement own_announcement(core::view::LibraryAccess& access, std::uint64_t now_seconds) {
  core::live::LiveLibrary& live = access.live();
  const auto& document = live.document();
  Announcement out;
  // A missing setting counts as on. It is read before the early returns, so it holds without a
  // song too.
  out.enabled = document.local_title_link.value_or(true);
  if (!document.current) return out;
  const auto song = core::live::find_song(live, *document.current);
  if (!song) return out;
  const auto list = access.song_position(now_seconds);
  // The current song may be absent from the list; place is then empty and the record is still
  // built.
  const auto index = core::show::current_song_index(document, list);
  const auto place = index ? std::optional<std::size_t>(static_cast<std::size_t>(*index)) : std::nullopt;
  const std::string* next_id = core::song_display::next_in_list(list, place);
  const auto next = next_id ? core::live::find_song(live, *next_id) : std::nullopt;
  Value record = core::song_display::song_display_at(*song, next ? &*next : nullptr, place, live.recorder_session,
                                                     live.selection_counter);
  out.title = song->title;
  out.display = std::move(record["display"]);
  out.recorder = std::move(record["recorder"]);
  return out;
}

bool title_cycle(TitleSenders& senders, const TitleThreadParts& parts) {
  const auto library = parts.library.lock();
  if (!library) return false;
  const std::uint64_t now_seconds = parts.inputs->wall_clock_ms() / 1000;
  Announcement own;
  bool read = false;
  (void)library->with_library([&](core::view::LibraryAccess& access) -> core::Result<Value> {
    // Shows that the callback ran. If it did not, `own` would be a mere default, so the cycle ends
    // the thread instead of announcing it.
    read = true;
    own = own_announcement(access, now_seconds);
    return Value();
  });
  if (!read) return false;

  const auto peer = parts.peer.lock();
  // Without the peer side nothing says whose song is on: announce none.
  const FollowedShow followed = peer ? peer->followed_show() : FollowedShow{true, std::nullopt};
  // This takes the library lock a second time, so it must stay outside the first with_library
  // callback.
  Announcement chosen = followed.managed ? followed_announcement(*library, followed, now_seconds) : std::move(own);
  // The switch belongs to this device even while it follows; followed_announcement leaves it at
  // its default of true.
  if (followed.managed) chosen.enabled = own.enabled;

  // One time for all three senders, so their repeat and expiry checks agree within a cycle.
  const auto now = parts.now();
  Value status = local_song::update_link(senders.link, chosen.enabled, chosen.title, chosen.display, now);
  send_title(senders.title, chosen.recorder, now);
  send_source(senders.source, peer ? peer->sample_source_choice() : std::nullopt, now, *parts.inputs);
  publish(*parts.title_status, std::move(status));
  return true;
}

// The returned status is dropped, so title_status keeps what the last working cycle published.
void idle_cycle(TitleSenders& senders, Clock::time_point now) {
  (void)local_song::update_link(senders.link, false, std::nullopt, Value(), now);
  send_title(senders.title, std::nullopt, now);
}

void run_title_link(const TitleThreadParts& parts) {
  TitleSenders senders(parts.ports);
  while (!parts.flags->stop.raised()) {
    if (parts.flags->sleeping.load() || parts.activity->app_sleeps()) {
      idle_cycle(senders, parts.now());
      (void)parts.flags->stop.wait(idle_wait);
      continue;
    }
    // The pause follows the work, so cycles start at least 200 ms apart when it runs in full; a
    // one-second repeat is then due by the fifth cycle after a send.
    if (!title_cycle(senders, parts)) return;
    (void)parts.flags->stop.wait(cycle_wait);
  }
}

}  // namespace output::recorder_song
