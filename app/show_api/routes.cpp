/*
 * Sorts paths with plain text comparisons and keeps no state. The command's own table is asked
 * first; what it does not know goes to the dispatcher, whose route names target, output handling
 * and reply form. In both, an unknown path is no error but falls through to a default, and in the
 * dispatcher's list the order of the tests matters.
 */
#include "app/show_api/routes.hpp"

#include <array>
#include <utility>

namespace app {
namespace {

constexpr bool is_any_of(std::string_view path, std::initializer_list<std::string_view> paths) {
  for (const auto candidate : paths) {
    if (path == candidate) return true;
  }
  return false;
}

ReplyForm own_value_for(bool own) { return own ? ReplyForm::own_value : ReplyForm::state_envelope; }

// The route without its read-only mark.
Route route_of(std::string_view path) {
  // Must stand before the "cloud/" prefix test, which would otherwise send this path to the cloud
  // worker.
  if (path == "cloud/open_management") return {Target::band_agenda_page, OutputOff::no, ReplyForm::own_value};
  if (path.starts_with("output/")) {
    // The listed paths and those that begin with "output/samples_" answer with their own value;
    // other output paths answer with the state envelope.
    const bool own = is_any_of(path, {"output/status", "output/prepare", "output/native_status"}) ||
                     path.starts_with("output/samples_");
    return {Target::output, OutputOff::no, own_value_for(own)};
  }
  if (path.starts_with("peer/")) {
    const bool status_or_code = is_any_of(path, {"peer/status", "peer/code"});
    // Reading the status or the code leaves the output on; any other peer path tries to switch it
    // off first.
    return {Target::peer, status_or_code ? OutputOff::no : OutputOff::best_effort, own_value_for(status_or_code)};
  }
  if (path == "state") return {Target::combined_status, OutputOff::no, ReplyForm::combined_status};
  if (path.starts_with("cloud/")) return {Target::cloud, OutputOff::no, own_value_for(path == "cloud/status")};
  if (path == "sync/now") return {Target::sync_now, OutputOff::no, ReplyForm::combined_status};
  if (is_any_of(path, {"song/step", "song/select"}))
    return {Target::song_selection, OutputOff::no, ReplyForm::enriched};
  if (path == "set/select") return {Target::set_selection, OutputOff::no, ReplyForm::enriched};
  if (is_any_of(path, {"song/delete", "midi/settings"}))
    return {Target::library, OutputOff::required, ReplyForm::enriched};
  if (path == "agenda/refresh") return {Target::agenda_refresh, OutputOff::no, ReplyForm::enriched};
  if (path == "device/initialize") return {Target::device_initialize, OutputOff::no, ReplyForm::enriched};
  // The default: a path not named above goes to the library, which has to judge whether it exists.
  return {Target::library, OutputOff::no, ReplyForm::enriched};
}

}  // namespace

CommandRoute command_route(std::string_view path) {
  constexpr std::array<std::pair<std::string_view, CommandRoute>, 6> exact{{
      {"gateway/status", CommandRoute::gateway_status},
      {"activity/touch", CommandRoute::activity_touch},
      {"activity/status", CommandRoute::activity_status},
      {"companion/ensure", CommandRoute::companion_ensure},
      {"member-profile/lan", CommandRoute::member_profile_lan},
      {"member-profile/cloud", CommandRoute::member_profile_cloud},
  }};
  for (const auto& [exact_path, route] : exact) {
    if (path == exact_path) return route;
  }
  // The slash is part of the test, so plain "bridge" goes to the dispatcher.
  if (path.starts_with("bridge/")) return CommandRoute::bridge;
  return CommandRoute::dispatcher;
}

bool is_read_only(std::string_view path) {
  // The word may stand anywhere in the path, so a new path that changes data must not contain
  // "preview", or its change would go unsignalled.
  return is_any_of(path, {"set/plan", "sync/export", "sync/export_text", "song/delete_preview"}) ||
         path.find("preview") != std::string_view::npos;
}

Route dispatch_route(std::string_view path) {
  auto route = route_of(path);
  route.read_only = is_read_only(path);
  return route;
}

}  // namespace app
