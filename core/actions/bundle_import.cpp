#include "core/actions/bundle_import.hpp"

#include <bit>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/actions/item_commit.hpp"
#include "core/actions/messages.hpp"
#include "core/json/canonical.hpp"
#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/records/source_layout.hpp"
#include "core/records/song_check.hpp"
#include "core/library/run_beside.hpp"
#include "core/presets/device_check.hpp"
#include "core/presets/preset_check.hpp"
#include "core/smartlists/setlist_check.hpp"
#include "core/sync/commit.hpp"
#include "core/sync/store_check.hpp"
#include "core/text/uuid.hpp"

namespace core::actions {
namespace {

using library::device_key_prefix;
using library::preset_key_prefix;

bool too_large(const Bundle& b) {
  return b.songs.size() > max_bundle_songs || b.sets.size() > max_bundle_sets ||
         b.presets.size() > max_bundle_presets || b.devices.size() > max_bundle_devices ||
         b.source_layouts.size() > max_bundle_source_layouts;
}

// The canonical text of a kind's value, for kinds without a text writer of
// their own: few items (devices, source layouts), written from their value.
template <auto write, class Record>
void append_value_text(std::string& out, const Record& record) {
  json::append_canonical(out, write(record));
}

// The item of `record` in `form`: its value by `write` or its text by
// `append_text`.
template <auto write, auto append_text, class Record>
CheckedItem item_of(const Record& record, ItemForm form) {
  if (form == ItemForm::values) return {write(record), {}};
  // Written where the room is already there, then kept at its exact size.
  thread_local std::string written;
  written.clear();
  append_text(written, record);
  return {json::Value(), std::string(written)};
}

// The items of one kind's records in the texts form, each checked and
// written ahead of `add_items` (on another thread): those of the records
// before the first that fails its check, and that check's failure.
struct CheckedAhead {
  std::vector<CheckedItem> items;
  Result<void> failure = ok();
};

template <auto write, auto append_text, class Record, class Check>
CheckedAhead check_ahead(const std::vector<Record>& records, Check check) {
  CheckedAhead out;
  out.items.reserve(records.size());
  for (const Record& record : records) {
    out.failure = check(record);
    if (!out.failure) break;
    out.items.push_back(item_of<write, append_text>(record, ItemForm::texts));
  }
  return out;
}

// One kind of item: each record must pass `check`, and its key must not be
// taken yet. Where `ahead` holds the records' checks and items, they are
// taken from there.
template <auto write, auto append_text, class Record, class Check>
Result<void> add_items(CheckedBundle& out, const std::vector<Record>& records, std::string_view prefix, Check check,
                       std::string_view duplicate, ItemForm form, CheckedAhead* ahead = nullptr) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& record = records[i];
    if (ahead == nullptr) CORE_CHECK(check(record));
    else if (i == ahead->items.size()) return std::move(ahead->failure);
    std::string key = std::string(prefix) + record.id;
    // One search finds both whether the key is taken and where it goes.
    const auto at = out.items.lower_bound(key);
    if (at != out.items.end() && at->first == key) return fail(duplicate);
    const auto added = out.items.emplace_hint(
        at, std::move(key), ahead != nullptr ? std::move(ahead->items[i]) : item_of<write, append_text>(record, form));
    if (form == ItemForm::texts) out.items_in_order.push_back(&added->second);
  }
  return ok();
}

Result<void> check_preset(const presets::Preset& preset) {
  CORE_CHECK(presets::validate_preset(preset));
  if (!text::is_uuid_text(preset.id)) return fail(messages::preset_id_invalid);
  return ok();
}

// The keys of the ids that `named` hands to its callback, list by list
// (`count` of them in all), each once, in the order first named, but for
// the ids of `own`, the bundle's records of that kind: those land as soon as
// their commits are made. Thousands of references, a few hundred of them to
// the same items: looked up by their hash, where a set of keys (or a sort)
// made a dozen comparisons for each.
template <class Record, class Named>
void refer(std::vector<std::string>& keys, std::string_view prefix, std::size_t count, const std::vector<Record>& own,
           Named named) {
  std::vector<std::string_view> slots(std::bit_ceil(2 * (count + own.size()) + 1));  // a null view is a free slot
  const std::size_t mask = slots.size() - 1;
  const std::hash<std::string_view> hash;
  // The slot of `id`: the one that holds it, else the free one where it goes.
  const auto slot_of = [&](std::string_view id) -> std::string_view& {
    std::size_t slot = hash(id) & mask;
    while (slots[slot].data() != nullptr && slots[slot] != id) slot = (slot + 1) & mask;
    return slots[slot];
  };
  for (const Record& record : own) slot_of(record.id) = record.id;
  named([&](const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
      std::string_view& slot = slot_of(id);
      if (slot.data() != nullptr) continue;
      slot = id;
      std::string& key = keys.emplace_back();
      key.reserve(prefix.size() + id.size());
      key.append(prefix).append(id);
    }
  });
}

void collect_references(CheckedBundle& out, const Bundle& b) {
  std::size_t presets = 0, songs = 0;
  for (const auto& song : b.songs) presets += song.presets.size();
  for (const auto& preset : b.presets) presets += preset.trigger.attached.size();
  for (const auto& set : b.sets) songs += set.songs.size();
  refer(out.references, preset_key_prefix, presets, b.presets, [&](const auto& add) {
    for (const auto& song : b.songs) add(song.presets);
    for (const auto& preset : b.presets) add(preset.trigger.attached);
  });
  refer(out.references, records::song_key_prefix, songs, b.songs, [&](const auto& add) {
    for (const auto& set : b.sets) add(set.songs);
  });
}

// The songs and set lists, which `add_all_items` checks while the presets
// are checked beside.
Result<void> add_songs_and_sets(CheckedBundle& out, const Bundle& b, ItemForm form) {
  using records::setlist_to_value;
  CORE_CHECK((add_items<records::song_to_value, records::append_song_text>(
      out, b.songs, records::song_key_prefix, records::validate_song, messages::duplicate_song_id, form)));
  return add_items<setlist_to_value, records::append_setlist_text>(
      out, b.sets, records::setlist_key_prefix, smartlists::spec_of_setlist, messages::duplicate_setlist_id, form);
}

// In the texts form with a runner `beside`, the presets (as many as the
// songs and set lists together) are checked and written on its thread
// meanwhile; the checks still answer in their order.
Result<void> add_all_items(CheckedBundle& out, const Bundle& b, ItemForm form, library::SaveRunner* beside) {
  using records::source_layout_to_value;
  using presets::device_to_value;
  constexpr auto preset_value = presets::preset_to_value;
  constexpr auto preset_text = presets::append_preset_text;
  std::optional<CheckedAhead> presets;
  if (beside != nullptr && form == ItemForm::texts) {
    auto [ahead, songs_and_sets] = library::run_beside(
        *beside, [&] { return check_ahead<preset_value, preset_text>(b.presets, check_preset); },
        [&] { return add_songs_and_sets(out, b, form); });
    CORE_CHECK(songs_and_sets);
    presets = std::move(ahead);
  } else {
    CORE_CHECK(add_songs_and_sets(out, b, form));
  }
  CORE_CHECK(
      (add_items<preset_value, preset_text>(out, b.presets, preset_key_prefix, check_preset,
                                            messages::duplicate_preset_id, form, presets ? &*presets : nullptr)));
  CORE_CHECK((add_items<device_to_value, append_value_text<device_to_value, presets::Device>>(
      out, b.devices, device_key_prefix, presets::validate_device, messages::duplicate_device_id, form)));
  CORE_CHECK((add_items<source_layout_to_value, append_value_text<source_layout_to_value, records::SourceLayout>>(
      out, b.source_layouts, records::source_layout_prefix, records::validate_source_layout,
      messages::duplicate_source_layout_id, form)));
  return ok();
}

void take_local_profile(library::Data& working, const library::LocalProfile& profile) {
  if (profile.settings) working.trigger_settings = *profile.settings;
  if (profile.controls) working.device_controls = *profile.controls;
  working.profile_provenance = profile.provenance;
}

sync::RevisionIds expected_heads(const CheckedBundle& bundle, std::string_view key) {
  const auto it = bundle.heads.find(key);
  return it == bundle.heads.end() ? sync::RevisionIds{} : it->second;
}

// Each reference beyond the bundle's own items names an item with one head,
// which is no deletion: the head the store keeps with the item, as a
// thousand references need no walk of their histories.
bool references_land(const library::Data& working, const CheckedBundle& bundle) {
  for (const auto& key : bundle.references) {
    const sync::Revision* head = working.store.sole_head(key);
    if (head == nullptr || head->deletes()) return false;
  }
  return true;
}

// The head of an item that a commit just made: it follows every other
// revision of the item.
template <class ItemRevisions>
auto committed_head(ItemRevisions& revisions) {
  return revisions.size() == 1 ? revisions.begin() : revisions.find(*sync::heads(revisions).begin());
}

// The value of an item that a commit just made (its head). Moved out of
// revisions that the drain hands over, copied out of those that another
// store shares.
template <class ItemRevisions>
json::Value head_value(ItemRevisions&& revisions) {
  sync::Revision taken = std::move(committed_head(revisions)->second);
  return std::move(taken).take_value();
}

// Revisions of the last items of a bundle in the texts form, made on the
// thread of a runner while the first are committed here: making a
// revision (its text and SHA-256) is most of a commit. Each is made with
// the actor its commit is due to take; a commit that takes another makes
// its own. Below a few hundred items the thread's start is not worth it.
class RevisionsAhead {
 public:
  static constexpr std::size_t least_items = 512;

  RevisionsAhead(const library::Data& working, const CheckedBundle& bundle, std::uint64_t wall_clock_ms,
                 library::SaveRunner* beside) {
    const auto& items = bundle.items;
    if (beside == nullptr || items.size() < least_items || bundle.items_in_order.size() != items.size()) return;
    auto actors = sync::next_commit_actors(working.store, working.actor, items.size(), wall_clock_ms);
    if (actors.size() != items.size()) return;
    // Here the first two fifths are made and committed, there the rest is
    // made: committing one takes about half again as long as making it.
    first_ = items.size() * 2 / 5;
    beside_ = beside;
    beside->start([this, &bundle, actors = std::move(actors)]() -> Result<void> {
      made_.reserve(actors.size() - first_);
      auto item = std::next(bundle.items.begin(), static_cast<std::ptrdiff_t>(first_));
      for (std::size_t i = first_; i < actors.size(); ++i, ++item)
        made_.push_back(sync::Revision::of_value_text(item->first, actors[i], expected_heads(bundle, item->first),
                                                      item->second.text));
      return ok();
    });
  }
  RevisionsAhead(const RevisionsAhead&) = delete;
  RevisionsAhead& operator=(const RevisionsAhead&) = delete;
  // The step reads the bundle: it is over before the commits' caller goes on.
  ~RevisionsAhead() { settle(); }

  // The revision made of item `place` (in key order), or nullptr.
  const sync::Revision* of_item(std::size_t place) {
    if (place < first_) return nullptr;
    settle();
    const std::size_t at = place - first_;
    return at < made_.size() ? &made_[at] : nullptr;
  }

 private:
  // A step that could not start made nothing.
  void settle() {
    if (beside_ != nullptr) (void)std::exchange(beside_, nullptr)->wait();
  }

  library::SaveRunner* beside_ = nullptr;
  std::size_t first_ = std::numeric_limits<std::size_t>::max();
  std::vector<sync::Revision> made_;
};

// `apply_bundle`, leaving the bundle's entries in place with their values
// moved out.
Result<void> apply_items(library::Data& working, CheckedBundle& bundle, std::uint64_t wall_clock_ms,
                         library::SaveRunner* beside = nullptr) {
  if (bundle.local_profile) take_local_profile(working, *bundle.local_profile);
  RevisionsAhead ahead(working, bundle, wall_clock_ms, beside);
  std::size_t place = 0;
  for (auto& [key, item] : bundle.items) {
    const sync::RevisionIds& heads = expected_heads(bundle, key);
    const sync::Revision* made = ahead.of_item(place++);
    if (!item.value.is_null()) {
      CORE_CHECK(commit_item(working, key, std::move(item.value), heads, wall_clock_ms));
      continue;
    }
    CORE_TRY(item.revision_id, commit_text_item(working, key, item.text, heads, wall_clock_ms, made));
  }
  // What the item check would look at beyond the store check are the
  // revisions committed above (the others came from the live library, which
  // passed it), each the value form of a record that passed its kind's check
  // under its own key and reads back as that record: the item check cannot
  // fail on them, and the store check is what is left.
  CORE_CHECK(sync::validate_store(working.store));
  if (!references_land(working, bundle)) return fail(messages::import_refers_to_missing);
  return ok();
}

}  // namespace

Result<CheckedBundle> check_bundle(const json::Value& body, const json::Annotations* notes) {
  const auto read = bundle_from_json(body, notes);
  if (!read) return fail(messages::library_import_invalid);
  return check_bundle(*read);
}

Result<CheckedBundle> check_bundle(const Bundle& bundle, ItemForm form, library::SaveRunner* beside) {
  if (too_large(bundle)) return fail(messages::import_too_large);
  CheckedBundle out;
  const std::size_t count = bundle.songs.size() + bundle.sets.size() + bundle.presets.size() + bundle.devices.size() +
                            bundle.source_layouts.size();
  out.items_in_order.reserve(count);
  CORE_CHECK(add_all_items(out, bundle, form, beside));
  if (out.items.empty()) return fail(messages::import_empty);
  if (bundle.local_profile) CORE_CHECK(library::validate_local_profile(*bundle.local_profile));
  collect_references(out, bundle);
  out.local_profile = bundle.local_profile;
  out.heads = bundle.heads;
  return out;
}

Result<void> apply_bundle(library::Data& working, CheckedBundle&& bundle, std::uint64_t wall_clock_ms) {
  return apply_items(working, bundle, wall_clock_ms);
}

Result<void> commit_bundle(library::Data& working, CheckedBundle& bundle, std::uint64_t wall_clock_ms,
                           library::SaveRunner* beside) {
  return apply_items(working, bundle, wall_clock_ms, beside);
}

bool applies_as_new(const library::Data& document, const CheckedBundle& bundle, std::uint64_t wall_clock_ms) {
  std::vector<sync::NewItem> items;
  items.reserve(bundle.items.size());
  for (const auto& [key, item] : bundle.items) {
    if (const auto heads = bundle.heads.find(key); heads != bundle.heads.end() && !heads->second.empty()) return false;
    items.push_back({key, item.value.is_null() ? item.text.size() : json::canonical_size(item.value)});
  }
  // The references name none of the bundle's items, so they land on the
  // document's as they would on the working copy's.
  return sync::new_items_would_commit(document.store, document.actor, items, wall_clock_ms) &&
         references_land(document, bundle);
}

Result<library::ItemValues> committed_values(library::Data working, CheckedBundle&& bundle,
                                             std::uint64_t wall_clock_ms) {
  CORE_CHECK(apply_items(working, bundle, wall_clock_ms));
  // The store holds every key of the bundle, both in key order.
  library::ItemValues values;
  auto item = bundle.items.begin();
  working.store.drain([&](const std::string& held, auto&& revisions) {
    if (item == bundle.items.end() || item->first != held) return;
    auto taken = bundle.items.extract(item++);
    values.emplace_hint(values.end(), std::move(taken.key()), head_value(std::forward<decltype(revisions)>(revisions)));
  });
  return values;
}

}  // namespace core::actions
