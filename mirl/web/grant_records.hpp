#pragma once
// The records of grants that are no longer valid.
//
// `grants_active`: the grants of `issuer` valid now are exactly `ids`;
// every record filed under another grant of that issuer (by its issuer
// hash) is forgotten. Records without an issuer hash are never touched.
// `grant_revoked`: the record of that one grant, when there is one, is
// forgotten; without one nothing is written.
// Both report nothing: a refused forget leaves the record for a later call.

#include <string>
#include <string_view>
#include <vector>

#include "mirl/web/state.hpp"

namespace mirl::web {

void grants_active(WebAssistantState& state, std::string_view issuer, const std::vector<std::string>& ids);
void grant_revoked(WebAssistantState& state, std::string_view issuer, std::string_view id);

}  // namespace mirl::web
