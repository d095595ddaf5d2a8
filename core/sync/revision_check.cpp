/*
 * Decides whether an item's revisions may be accepted, returning the first failure met. For each
 * revision in ascending id order, check_item runs check_revision and then check_filed, and only
 * afterwards judges the item as a whole.
 */
#include "core/sync/revision_check.hpp"

#include "core/sync/messages.hpp"
#include "core/text/utf8.hpp"

namespace core::sync {

namespace {

// The part of `check_filed` before the clock.
Result<void> check_place(std::string_view key, std::string_view stored_as, const Revision& revision,
                         const ItemRevisions& revisions) {
  if (revision.id() != key || revision.revision_id() != stored_as) return fail(messages::history_altered);
  for (const auto& parent : revision.parents())
    if (!revisions.contains(parent)) return fail(messages::history_altered);
  return ok();
}

}  // namespace

Result<void> check_filed(std::string_view key, std::string_view stored_as, const Revision& revision,
                         const ItemRevisions& revisions) {
  // Only an ordinary actor has its clock read and held to the range.
  if (actor_kind(revision.actor()) == ActorKind::ordinary)
    return check_filed(key, stored_as, revision, revisions, actor_clock(revision.actor()));
  return check_place(key, stored_as, revision, revisions);
}

Result<void> check_filed(std::string_view key, std::string_view stored_as, const Revision& revision,
                         const ItemRevisions& revisions, ChangeClock clock) {
  // Place comes first: a misfiled revision whose clock is also out of range is reported as altered
  // history.
  CORE_CHECK(check_place(key, stored_as, revision, revisions));
  if (!within_clock_range(clock)) return fail(messages::package_unknown_or_too_large);
  return ok();
}

Result<void> check_revision(const Revision& revision) {
  if (!text::is_identity_text(revision.id()) || !text::is_identity_text(revision.actor()))
    return fail(messages::item_or_device_identity_invalid);
  // Both limits are inclusive: 65,536 bytes pass, 65,537 fail.
  if (revision.text_size() > max_revision_bytes || revision.parents().size() > max_parents)
    return fail(messages::revision_too_large);
  return ok();
}

Result<void> check_item(std::string_view key, const ItemRevisions& revisions, const Result<HistoryRecords>& history) {
  if (revisions.empty()) return fail(messages::empty_history_item);
  for (const auto& [stored_as, revision] : revisions) {
    CORE_CHECK(check_revision(revision));
    CORE_CHECK(check_filed(key, stored_as, revision, revisions));
  }
  // There are revisions by now, so no head means each is named as a parent, as when two name each
  // other.
  if (heads(revisions).empty()) return fail(messages::history_without_current);
  // Worked out beforehand by the caller but reported last, so a single revision's failure takes
  // precedence.
  if (!history) return unexpected(history.error());
  return ok();
}

}  // namespace core::sync
