/*
 * Finds the items whose versions diverge and gives each a name for display. The name tables are
 * built beforehand from the songs and the scope items, because a variant holds only the ids of its
 * song and owner and a summary looks both up there. Any other item is named from its own head
 * values. Heads are searched in order and the first usable text wins, so the same heads give the
 * same label.
 */
#include "core/conflicts/summaries.hpp"

#include <initializer_list>

#include "core/scopes/records.hpp"
#include "core/library/store_items.hpp"

namespace core::conflicts {
namespace {

using Heads = std::vector<const json::Value*>;  // head values in head-id order, nullptr for a deletion

constexpr std::string_view owner_separator = " \xc2\xb7 ";  // blank, U+00B7, blank

using json::text_member;

// The name a record gives itself, as songs, set lists, presets and imported
// items carry it.
const std::string* own_name(const json::Value& object) {
  // The order is the priority: a title beats a name, and a name beats a summary. The name inside
  // source_fields counts only when the record has none of these.
  for (const std::string_view member : {"title", "name", "summary"})
    if (const auto* text = text_member(object, member)) return text;
  const auto fields = object.find("source_fields");
  if (fields == object.end() || !fields->is_object()) return nullptr;
  return text_member(*fields, "name");
}

// One surviving value is enough to avoid the deletion label: a deletion beside a nameless value
// gives "Bewaarde gegevens", two deletions give "Verwijderd item".
std::string stored_label(const Heads& heads) {
  bool any_value = false;
  for (const json::Value* value : heads) {
    if (value == nullptr) continue;
    any_value = true;
    if (!value->is_object()) continue;
    if (const auto* name = own_name(*value)) return *name;
  }
  return any_value ? "Bewaarde gegevens" : "Verwijderd item";
}

// Skips deletions and values that are not objects, so a member found in a later head still counts;
// null when no head has it as text.
const std::string* first_text(const Heads& heads, std::string_view member) {
  for (const json::Value* value : heads) {
    if (value == nullptr || !value->is_object()) continue;
    if (const auto* text = text_member(*value, member)) return text;
  }
  return nullptr;
}

// A personal variant belongs to a profile, every other one to a project.
std::string owner_key(std::string_view key, const std::string& owner_id) {
  const bool personal = key.starts_with(scopes::personal_layer_prefix);
  return std::string(personal ? scopes::user_prefix : scopes::project_prefix) + owner_id;
}

// Builds the label in steps and stops at the first gap. With song "Intro" and owner "Anna" it
// gives "Intro · Anna"; with an owner missing from `names` just "Intro". An unknown song still
// gets its owner appended to the fallback text.
std::string label(const NameTable& titles, const NameTable& names, std::string_view key, const Heads& heads) {
  const std::string* song_id = first_text(heads, "song_id");
  if (song_id == nullptr) return stored_label(heads);
  const auto title = titles.find(*song_id);
  std::string label = title != titles.end() ? title->second : "Nummer niet beschikbaar";
  const std::string* owner_id = first_text(heads, "owner_id");
  if (owner_id == nullptr) return label;
  const auto owner = names.find(owner_key(key, *owner_id));
  if (owner == names.end()) return label;
  return label.append(owner_separator).append(owner->second);
}

// Diverging heads get the fixed label even if their names agree, because only the count is tested;
// a single head without a readable name falls to the last label.
std::string owner_name(const Heads& heads) {
  if (heads.size() != 1) return "Profiel/project met verschillende namen";
  if (heads.front() != nullptr && heads.front()->is_object())
    if (const auto* name = text_member(*heads.front(), "name")) return *name;
  return "Verwijderd profiel/project";
}

void add_owner_names(NameTable& names, const sync::Store& store, std::string_view prefix) {
  const library::StoreItems items(store);
  const auto& revisions = store.revisions();
  // Keys are sorted, so those sharing the prefix lie side by side: the walk starts at the first
  // and may stop at the first key without it.
  for (auto it = revisions.lower_bound(prefix); it != revisions.end() && it->first.starts_with(prefix); ++it)
    names.emplace(it->first, owner_name(items.head_values(it->first)));
}

}  // namespace

std::vector<std::string> conflicted_keys(const library::Data& document) {
  std::vector<std::string> keys;
  for (const sync::Store* store : {&document.store, &document.scopes.store})
    keys.insert(keys.end(), store->conflicted().begin(), store->conflicted().end());
  return keys;
}

NameTable song_titles(const std::vector<records::Song>& songs) {
  NameTable titles;
  // With a repeated id, emplace keeps the title that came first.
  for (const records::Song& song : songs) titles.emplace(song.id, song.title);
  return titles;
}

NameTable scope_owner_names(const library::Data& document) {
  NameTable names;
  add_owner_names(names, document.store, scopes::project_prefix);
  add_owner_names(names, document.scopes.store, scopes::user_prefix);
  return names;
}

std::optional<ConflictSummary> conflict_summary(const NameTable& titles, const NameTable& names, std::string_view key,
                                                const sync::Store& store) {
  const Heads heads = library::StoreItems(store).head_values(key);
  if (heads.size() < 2) return std::nullopt;
  return ConflictSummary{std::string(key), label(titles, names, key, heads), heads.size()};
}

json::Value conflict_summary_to_value(const ConflictSummary& summary) {
  return json::Value{{"id", summary.id}, {"name", summary.name}, {"versions", summary.versions}};
}

}  // namespace core::conflicts
