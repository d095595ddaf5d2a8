#pragma once
// The journal side of a song choice on this device, and how its warning
// joins the library's reply.

#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "output/journal/journal.hpp"

namespace output::selection {

// On the journal it is given (a copy): every open job of the previous
// choice stops ("Nieuw nummer gekozen; overige berichten gestopt"), then a
// job with packets is added (the refusals of `journal::add_job`), and a
// choice without packets is only recorded as handled.
[[nodiscard]] core::Result<void> record_selection(journal::Journal& journal, journal::Job job,
                                                  const std::string& event_id);

// Sets the reply's "warning" to `warning`, after the reply's own non-empty
// warning text and " · " when it has one.
void add_warning(core::json::Value& reply, std::string_view warning);

}  // namespace output::selection
