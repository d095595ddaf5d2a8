/*
 * Refreshes the agenda by one of two routes: the cloud worker is asked first, and the band's own
 * feed is used only when that reports nothing fetched. The feed route reads its request under the
 * locks, downloads without them and imports under them again. The epoch passed in ties these
 * stages together, as each return to the command lock checks it anew.
 */
#include "app/show_api/agenda_refresh.hpp"

#include <chrono>
#include <string>
#include <utility>

#include "app/messages.hpp"
#include "app/show_api/agenda_refresh_download.hpp"
#include "app/show_api/agenda_refresh_time.hpp"
#include "app/show_api/status.hpp"
#include "core/agenda/feed_url.hpp"
#include "core/library/feed_request.hpp"

namespace app {
namespace {

using core::agenda::FeedRequest;

// Under the library lock; a stand-in without a live library has no feed.
core::Result<const core::library::Data*> live_document(core::view::LibraryAccess& access) {
  // The returned pointer leads into the live library, so it may be used only while the caller
  // holds the library lock.
  const core::live::LiveLibrary* live = access.live_library();
  if (live == nullptr) return core::fail(std::string(message::restart_library));
  return &live->document();
}

core::Result<FeedRequest> first_feed_request(AppContext& context, std::uint64_t epoch) {
  // Declared before the library lock, the permit is also released after it, which keeps the lock
  // order. Both are gone once the request is returned.
  CORE_TRY(const auto permit, context.activity->check_activity_epoch(epoch));
  auto live = context.library->lock();
  if (live.poisoned()) return core::fail(std::string(message::restart_library));
  CORE_TRY(const core::library::Data* document, live_document(**live));
  return core::agenda::feed_request(*document);
}

// The import runs with the heads read before the download, so an
// appointment changed meanwhile refuses it; a relinked feed is refused here,
// by its address alone.
core::Result<core::json::Value> import_feed(AppContext& context, FeedRequest before, std::string ics) {
  auto live = context.library->lock();
  if (live.poisoned()) return core::fail(std::string(message::restart_library));
  CORE_TRY(const core::library::Data* document, live_document(**live));
  CORE_TRY(const std::string_view url, core::agenda::linked_feed_url(*document));
  if (url != before.url) return core::fail(std::string(message::feed_changed));
  // Taken after the download, so the stamp tells when the import began, not when the feed was
  // asked for.
  const auto fetched_at = fetched_at_text(std::chrono::system_clock::now());
  return (*live)->run_action("agenda/import_ics",
                             core::agenda::feed_import_body(std::move(before), std::move(ics), fetched_at));
}

// No lock is held while the feed downloads.
core::Result<platform::ReplyText> refresh_feed(AppContext& context, std::uint64_t epoch) {
  CORE_TRY(auto before, first_feed_request(context, epoch));
  CORE_CHECK(core::agenda::check_feed_url(before.url));
  CORE_TRY(auto ics, download_feed(before.url));
  // The permit lives until the function returns, so the import, both notices and the reply state
  // all fall under the command lock.
  CORE_TRY(const auto permit, context.activity->check_activity_epoch(epoch));
  CORE_TRY(const auto reply, import_feed(context, std::move(before), std::move(ics)));
  // Reached only after a successful import; a refused one tells neither the band nor the cloud.
  context.peer->mark_changed();
  context.cloud->request_sync();
  return refresh_reply_state(context, reply);
}

}  // namespace

core::Result<platform::ReplyText> agenda_refresh(AppContext& context, CommandPermit permit, std::uint64_t epoch) {
  { const CommandPermit released = std::move(permit); }
  // An error leaves here without trying the feed; only a successful `false` leads to that route.
  CORE_TRY(const bool fetched, context.cloud->refresh_agenda());
  if (!fetched) return refresh_feed(context, epoch);
  CORE_TRY(const auto again, context.activity->check_activity_epoch(epoch));
  return status_text(context);
}

}  // namespace app
