#pragma once
// The browser assistant as the bridge's app side runs it.
//
// `start_web_assistant`, at bridge start: loads mirl-web.json from the data
// folder (a file that cannot be loaded leaves the browser assistant off for
// the run, the file untouched and nothing shown), prunes expired records
// and starts the store's upkeep thread. Its service access is the maker's
// origin, this device's online token and the library's device name.
//
// `web_assistant_request`: the admission of one LAN browser's "mirl/"
// request, in this order: assistant present and not paused; the grant
// belongs to this app's kind of link (band-wide on "setlist", a band
// member's on "mix"); help only on a personal Mixlane link, agenda and
// evening only on a writable one; the online access; the request check;
// the device and requester limits; then a "mirl-web" worker streams the
// answer. A refusal is the Dutch reply, and the stream is released.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/library/library_state.hpp"
#include "app/services/cloud_worker.hpp"
#include "browser-bridge/server/records.hpp"
#include "browser-bridge/stream/send_event.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "mirl/web/state.hpp"

namespace app {

[[nodiscard]] mirl::web::ServiceAccessCallback web_link_context(std::weak_ptr<LibraryState> library,
                                                                std::weak_ptr<CloudWorker> cloud);

// Null when mirl-web.json could not be loaded.
[[nodiscard]] std::shared_ptr<mirl::web::WebAssistantState> start_web_assistant(const std::string& data_folder,
                                                                                std::weak_ptr<LibraryState> library,
                                                                                std::weak_ptr<CloudWorker> cloud);

[[nodiscard]] core::Result<void> web_assistant_request(const std::shared_ptr<mirl::web::WebAssistantState>& state,
                                                       const browser_bridge::server::Claims& claims,
                                                       const std::optional<std::string>& device_name,
                                                       std::string_view path, const core::json::Value& body,
                                                       std::shared_ptr<browser_bridge::stream::StreamSender> stream);

}  // namespace app
