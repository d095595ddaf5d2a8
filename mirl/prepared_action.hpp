#pragma once
// A show action that the assistant proposes: carried out only after the
// user confirmed it, never by the model's own tool call.

#include <string>

#include "core/json/value.hpp"

namespace mirl {

struct PreparedAction {
  // "song/select", "set/select", "follow_song" or "sync/now".
  std::string path;
  core::json::Value body = core::json::Value::object();
  // The Dutch line that tells the user what will happen.
  std::string summary;
};

}  // namespace mirl
