#pragma once
// The Dutch messages of the assistant's turns and service calls on this
// app; they reach the user unchanged.

#include <string_view>

#include "app/messages.hpp"
#include "mirl/web/messages.hpp"

namespace app::mirl::messages {

inline constexpr std::string_view app_paused = app::message::app_paused;
inline constexpr std::string_view needs_device_code =
    "Mirl gebruikt de online apparaatcode. Koppel eerst de online bibliotheek (Instellingen → Online bibliotheek).";
inline constexpr std::string_view request_aborted = "Mirl-aanvraag afgebroken";
inline constexpr std::string_view not_reachable = ::mirl::web::messages::not_reachable_short;

}  // namespace app::mirl::messages
