#pragma once
// The title thread: about five times a second it works out which song the
// band is on (this device's own, or the leader's it follows) and tells the
// sibling apps on this computer: the mixer app through the local title
// link, the recorder app through its title record and the band's
// sample-source choice. It publishes the link's status in `title_status`.
//
// Thread rule: its own thread, named "divadi-title", which the output
// service owns and stops with `stop`. It holds the library
// and the peer side only weakly, so it keeps neither alive, and ends when
// `stop` is raised, when the library is gone or when the library lock is
// broken. Lock order: the library lock alone, then the peer side's, then
// `title_status` alone; never the peer side's inside the library lock.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/live/live_library.hpp"
#include "core/result.hpp"
#include "core/text/platform_inputs.hpp"
#include "core/view/library_access.hpp"
#include "output/state/output_state.hpp"
#include "output/state/peer_gate.hpp"
#include "output/titles/local_song_link.hpp"
#include "output/titles/recorder_title.hpp"
#include "output/titles/title_ports.hpp"
#include "output/worker/activity_watch.hpp"
#include "platform/threads/guarded.hpp"

namespace output::recorder_song {

inline constexpr std::string_view title_thread_name = "divadi-title";
static_assert(title_thread_name.size() <= 15, "Linux keeps 15 bytes of a thread name");
inline constexpr auto cycle_wait = std::chrono::milliseconds(200);
inline constexpr auto idle_wait = std::chrono::milliseconds(250);

using TitleStatus = platform::Guarded<core::json::Value>;

// The status before the first cycle.
[[nodiscard]] core::json::Value starting_status();

struct TitleThreadParts {
  std::shared_ptr<const OutputFlags> flags;
  std::weak_ptr<core::view::SharedLibrary> library;
  std::weak_ptr<PeerGate> peer;
  std::shared_ptr<TitleStatus> title_status;
  std::shared_ptr<ActivityWatch> activity;  // the whole app's sleep
  titles::TitlePorts ports;
  core::text::PlatformInputs* inputs;  // announcement ids and the wall clock of smart lists; outlives the thread
  std::function<Clock::time_point()> now;
};

// What one cycle announces.
struct Announcement {
  bool enabled = true;  // the library's local title link setting
  std::optional<std::string> title;
  core::json::Value display;
  std::optional<core::json::Value> recorder;
};

// This device's own song, the one after it in the current song list, and
// the title record with the library's recorder session and selection count.
[[nodiscard]] Announcement own_announcement(core::view::LibraryAccess& access, std::uint64_t now_seconds);

struct TitleSenders {
  explicit TitleSenders(const titles::TitlePorts& ports)
      : link(ports.local_title), title(ports.recorder_title), source(ports.recorder_sample) {}
  local_song::LocalSongLink link;
  RecorderTitleSender title;
  RecorderTitleSender source;
};

// One working cycle; false when the thread must end.
[[nodiscard]] bool title_cycle(TitleSenders& senders, const TitleThreadParts& parts);
// A cycle while the app sleeps: the mixer link and the title sender close
// and forget, the source sender keeps its socket.
void idle_cycle(TitleSenders& senders, Clock::time_point now);

// The thread's body: cycles until `stop` is raised, the library is gone or
// its lock is broken.
void run_title_link(const TitleThreadParts& parts);

}  // namespace output::recorder_song
