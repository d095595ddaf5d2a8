#pragma once
// BandHelper smart lists as library smart lists: the row's logic, filters
// and sort as a smart-list definition, and the songs it selects at import.
// A row whose definition or selection fails is still imported, carrying the
// reason, with a warning.

#include <string>
#include <vector>

#include "core/bandhelper/context.hpp"
#include "core/bandhelper/tables.hpp"
#include "core/json/value.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/result.hpp"
#include "core/smartlists/spec.hpp"

namespace core::bandhelper {

// The definition that the fields of one `smart_list` row write, checked.
[[nodiscard]] Result<smartlists::Spec> smart_list_spec(const Row& row);

// Appends one smart list per taken `smart_list` row to `setlists`, in row key
// order; each selection sees the set lists made before it. `now` is the
// clock in whole seconds since 1970. A smart list that breaks the set list
// rules ends the import. The table's texts are moved out of `exported`.
[[nodiscard]] Result<void> convert_smart_lists(json::Value& exported, const Context& context,
                                               const std::vector<records::Song>& songs, std::uint64_t now,
                                               std::vector<records::Setlist>& setlists,
                                               std::vector<std::string>& warnings);

}  // namespace core::bandhelper
