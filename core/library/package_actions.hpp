#pragma once
// The library actions that move sync packages in and out of the library.
//
// The imports answer their counts; the dispatcher adds the state view of
// the library after the import (`import_reply`).

#include <cstddef>
#include <string_view>

#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/library/save.hpp"
#include "core/result.hpp"
#include "core/sync/package.hpp"

namespace core::library {

struct ImportCounts {
  std::size_t added = 0;          // revisions of the package that the library lacked
  std::size_t latest_joined = 0;  // merge revisions that the import made
};

// `sync/export`: the library store's value form.
[[nodiscard]] json::Value export_library(const Data& document);

// `sync/export_text`: a JSON string holding the library store's text form.
[[nodiscard]] json::Value export_library_text(const Data& document);

// A package that has been read is checked, joined into the library store
// and merged, and the document saved when its store changed; all or nothing.
[[nodiscard]] Result<ImportCounts> import_store(LibraryState& state, const sync::Store& incoming);

// `sync/import`: `import_store` for the package in the payload's `store`.
[[nodiscard]] Result<ImportCounts> import_package(LibraryState& state, json::Value payload);

// A package text (at most 6 MiB, a leading byte-order mark dropped), read
// but not yet checked; `known` as `sync::read_store` takes it.
[[nodiscard]] Result<sync::Store> read_package_text(std::string_view text, const sync::Store* known = nullptr);

// `import_store` for the package that `read_package_text` reads against the
// library's own store.
[[nodiscard]] Result<ImportCounts> import_package_text(LibraryState& state, std::string_view text);

// `sync/import_text`: `import_package_text` for the payload's `text`.
[[nodiscard]] Result<ImportCounts> import_text_payload(LibraryState& state, const json::Value& payload);

// The reply of both imports: `added`, `latest_joined` and `state`.
[[nodiscard]] json::Value import_reply(const ImportCounts& counts, json::Value state);

}  // namespace core::library
