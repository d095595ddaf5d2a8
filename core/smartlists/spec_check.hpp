#pragma once
// The check that every smart-list definition passes before it is used or
// stored.

#include "core/result.hpp"
#include "core/smartlists/spec.hpp"

namespace core::smartlists {

inline constexpr std::size_t max_spec_rules = 16;
inline constexpr std::size_t max_spec_seed_chars = 80;
inline constexpr std::size_t max_rule_value_chars = 500;

// Nothing when the definition is valid, else the message of the first step
// that fails: the header ("Ongeldige slimme-lijstinstellingen"), then each
// rule in list order ("Ongeldig filter in slimme lijst", the date message
// "Gebruik voor een datumfilter JJJJ-MM-DD of een bevestigde tijdstempel",
// the number message "Dit filter verwacht een geldig getal").
[[nodiscard]] Result<void> validate_spec(const Spec& spec);

}  // namespace core::smartlists
