/*
 * Builds the stamps that order choices of the lead and folds a received stamp into the kept one.
 * New stamps come either from the fixed starting values or from the platform's clock, pushed past
 * the previous stamp. Ids and ranges are checked before a stamp is returned or assigned, so a
 * failure leaves the caller's stamp as it was.
 */
#include "core/following/leader_clock.hpp"

#include <algorithm>
#include <string>

#include "core/following/messages.hpp"
#include "core/text/uuid.hpp"

namespace core::following {
namespace {}  // namespace

Result<Leader> initial_leader_stamp(std::string_view leader_id) {
  if (!text::is_uuid_text(leader_id)) return fail(messages::leader_choice_invalid);
  return Leader{1, std::string(leader_id), 1, 0, std::string(leader_id)};
}

Result<Leader> next_leader_stamp(const std::optional<Leader>& previous, std::string_view leader_id,
                                 text::PlatformInputs& platform) {
  // A clock before 1970 reads 0, which no stamp may carry.
  const std::uint64_t now = std::max<std::uint64_t>(platform.wall_clock_ms(), 1);
  Leader next{1, std::string(leader_id), now, 0, {}};
  if (previous) {
    if (!valid_leader_stamp(*previous)) return fail(messages::leader_choice_invalid);
    // A previous stamp of 1000 with counter 3 and a clock at 990 give 1000 with counter 4.
    if (previous->milliseconds >= now) {
      if (previous->counter == UINT32_MAX) return fail(messages::leader_clock_full);
      next.milliseconds = previous->milliseconds;
      next.counter = previous->counter + 1;
    }
  }
  if (!text::is_uuid_text(leader_id) || next.milliseconds > max_stamp_milliseconds)
    return fail(messages::leader_choice_invalid);
  next.choice = text::random_uuid_text(platform);
  return next;
}

Result<bool> keep_newer_stamp(std::optional<Leader>& kept, const Leader& received) {
  if (!valid_leader_stamp(received)) return fail(messages::leader_choice_invalid);
  // Equal stamps are not newer, so receiving the kept one again answers true.
  if (kept && newer_stamp(*kept, received)) return false;
  kept = received;
  return true;
}

}  // namespace core::following
