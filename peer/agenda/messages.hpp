#pragma once
// The Dutch messages of the agenda channel; they reach the user unchanged.

#include <string_view>

#include "core/agenda/messages.hpp"

namespace peer::agenda::messages {

inline constexpr std::string_view agenda_invalid = "Agenda ongeldig";
inline constexpr std::string_view version_invalid = core::agenda::messages::agenda_version_invalid;

}  // namespace peer::agenda::messages
