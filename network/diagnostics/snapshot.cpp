#include "network/diagnostics/snapshot.hpp"

#include "core/json/canonical.hpp"

namespace network::diagnostics {

core::Result<core::json::Value> snapshot_document(const core::json::Value& diagnosis) {
  const auto protocol = diagnosis.is_object() ? diagnosis.find("protocol") : diagnosis.end();
  if (!diagnosis.is_object() || protocol == diagnosis.end() || *protocol != "divadi-diagnose-1" ||
      core::json::canonical_text(diagnosis).size() > diagnosis_limit)
    return core::fail("Diagnose ongeldig of te groot");
  const auto apps = diagnosis.find("apps");
  if (apps == diagnosis.end() || !apps->is_array() || apps->empty() || apps->size() > 3)
    return core::fail("Diagnose-apps ontbreken");
  const auto at = diagnosis.find("generated_at");
  if (at == diagnosis.end() || core::json::number_kind(*at) != core::json::NumberKind::unsigned_integer)
    return core::fail("Diagnosetijd ontbreekt");
  return diagnosis;
}

}  // namespace network::diagnostics
