#pragma once
// The combined status: the picture of the whole app that most show API
// replies carry. Replies are made as JSON text, with the library's state
// view spliced in from the texts it keeps.

#include "app/context.hpp"
#include "core/json/object_pieces.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "platform/call.hpp"

namespace app {

// The library's state view (with "digest" and "position"), plus the members
// "network" (peer status), "cloud", "gateway" and "output". Any part's user
// message fails the whole status. Takes the library lock: the caller must
// not hold it.
[[nodiscard]] core::Result<core::json::ObjectPieces> status_pieces(AppContext& context);

// The services a combined status is read from.
struct StatusSources {
  LibraryState& library;
  PeerService& peer;
  CloudWorker& cloud;
  OutputService& output;
};
[[nodiscard]] core::Result<core::json::ObjectPieces> status_pieces(const StatusSources& sources);
[[nodiscard]] core::Result<platform::ReplyText> status_text(AppContext& context);

// {"state": combined status}.
[[nodiscard]] core::Result<platform::ReplyText> state_envelope(AppContext& context);

// An action's reply with its state view brought up to date: a member
// "state" holding an object is replaced by the combined status; a reply that
// is itself a state view (it has "playback_songs") becomes the combined
// status; anything else comes back unchanged.
[[nodiscard]] core::Result<platform::ReplyText> refresh_reply_state(AppContext& context,
                                                                    const core::json::Value& reply);

// The gateway's status member: the status of this process's gateway, or
// {"enabled": false} when none runs.
[[nodiscard]] core::json::Value gateway_status();

}  // namespace app
