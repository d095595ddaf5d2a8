/*
 * Pins down two lookups that turn a request path into a route. command_route picks out the paths
 * that the command handles itself and gives `dispatcher` for the others; dispatch_route then
 * describes how the dispatcher treats a path. Both tests walk a table that mixes real paths with
 * near misses, so a looser match or a changed default shows up as a failing row.
 */
#include "app/show_api/routes.hpp"

#include <gtest/gtest.h>

namespace {

using app::CommandRoute;
using app::OutputOff;
using app::ReplyForm;
using app::Target;

// The dispatcher's whole routing: target, output switched off first or not,
// reply form and read-only mark, path by path.
TEST(ShowApiRoutes, DispatchTable) {
  struct Case {
    const char* path;
    Target target;
    // In these rows `best_effort` occurs only with the peer and `required` only with the library,
    // as for "song/delete". Paths that only look something up, such as "peer/status", leave the
    // output alone.
    OutputOff output_off;
    // The form does not follow from the target alone: "output/arm" answers with the state envelope
    // and "output/status" with its own value, though both go to the output. Each library row is
    // `enriched`.
    ReplyForm reply;
    // Set for previews, plans and exports. No row marked this way switches the output off.
    bool read_only;
  };
  // Near misses show where matching ends. "peer/status" is known exactly, so "peer/status/x" falls
  // back to the general peer treatment with the output switched off first. "state/x" is not
  // "state" and goes to the library, as do "Song/select" with its capital, "sync/now " with its
  // trailing space and the empty path. "song/delete_preview" must not be caught by "song/delete",
  // or a harmless preview would require the output to be off. A new path with its own treatment
  // needs a row here.
  const Case cases[] = {
      {"cloud/open_management", Target::band_agenda_page, OutputOff::no, ReplyForm::own_value, false},
      {"output/arm", Target::output, OutputOff::no, ReplyForm::state_envelope, false},
      {"output/status", Target::output, OutputOff::no, ReplyForm::own_value, false},
      {"output/prepare", Target::output, OutputOff::no, ReplyForm::own_value, false},
      {"output/native_status", Target::output, OutputOff::no, ReplyForm::own_value, false},
      {"output/samples_download", Target::output, OutputOff::no, ReplyForm::own_value, false},
      {"output/preview", Target::output, OutputOff::no, ReplyForm::state_envelope, true},
      {"peer/status", Target::peer, OutputOff::no, ReplyForm::own_value, false},
      {"peer/code", Target::peer, OutputOff::no, ReplyForm::own_value, false},
      {"peer/join", Target::peer, OutputOff::best_effort, ReplyForm::state_envelope, false},
      {"peer/cue_transfer", Target::peer, OutputOff::best_effort, ReplyForm::state_envelope, false},
      {"peer/status/x", Target::peer, OutputOff::best_effort, ReplyForm::state_envelope, false},
      {"state", Target::combined_status, OutputOff::no, ReplyForm::combined_status, false},
      {"state/x", Target::library, OutputOff::no, ReplyForm::enriched, false},
      {"cloud/status", Target::cloud, OutputOff::no, ReplyForm::own_value, false},
      {"cloud/connect", Target::cloud, OutputOff::no, ReplyForm::state_envelope, false},
      {"sync/now", Target::sync_now, OutputOff::no, ReplyForm::combined_status, false},
      {"song/step", Target::song_selection, OutputOff::no, ReplyForm::enriched, false},
      {"song/select", Target::song_selection, OutputOff::no, ReplyForm::enriched, false},
      {"set/select", Target::set_selection, OutputOff::no, ReplyForm::enriched, false},
      {"song/delete", Target::library, OutputOff::required, ReplyForm::enriched, false},
      {"midi/settings", Target::library, OutputOff::required, ReplyForm::enriched, false},
      {"song/delete_preview", Target::library, OutputOff::no, ReplyForm::enriched, true},
      {"agenda/refresh", Target::agenda_refresh, OutputOff::no, ReplyForm::enriched, false},
      {"device/initialize", Target::device_initialize, OutputOff::no, ReplyForm::enriched, false},
      {"device/rename", Target::library, OutputOff::no, ReplyForm::enriched, false},
      {"set/plan", Target::library, OutputOff::no, ReplyForm::enriched, true},
      {"sync/export", Target::library, OutputOff::no, ReplyForm::enriched, true},
      {"sync/export_text", Target::library, OutputOff::no, ReplyForm::enriched, true},
      {"library/import_preview", Target::library, OutputOff::no, ReplyForm::enriched, true},
      {"song/edit", Target::library, OutputOff::no, ReplyForm::enriched, false},
      {"Song/select", Target::library, OutputOff::no, ReplyForm::enriched, false},
      {"sync/now ", Target::library, OutputOff::no, ReplyForm::enriched, false},
      {"", Target::library, OutputOff::no, ReplyForm::enriched, false},
  };
  for (const auto& c : cases) {
    // The four parts are checked separately and without stopping, so one run reports each wrong
    // part of each row together with its path.
    const auto route = app::dispatch_route(c.path);
    EXPECT_EQ(route.target, c.target) << c.path;
    EXPECT_EQ(route.output_off, c.output_off) << c.path;
    EXPECT_EQ(route.reply, c.reply) << c.path;
    EXPECT_EQ(route.read_only, c.read_only) << c.path;
  }
}

// The command's own paths match exactly; near misses and short "bridge"
// paths reach the dispatcher.
TEST(ShowApiRoutes, CommandTable) {
  struct Case {
    const char* path;
    CommandRoute route;
  };
  // Only the bridge matches by prefix, and the slash belongs to that prefix: "bridge/" and
  // "bridge/status" are bridge paths, while "bridge" alone is not. The other command paths need
  // the exact text, so a capital, a trailing space or "member_profile" with an underscore sends
  // the path to the dispatcher.
  const Case cases[] = {
      {"gateway/status", CommandRoute::gateway_status},
      {"activity/touch", CommandRoute::activity_touch},
      {"activity/status", CommandRoute::activity_status},
      {"companion/ensure", CommandRoute::companion_ensure},
      {"member-profile/lan", CommandRoute::member_profile_lan},
      {"member-profile/cloud", CommandRoute::member_profile_cloud},
      {"bridge/", CommandRoute::bridge},
      {"bridge/status", CommandRoute::bridge},
      {"bridge", CommandRoute::dispatcher},
      {"Bridge/status", CommandRoute::dispatcher},
      {"Gateway/status", CommandRoute::dispatcher},
      {"activity/status ", CommandRoute::dispatcher},
      {"member_profile/lan", CommandRoute::dispatcher},
  };
  for (const auto& c : cases) EXPECT_EQ(app::command_route(c.path), c.route) << c.path;
}

}  // namespace
