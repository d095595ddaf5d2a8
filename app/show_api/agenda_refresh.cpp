#include "app/show_api/agenda_refresh.hpp"

#include "app/messages.hpp"
#include "app/show_api/status.hpp"

namespace app {

core::Result<platform::ReplyText> agenda_refresh(AppContext& context, CommandPermit permit, std::uint64_t epoch) {
  { const CommandPermit released = std::move(permit); }
  CORE_TRY(const bool fetched, context.cloud->refresh_agenda());
  // The band's own feed is not fetched by this version.
  if (!fetched) return core::fail(std::string(message::agenda_refresh_unavailable));
  CORE_TRY(const auto again, context.activity->check_activity_epoch(epoch));
  return status_text(context);
}

}  // namespace app
