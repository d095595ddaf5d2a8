/*
 * Takes a request from its path to its reply text. The permit comes first, then the route says
 * whether the output goes off, which service runs and what shape the reply has. The target gives
 * back a JSON value, and signals to the peer service and the cloud worker go out before that value
 * is turned into text, so a combined status in the reply is read after the action. A failed step
 * ends the request with its message, except where a route marks switching the output off as best
 * effort.
 */
#include "app/show_api/dispatch.hpp"

#include <cstdlib>
#include <string>

#include "app/host_name.hpp"
#include "app/show_api/agenda_refresh.hpp"
#include "app/messages.hpp"
#include "app/show_api/routes.hpp"
#include "app/show_api/status.hpp"
#include "core/json/written_answer.hpp"
#include "core/text/unicode.hpp"
#include "platform/start_detached.hpp"

namespace app {
namespace {

using core::json::Value;

// The limit given to clean_text for the host name. A name from the peer status or from the body is
// not cut here.
constexpr std::size_t device_name_most = 40;

// These paths mark the peer service as changed even when the library digest stayed the same.
bool is_selection(std::string_view path) {
  return path == "song/step" || path == "song/select" || path == "set/select";
}

// Tells the band and the online library what the action changed.
void signal_change(AppContext& context, std::string_view path, bool digest_changed) {
  // A rename counts as a change whatever the digest says, so it reaches both the peer service and
  // the cloud worker.
  if (digest_changed || path == "device/rename") {
    context.peer->mark_changed();
    context.cloud->request_sync();
  } else if (is_selection(path)) {
    // A selection that leaves the digest alone goes to the peer service without asking for an
    // online sync.
    context.peer->mark_changed();
  }
}

// The state envelope and the combined status ignore the value; the enriched form decides from the
// value's members whether to read the status again.
core::Result<platform::ReplyText> shaped(AppContext& context, ReplyForm form, const Value& value) {
  switch (form) {
    case ReplyForm::own_value: return platform::reply_text(value);
    case ReplyForm::state_envelope: return state_envelope(context);
    case ReplyForm::enriched: return refresh_reply_state(context, value);
    case ReplyForm::combined_status: return status_text(context);
  }
  std::abort();  // every form is handled above
}

core::Result<Value> open_band_agenda_page() {
  // The answer says that the browser was started, not that the page loaded.
  if (!platform::open_in_browser(std::string(maker_site) + std::string(band_agenda_path)))
    return core::fail(std::string(message::browser_failed));
  return Value{{"opened", true}};
}

// An error while asking the peer service also refuses the selection, since CORE_TRY returns it
// from here.
core::Result<void> refuse_while_following(PeerService& peer) {
  CORE_TRY(const bool following, peer.device_recently_seen());
  if (following) return core::fail(std::string(message::stop_following));
  return core::ok();
}

// Read-only is passed on inverted: the library is asked to look for changes only for a path that
// may make them. The signal goes out after the action succeeded, so a failed one tells nobody.
core::Result<Value> library_path(AppContext& context, std::string_view path, Value body, bool read_only) {
  CORE_TRY(auto outcome, run_library_action(*context.library, path, std::move(body), !read_only));
  signal_change(context, path, outcome.changed);
  return std::move(outcome.reply);
}

// A missing member, a value that is not a string and a text of white space alone count as blank.
bool is_blank_text(const Value* value) {
  return value == nullptr || !value->is_string() ||
         core::text::unicode::trim_white_space(value->get_ref<const std::string&>()).empty();
}

// The pointer leads into the object itself, so it holds only while that object lives and is not
// changed.
const Value* member(const Value& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// Fills in what the device knows of itself; a body that is not an object
// goes on unchanged, for the library to refuse.
core::Result<Value> device_initialize(AppContext& context, const std::optional<Value>& given) {
  Value body = given ? *given : Value{{"name", ""}, {"platform", ""}, {"model", ""}};
  CORE_TRY(const auto peer_status, context.peer->status_snapshot());
  if (body.is_object()) {
    const Value* peer_name = member(peer_status, "name");
    // The peer service's name wins over the one in the body: with "Left" there and "Stage" in the
    // body, the library gets "Left". The host name is used only when neither gives one.
    if (!is_blank_text(peer_name)) body["name"] = *peer_name;
    if (is_blank_text(member(body, "name"))) body["name"] = clean_text(host_name(), device_name_most);
    const Value* platform_name = member(body, "platform");
    if (platform_name == nullptr || !platform_name->is_string() || platform_name->get_ref<const std::string&>().empty())
      body["platform"] = "linux";
  }
  // No change detection is needed, because both signals follow any success.
  CORE_TRY(auto outcome, run_library_action(*context.library, "device/initialize", body, false));
  context.peer->mark_changed();
  context.cloud->request_sync();
  return std::move(outcome.reply);
}

// The body moves on to its target: an import's can hold megabytes.
core::Result<Value> run_target(AppContext& context, std::string_view path, std::optional<Value> given,
                               const Route& route) {
  // Handled before the default body is made: here a missing body becomes three blank fields, for
  // the other targets an empty object.
  if (route.target == Target::device_initialize) return device_initialize(context, given);
  Value body = given ? std::move(*given) : Value::object();
  switch (route.target) {
    case Target::band_agenda_page: return open_band_agenda_page();
    case Target::output: return context.output->handle_action(path, body);
    case Target::peer: return context.peer->network_action(path, body);
    case Target::cloud: return context.cloud->handle_action(path, body);
    // The value is a placeholder; the route's reply form builds the status itself.
    case Target::combined_status: return Value::object();
    case Target::sync_now:
      context.peer->mark_changed();
      context.cloud->request_sync();
      return Value::object();
    case Target::song_selection: {
      CORE_CHECK(refuse_while_following(*context.peer));
      CORE_TRY(auto reply, context.output->on_song_selected(*context.library, path, body));
      // No digest result comes from this handler, so false is passed; the path alone is enough to
      // mark the peer service.
      signal_change(context, path, false);
      return reply;
    }
    case Target::set_selection:
      CORE_CHECK(refuse_while_following(*context.peer));
      return library_path(context, path, body, route.read_only);
    case Target::agenda_refresh: std::abort();  // answered before, without the command lock
    case Target::device_initialize: std::abort();  // answered before, from the body as given
    case Target::library: return library_path(context, path, std::move(body), route.read_only);
  }
  std::abort();  // every target is handled above
}

}  // namespace

core::Result<platform::ReplyText> show_api_dispatch(AppContext& context, std::string_view path,
                                                    std::optional<Value> body, std::uint64_t epoch) {
  CORE_TRY(auto permit, context.activity->check_activity_epoch(epoch));
  const auto route = dispatch_route(path);
  // The permit moves into the refresh, so this function no longer holds it. The output and reply
  // steps below are skipped.
  if (route.target == Target::agenda_refresh) return agenda_refresh(context, std::move(permit), epoch);
  if (route.output_off == OutputOff::best_effort) (void)context.output->disarm();
  // A failure returns before the target runs, so for example song/delete removes nothing while the
  // output could not be switched off.
  if (route.output_off == OutputOff::required) CORE_CHECK(context.output->disarm());
  CORE_TRY(auto value, run_target(context, path, std::move(body), route));
  // Only an action whose answer is its own (a preview) writes it itself.
  if (std::string* written = core::json::written_text(value)) return platform::reply_text(std::move(*written));
  return shaped(context, route.reply, value);
}

}  // namespace app
