// The device and preset members of the cached view. A listing holds exactly
// the items under its prefix with one current revision that is not a
// deletion, read from those revisions alone: while they are the same, so is
// its text.

#include "core/json/canonical.hpp"
#include "core/library/bundle.hpp"
#include "core/view/kept_texts.hpp"
#include "core/view/view_parts.hpp"

namespace core::view {
namespace {

using ListingValue = json::Value (*)(const library::Data&);

const json::SharedText& listing_text(const library::Data& document, std::string_view prefix, ListingValue listing,
                                     std::optional<KeptListing>& kept) {
  auto items = current_revisions(document.store, prefix);
  if (!kept || !same_revisions(kept->items, items))
    kept = KeptListing{std::move(items), std::make_shared<const std::string>(json::canonical_text(listing(document)))};
  return kept->text;
}

}  // namespace

void add_listing_pieces(json::ObjectPieces& view, const library::Data& document, ViewCache::Kept& kept) {
  view.set_text("devices", listing_text(document, library::device_key_prefix, devices_value, kept.devices));
  view.set_text("presets", listing_text(document, library::preset_key_prefix, presets_value, kept.presets));
}

}  // namespace core::view
