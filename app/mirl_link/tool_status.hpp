#pragma once
// The combined status as one tool request reads it. The whole status holds
// every song in full (lyrics, chords, notes) twice over, while a tool reads
// a handful of members: a value of all of it cost a request many times its
// work. So the value holds only the members that the request's tools read,
// and of each song only `mirl::setlist::song_fields`. Every part's message
// still fails the request, as the whole status did.

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/show_api/status.hpp"
#include "core/json/object_pieces.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "platform/threads/guarded.hpp"

namespace app::mirl_link {

// Whose reading the status is for.
enum class StatusReaders {
  none,          // "small" and unknown ops: no tool reads the status
  position,      // "execute": the snapshot's song, index and set
  tools,         // "read" and "prepare" of this app's tools
  song_control,  // the same for song control, which lists the display songs
};

// The values read of status members, kept with what held their texts: the
// song lists stay in the same storage until the library changes, and
// reading them again (megabytes of text at thousands of songs) was most of
// a request's work. Safe to share between threads.
class StatusReadings {
 public:
  // The members of `names` that `status` has, as values.
  [[nodiscard]] core::json::Value read(const core::json::ObjectPieces& status,
                                       std::span<const std::string_view> names);

 private:
  struct Reading {
    std::shared_ptr<const void> holder;
    core::json::Value value;
  };
  platform::Guarded<std::map<std::string, Reading, std::less<>>> readings_;
};

[[nodiscard]] core::Result<core::json::Value> tool_status(const StatusSources& sources, StatusReaders readers,
                                                          StatusReadings& readings);

}  // namespace app::mirl_link
