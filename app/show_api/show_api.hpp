#pragma once
// `show_api`: the front end's main road into the library and the services.
//
// The command answers a few paths itself, also while the app sleeps; every
// other path is refused while the app sleeps, and otherwise runs with the
// activity epoch read now, so that work begun before a pause or a re-open is
// refused later instead of carried out. Runs as a task of the blocking pool.

#include <optional>
#include <string_view>

#include "app/context.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "platform/call.hpp"

namespace app {

// `body` absent or null: no body. The reply is its JSON text.
[[nodiscard]] core::Result<platform::ReplyText> show_api(AppContext& context, std::string_view path,
                                                         std::optional<core::json::Value> body);

}  // namespace app
