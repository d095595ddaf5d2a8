#pragma once
// `OutputService`: what the shell needs of the output to the band's gear.
// The service owns its workers; releasing its last reference stops them.

#include <functional>
#include <string_view>

#include "app/library/library_state.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app {

class OutputService {
 public:
  virtual ~OutputService() = default;

  // The "output/" actions.
  [[nodiscard]] virtual core::Result<core::json::Value> handle_action(std::string_view path,
                                                                      const core::json::Value& body) = 0;
  // Switches the output off.
  [[nodiscard]] virtual core::Result<void> disarm() = 0;
  // The "output" member of the combined status.
  [[nodiscard]] virtual core::Result<core::json::Value> status_document() = 0;
  // "song/select" and "song/step": runs the library action itself, under
  // the library lock, and prepares the cues of the chosen song.
  [[nodiscard]] virtual core::Result<core::json::Value> on_song_selected(LibraryState& library, std::string_view path,
                                                                         const core::json::Value& body) = 0;
  virtual void on_sleep_change(bool asleep) = 0;
  // The activity record's own sleep question, handed over once the record
  // exists; the output's worker asks it every cycle. Outputs without a
  // worker ignore it.
  virtual void watch_activity(std::function<bool()> /*is_suspended*/) {}
};

}  // namespace app
