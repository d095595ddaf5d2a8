#pragma once
// The check of the scopes part of the library document, run at start-up and
// on every change of it.

#include "core/result.hpp"
#include "core/scopes/local.hpp"

namespace core::scopes {

// The context's ids ("Weergaveprofiel ongeldig"), the scope store check, its
// library id ("Lokale profielbibliotheek ongeldig"), then every stored
// revision in key and revision-id order: deletions only under personal keys
// ("Onbekende persoonlijke gegevens"), values as personal scope items. Only
// the form of the selected ids is checked, not that they exist.
[[nodiscard]] Result<void> validate_scopes(const Local& local);

}  // namespace core::scopes
