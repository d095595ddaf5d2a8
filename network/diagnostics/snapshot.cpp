/*
 * Accepts a foreign diagnosis by checking its protocol, size and number of apps, then passing its
 * member, apps and band through `build_diagnosis`. The returned value is the builder's, not the
 * incoming one; only the checked time is copied over.
 */
#include "network/diagnostics/snapshot.hpp"

#include "core/json/canonical.hpp"
#include "network/diagnostics/document.hpp"

namespace network::diagnostics {
namespace {

using core::json::Value;

// The view points into `diagnosis`, which must outlive it. A missing or non-text member becomes
// "".
std::string_view member_of(const Value& diagnosis) {
  const auto member = diagnosis.find("member");
  return member != diagnosis.end() && member->is_string() ? std::string_view(member->get_ref<const std::string&>())
                                                          : std::string_view();
}

// Keeps an absent band apart from a null one: only the absent one leaves the rebuilt document
// without a band block.
std::optional<Value> band_of(const Value& diagnosis) {
  const auto band = diagnosis.find("band");
  if (band == diagnosis.end()) return std::nullopt;
  return *band;
}

}  // namespace

core::Result<Value> snapshot_document(const Value& diagnosis) {
  const auto protocol = diagnosis.is_object() ? diagnosis.find("protocol") : diagnosis.end();
  if (!diagnosis.is_object() || protocol == diagnosis.end() || *protocol != diagnosis_protocol ||
      core::json::canonical_text(diagnosis).size() > diagnosis_limit)
    return core::fail("Diagnose ongeldig of te groot");
  // The builder would quietly use the first three of four apps, so the count is checked here.
  const auto apps = diagnosis.find("apps");
  if (apps == diagnosis.end() || !apps->is_array() || apps->empty() || apps->size() > 3)
    return core::fail("Diagnose-apps ontbreken");
  // Rebuilding is what drops unknown members and normalises the rest, so a
  // document from elsewhere can hold nothing a locally built one cannot.
  CORE_TRY(Value rebuilt, build_diagnosis(member_of(diagnosis), *apps, band_of(diagnosis), 0));
  const auto at = diagnosis.find("generated_at");
  if (at == diagnosis.end() || core::json::number_kind(*at) != core::json::NumberKind::unsigned_integer)
    return core::fail("Diagnosetijd ontbreekt");
  // Replaces the 0 that was handed to the builder as a placeholder.
  rebuilt["generated_at"] = *at;
  return rebuilt;
}

}  // namespace network::diagnostics
