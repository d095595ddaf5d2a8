#pragma once
// Set lists as they stand at this moment: each smart list with the songs its
// rules select now. Everything that shows, plays or measures set lists works
// on this form.

#include <cstdint>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/library/document.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/result.hpp"

namespace core::show {

// A fixed set list unchanged; a smart list with `songs` replaced by its
// selection at `now` (seconds since 1970 UTC). An unreadable definition, a
// kept import error or a refused selection answers its message.
[[nodiscard]] Result<records::Setlist> setlist_display(const records::Setlist& setlist,
                                                       const std::vector<records::Song>& songs,
                                                       const std::vector<records::Setlist>& setlists,
                                                       const std::vector<agenda::Event>& events, std::uint64_t now);

// Every valid set list in display form, in key order; a smart list that
// cannot be evaluated comes with no songs. Never fails.
[[nodiscard]] std::vector<records::Setlist> active_setlist(const library::Data& document, std::uint64_t now);
// The same over lists already collected from one document, for callers that
// need them for more than this.
[[nodiscard]] std::vector<records::Setlist> active_setlist(const std::vector<records::Setlist>& setlists,
                                                           const std::vector<records::Song>& songs,
                                                           const std::vector<agenda::Event>& events, std::uint64_t now);

// The display form or the evaluation's message of each of `setlists`, in
// their order; callers that need both the forms and the messages evaluate
// each smart list once.
[[nodiscard]] std::vector<Result<records::Setlist>> setlist_displays(const std::vector<records::Setlist>& setlists,
                                                                     const std::vector<records::Song>& songs,
                                                                     const std::vector<agenda::Event>& events,
                                                                     std::uint64_t now);
// The forms of setlist_displays, a failed one as its stored list without
// songs.
[[nodiscard]] std::vector<records::Setlist> shown_setlists(const std::vector<records::Setlist>& setlists,
                                                           std::vector<Result<records::Setlist>> displays);

}  // namespace core::show
