#pragma once
// The sample catalogue that the program carries, generated from
// data/sample_catalogue.json (device audio's and the front end's lists come
// from the same file).

#include <string_view>

namespace core::following {

// A JSON array of ten entries {`recording_id`, `file`, `label`, `songs`
// [{`source_id`, `title`}], `folder`}. PLACEHOLDER: the entries in it now
// only have the catalogue's form (ids, file names, folder); their labels,
// titles and source ids are stand-ins until the band's recordings are
// supplied.
[[nodiscard]] std::string_view builtin_sample_catalogue();

}  // namespace core::following
