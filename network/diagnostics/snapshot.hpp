#pragma once
// The check of a diagnosis document that arrives from elsewhere (another app
// of the suite, a band peer): its outer shape, then a rebuild through the
// document builder, so only the fixed members of a diagnosis survive.

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace network::diagnostics {

inline constexpr std::size_t diagnosis_limit = 16'384;

// The document built from `diagnosis`, or "Diagnose ongeldig of te groot"
// (not an object of the protocol "divadi-diagnose-1" within 16,384 bytes of
// compact text), "Diagnose-apps ontbreken" (`apps` not 1 to 3 entries),
// "Diagnosetijd ontbreekt" (`generated_at` not a non-negative integer), or
// the builder's own refusals. The rebuilt document keeps the incoming
// `generated_at`. No side effects.
[[nodiscard]] core::Result<core::json::Value> snapshot_document(const core::json::Value& diagnosis);

}  // namespace network::diagnostics
