/*
 * Drops stored records whose grant has ended. Both entry points pick their keys while holding the
 * shared lock and call forget_record after that scope has closed; a poisoned lock ends the call.
 */
#include "mirl/web/grant_records.hpp"

#include <set>

#include "mirl/web/admission.hpp"
#include "mirl/web/store_changes.hpp"
#include "mirl/web/web_hash.hpp"

namespace mirl::web {

void grants_active(WebAssistantState& state, std::string_view issuer, const std::vector<std::string>& ids) {
  std::set<std::string> keep;
  for (const auto& id : ids) keep.insert(web_hash(issuer, id));
  std::vector<std::string> stale;
  {
    auto shared = state.shared.lock();
    if (shared.poisoned()) return;
    while (const auto key = next_issuer_record(shared->store.records, issuer, keep)) {
      stale.push_back(*key);
      // Nothing is erased during the search, so a found key joins `keep`; otherwise the same
      // record would be found again without end.
      keep.insert(*key);
    }
  }
  for (const auto& key : stale) (void)forget_record(state, key);
}

void grant_revoked(WebAssistantState& state, std::string_view issuer, std::string_view id) {
  const auto key = web_hash(issuer, id);
  {
    auto shared = state.shared.lock();
    if (shared.poisoned() || !shared->store.records.contains(key)) return;
  }
  (void)forget_record(state, key);
}

}  // namespace mirl::web
