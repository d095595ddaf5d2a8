#pragma once
// The blocking half of `show_api`: admits a request against the activity
// gate, sends its path where `dispatch_route` says, tells the peer service
// and the cloud worker when the library changed, and answers.
//
// Runs on a thread of the blocking pool. It holds the activity command lock
// from admission to its answer, so requests run one at a time and a sleep or
// wake-up waits for the running one. Lock order: command lock, then the
// library lock; the combined status is built after the library lock is let
// go.

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/context.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "platform/call.hpp"

namespace app {

// `epoch` is the activity epoch that `show_api` read when the call began.
[[nodiscard]] core::Result<platform::ReplyText> show_api_dispatch(AppContext& context, std::string_view path,
                                                                  std::optional<core::json::Value> body,
                                                                  std::uint64_t epoch);

}  // namespace app
