/*
 * Holds the fixed texts that loading, checking and saving a sample choice report on failure.
 */
#pragma once
// The sample-source choice's Dutch messages; they reach the user unchanged.

#include <string_view>

namespace network::sample_choice::messages {

inline constexpr std::string_view invalid = "Ongeldige samplekeuze van de leider";
inline constexpr std::string_view unreadable = "Samplekeuze niet leesbaar";
inline constexpr std::string_view too_large = "Samplekeuze te groot";
inline constexpr std::string_view damaged = "Samplekeuze beschadigd";
// Given while the new file is not yet being put in place; a failure of that last move gives the
// text below.
inline constexpr std::string_view not_saved = "Samplekeuze niet opgeslagen";
inline constexpr std::string_view not_saved_kept = "Samplekeuze niet opgeslagen; vorige keuze behouden";

}  // namespace network::sample_choice::messages
