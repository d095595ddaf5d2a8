#pragma once
// The combined status as one tool request reads it. The whole status holds
// every song in full (lyrics, chords, notes) twice over, while a tool reads
// a handful of members: a value of all of it cost a request many times its
// work. So the value holds only the members that the request's tools read,
// and of each song only `mirl::setlist::song_fields`. Every part's message
// still fails the request, as the whole status did.

#include "app/show_api/status.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::mirl_link {

// Whose reading the status is for.
enum class StatusReaders {
  none,          // "small" and unknown ops: no tool reads the status
  position,      // "execute": the snapshot's song, index and set
  tools,         // "read" and "prepare" of this app's tools
  song_control,  // the same for song control, which lists the display songs
};

[[nodiscard]] core::Result<core::json::Value> tool_status(const StatusSources& sources, StatusReaders readers);

}  // namespace app::mirl_link
