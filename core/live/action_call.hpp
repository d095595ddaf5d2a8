#pragma once
// One library action as its handler sees it: the live library, the path,
// the body and what core takes from outside (random ids, the clock, the
// title sender, the outside-export converter). A handler answers a JSON reply or the Dutch user message
// that the front end shows unchanged; there are no error codes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/live/live_library.hpp"
#include "core/live/title_sender.hpp"
#include "core/library/calendar_reader.hpp"
#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/library/bandhelper_converter.hpp"
#include "core/text/platform_inputs.hpp"
#include "core/result.hpp"

namespace core::view {
class ViewCache;
}

namespace core::live {

using ActionResult = Result<json::Value>;

// Makes what an action answers as its state view. Without one, actions
// answer the view built in full (`library_view`); a holder that puts the
// view together from kept texts answers a stand-in and keeps the text.
class StateViews {
 public:
  virtual ~StateViews() = default;
  [[nodiscard]] virtual json::Value state_view(const live::LiveLibrary& live, std::uint64_t now) = 0;
  // `current_song_position(live.document(), now)`, from what the holder keeps.
  [[nodiscard]] virtual std::vector<std::string> song_position(const live::LiveLibrary& live, std::uint64_t now) = 0;
  // The cache the views are made from, which a changing action may hand
  // what it committed (`view::take_committed`); none when the holder keeps
  // no cache.
  [[nodiscard]] virtual view::ViewCache* view_cache() { return nullptr; }
};

// What an action is done with: a preview's working copy of thousands of
// items, and the records it was made from, take about as long to free as
// to fill.
struct Done {
  std::vector<sync::Store> stores;
  std::vector<std::shared_ptr<const void>> others;
};

struct ActionInputs {
  text::PlatformInputs& platform;
  TitleSender* title_sender = nullptr;                       // none: titles are not sent
  const library::Converter* bandhelper_converter = nullptr;  // none: core's own conversion
  const library::CalendarReader* calendar_reader = nullptr;  // none: calendars and feeds are refused
  StateViews* state_views = nullptr;                         // none: the full view
  // Runs a step of an action's own work on a thread beside the action's
  // (an import reads its songs there while it converts the export); none:
  // all of it runs on the action's thread.
  library::SaveRunner* beside = nullptr;
  // Set by a caller whose writer takes an answer that an action wrote as
  // text itself (`json::written_answer`): only such a caller gets one.
  bool written_answers = false;
  // Where an action puts what it is done with, for the caller to free once
  // the answer is on its way; none: the action frees it itself.
  Done* done = nullptr;
};

struct ActionCall {
  LiveLibrary& live;
  std::string_view path;
  json::Value body;
  const json::Annotations* notes;  // of the text the body was read from, or null
  ActionInputs& inputs;

  [[nodiscard]] library::Data& document() { return live.document(); }
  [[nodiscard]] std::uint64_t wall_clock_ms() { return inputs.platform.wall_clock_ms(); }
};

// The member `key` of a body that is an object; nullptr when the body is no
// object or lacks it. A member that holds JSON null is returned as such.
[[nodiscard]] const json::Value* body_member(const json::Value& body, std::string_view key);

// The member, with JSON null taken as absent (the rule for optional fields).
[[nodiscard]] const json::Value* optional_member(const json::Value& body, std::string_view key);

// The wall clock in whole seconds since 1970 UTC; 0 before it.
[[nodiscard]] std::uint64_t unix_time_now(text::PlatformInputs& platform);

}  // namespace core::live
