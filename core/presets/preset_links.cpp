/*
 * Checks a preset's off-preset and its chain of links against the store before saving.
 * check_paired_preset first settles the partner, then compares the links with the stored version,
 * and only when they differ starts the recursive walk of check_attached_presets. That walk shares
 * one path and one visit count across all its branches.
 */
#include "core/presets/preset_links.hpp"

#include "core/json/equal.hpp"
#include "core/presets/messages.hpp"
#include "core/text/uuid.hpp"

namespace core::presets {
namespace {

constexpr std::string_view paired_field = "divadi.paired_preset";
constexpr std::size_t most_visits = 256;

std::string preset_key(std::string_view id) { return "preset:" + std::string(id); }

bool names_one_twice(const std::vector<std::string>& ids) {
  std::set<std::string_view> seen;
  for (const auto& id : ids)
    if (!seen.insert(id).second) return true;
  return false;
}

// The preset of one visit: the checked preset for its own id, else the
// single current version in the store.
Result<Preset> visited_preset(const StoredItems& items, const Preset& checked, std::string_view id) {
  if (id == checked.id) return checked;
  // No version and several conflicting versions give the same failure; a single null version is a
  // deletion and gets its own.
  const auto heads = items.head_values(preset_key(id));
  if (heads.size() != 1) return fail(messages::linked_preset_missing);
  if (heads.front() == nullptr) return fail(messages::linked_preset_deleted);
  auto preset = preset_from_value(*heads.front());
  if (!preset) return fail(messages::linked_preset_invalid);
  return std::move(preset).value();
}

// True when the stored value's own `attached` is the same list of texts, so
// that the chain has not changed since it was last walked.
bool same_stored_links(const json::Value& stored, const std::vector<std::string>& attached) {
  // The end iterator stands for both a value that is no object and a missing trigger. A missing
  // `attached` also counts as changed, even against an empty list, and leads to a full walk.
  const auto trigger = stored.is_object() ? stored.find("trigger") : stored.end();
  if (trigger == stored.end() || !trigger->is_object()) return false;
  const auto links = trigger->find("attached");
  return links != trigger->end() && json::same_value(*links, json::Value(attached));
}

}  // namespace

Result<std::optional<std::string>> paired_preset_id(const Preset& preset) {
  const auto field = preset.source_fields.find(paired_field);
  if (field == preset.source_fields.end() || field->second.empty()) return std::optional<std::string>();
  if (!text::is_uuid_text(field->second) || field->second == preset.id) return fail(messages::paired_preset_invalid);
  return std::optional<std::string>(field->second);
}

Result<void> check_attached_presets(const StoredItems& items, const Preset& checked, std::string_view id,
                                    std::set<std::string, std::less<>>& path, std::size_t& visits) {
  // The visit limit also bounds the recursion depth. Visits are counted per arrival: if A links B
  // and C and both link D, D counts twice.
  if (++visits > most_visits || !path.emplace(id).second) return fail(messages::cyclic_links);
  CORE_TRY(const auto preset, visited_preset(items, checked, id));
  if (names_one_twice(preset.trigger.attached)) return fail(messages::preset_linked_twice);
  for (const auto& next : preset.trigger.attached)
    CORE_CHECK(check_attached_presets(items, checked, next, path, visits));
  // Removing the id on the way back is what lets D in such a diamond be reached again without
  // being taken for a cycle.
  path.erase(path.find(id));
  return ok();
}

Result<void> check_paired_preset(const StoredItems& items, const Preset& preset) {
  const json::Value* stored = single_current_value(items, preset_key(preset.id));
  CORE_TRY(const auto partner, paired_preset_id(preset));
  // Runs before the shortcut below, so a partner deleted since the last save is noticed even when
  // the links are unchanged.
  if (partner && single_current_value(items, preset_key(*partner)) == nullptr)
    return fail(messages::paired_preset_missing);
  if (stored != nullptr && same_stored_links(*stored, preset.trigger.attached)) return ok();
  std::set<std::string, std::less<>> path;
  std::size_t visits = 0;
  return check_attached_presets(items, preset, preset.id, path, visits);
}

}  // namespace core::presets
