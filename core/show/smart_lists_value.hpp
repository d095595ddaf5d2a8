#pragma once
// The state view's account of the smart lists: for each, its definition, the
// message its evaluation gave and how many songs it selects now.

#include <cstdint>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/json/value.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/result.hpp"

namespace core::show {

// One object per smart list of `setlists`, in their order: `id`, `spec` (an
// object, or null when the stored definition does not read), `error` (a
// message or null) and `count` (0 when the evaluation fails). Fixed set
// lists yield nothing.
[[nodiscard]] json::Value smart_lists_value(const std::vector<records::Setlist>& setlists,
                                            const std::vector<records::Song>& songs,
                                            const std::vector<agenda::Event>& events, std::uint64_t now);
// The same from the set lists' evaluations (`core::setlist_displays`).
[[nodiscard]] json::Value smart_lists_value(const std::vector<records::Setlist>& setlists,
                                            const std::vector<Result<records::Setlist>>& displays);

}  // namespace core::show
