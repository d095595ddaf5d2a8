// The device and preset members of the cached view. A listing holds exactly
// the items under its prefix with one current revision that is not a
// deletion, read from those revisions alone: while they are the same, so is
// its text.

#include <unordered_set>
#include <vector>

#include "core/json/canonical.hpp"
#include "core/json/object_text.hpp"
#include "core/library/bundle.hpp"
#include "core/presets/preset.hpp"
#include "core/sync/revision.hpp"
#include "core/view/kept_texts.hpp"
#include "core/view/view_parts.hpp"

namespace core::view {
namespace {

// Writes a listing from the document or from its current revisions.
using ListingText = void (*)(std::string&, const library::Data&, const CurrentRevisions&, ViewCache::Kept&);

const json::SharedText& listing_text(const library::Data& document, std::string_view prefix, ListingText listing,
                                     std::optional<KeptListing>& kept_listing, ViewCache::Kept& kept) {
  auto items = current_revisions(document.store, prefix);
  if (!kept_listing || !same_revisions(kept_listing->items, items)) {
    std::string text;
    listing(text, document, items, kept);
    kept_listing = KeptListing{std::move(items), std::make_shared<const std::string>(std::move(text))};
  }
  return kept_listing->text;
}

void append_devices(std::string& out, const library::Data& document, const CurrentRevisions&, ViewCache::Kept&) {
  json::append_canonical(out, devices_value(document));
}

// The preset's text as the listing writes it: its value's own text where
// that is known to be the record's canonical text, else the record read
// from its value and written again; nothing when it does not read.
bool append_preset(std::string& out, const sync::Revision& revision, bool own_text) {
  if (own_text) {
    if (const auto text = sync::value_text(revision)) {
      out += *text;
      return true;
    }
  }
  const auto preset = presets::preset_from_value(*revision.value());
  if (preset) presets::append_preset_text(out, *preset);
  return preset.ok();
}

// A library holds presets by the thousand: each is written as text from its
// record as soon as it is read, without a value of its own or a list of all
// the records: growing and freeing that list cost more than the writing. The
// presets are read from the revisions the listing is kept by, which are the
// library's presets in key order: looking each key up in the store again
// for a list of its heads was about a tenth of the listing after an import.
// The room is that of the revisions' texts, which hold the values' texts:
// growing the listing as it went copied it over and over.
void append_presets(std::string& out, const library::Data&, const CurrentRevisions& items, ViewCache::Kept& kept) {
  std::size_t room = 2;
  for (const sync::Revision& revision : items) room += revision.text_size() + 1;
  out.reserve(out.size() + room);
  std::unordered_set<std::string>& own_texts = kept.own_preset_texts;
  std::vector<std::unordered_set<std::string>::iterator> still_own;
  out.push_back('[');
  bool first = true;
  for (const sync::Revision& revision : items) {
    const auto own = own_texts.find(revision.revision_id());
    const bool own_text = own != own_texts.end();
    if (own_text) still_own.push_back(own);
    const std::size_t before = out.size();
    if (!first) out.push_back(',');
    if (append_preset(out, revision, own_text)) first = false;
    else out.resize(before);
  }
  out.push_back(']');
  if (still_own.size() == own_texts.size()) return;
  std::unordered_set<std::string> kept_own;
  for (const auto own : still_own) kept_own.insert(own_texts.extract(own));
  own_texts = std::move(kept_own);
}

}  // namespace

void add_listing_pieces(json::ObjectPieces& view, const library::Data& document, ViewCache::Kept& kept) {
  view.set_text("devices", listing_text(document, library::device_key_prefix, append_devices, kept.devices, kept));
  view.set_text("presets", listing_text(document, library::preset_key_prefix, append_presets, kept.presets, kept));
}

}  // namespace core::view
