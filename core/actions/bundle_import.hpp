#pragma once
// Taking a library bundle in: the checks that need nothing but the bundle,
// then the commits into a working copy of the library document and the
// checks of the result. The caller decides whether the working copy becomes
// the live document (the import) or is dropped (the preview).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/actions/bundle.hpp"
#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/library/save.hpp"
#include "core/result.hpp"

namespace core::actions {

inline constexpr std::size_t max_bundle_songs = 2000;
inline constexpr std::size_t max_bundle_sets = 300;
inline constexpr std::size_t max_bundle_presets = 2000;
inline constexpr std::size_t max_bundle_devices = 128;
inline constexpr std::size_t max_bundle_source_layouts = 1000;

// What the items keep: their values, for a library that is kept, or the
// canonical texts of their values alone, written from the records straight,
// for a working copy that is answered from those texts and dropped (its
// revisions read their values from the texts if anything asks).
enum class ItemForm { values, texts };

// One item to store, in one of the forms.
struct CheckedItem {
  json::Value value;  // null in the texts form
  std::string text;   // empty in the values form
  // In the texts form, the revision id of the revision that `apply_bundle`
  // made of `text`.
  std::string revision_id;
};

// A bundle that passed every check of its own.
struct CheckedBundle {
  std::map<std::string, CheckedItem, std::less<>> items;  // item key → what to store
  // In the texts form, the items in the order checked: the songs, set lists,
  // presets, devices and source layouts, each kind in its list's order.
  std::vector<CheckedItem*> items_in_order;
  // The item keys that the items name, each once, but for the bundle's own
  // items: those land with the bundle's commits.
  std::vector<std::string> references;
  std::optional<library::LocalProfile> local_profile;
  HeadsMap heads;
};

// Reads the body ("Bibliotheekimport ongeldig"), checks the list sizes
// ("Import is te groot"), each item by its kind's check in the order songs,
// set lists, presets, devices, source layouts, the items' keys ("Dubbel
// nummer-id" and its siblings for a key taken twice), that there is an item
// at all ("Import is leeg"), and the local profile. The first failure is the
// answer.
[[nodiscard]] Result<CheckedBundle> check_bundle(const json::Value& body, const json::Annotations* notes);

// The same checks after the read, of a bundle in hand; in the texts form,
// partly on the thread of `beside` where one is given.
[[nodiscard]] Result<CheckedBundle> check_bundle(const Bundle& bundle, ItemForm form = ItemForm::values,
                                                 library::SaveRunner* beside = nullptr);

// Puts the local profile's settings and controls in place, commits every
// item in key order over the heads the bundle names for it (none: a new
// item), checks the whole store (`working` is a copy of the live library,
// whose revisions passed the item check when they came in, and the bundle's
// values were written from records that passed it), and
// requires every reference to land on an
// item with one current version that is no deletion ("Import verwijst naar
// ontbrekende of conflicterende gegevens"). The items' values move into
// their revisions, so the bundle serves one call. On failure `working` is
// left half changed; the caller drops it.
[[nodiscard]] Result<void> apply_bundle(library::Data& working, CheckedBundle&& bundle, std::uint64_t wall_clock_ms);
// True when `apply_bundle` of `bundle` over a working copy of `document`
// would succeed, told without the commits: for a bundle of items that the
// document does not hold. False tells nothing; only the commits can.
[[nodiscard]] bool applies_as_new(const library::Data& document, const CheckedBundle& bundle,
                                  std::uint64_t wall_clock_ms);

// `apply_bundle`, leaving the items of a bundle in the texts form with their
// texts and the revision ids made of them. With `beside`, the revisions of
// a large bundle's last items are made on its thread meanwhile; the commits
// and what they answer are the same.
[[nodiscard]] Result<void> commit_bundle(library::Data& working, CheckedBundle& bundle, std::uint64_t wall_clock_ms,
                                         library::SaveRunner* beside = nullptr);

// `apply_bundle` on `working`, which is then dropped, answering the value of
// every item as it was committed: a preview that answers the bundle's items
// takes them back instead of writing each record again.
[[nodiscard]] Result<library::ItemValues> committed_values(library::Data working, CheckedBundle&& bundle,
                                                           std::uint64_t wall_clock_ms);

}  // namespace core::actions
