#pragma once
// The library document of one device (`Data`): the shared store of revision
// histories and, around it, what the device keeps of its own. It is read from
// and written to `library.json` whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/json/piece_text.hpp"
#include "core/json/reader.hpp"
#include "core/library/saved_texts.hpp"
#include "core/records/cue_records.hpp"
#include "core/records/identity.hpp"
#include "core/presets/controls.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/result.hpp"
#include "core/scopes/local.hpp"
#include "core/sync/canonical_store_reader.hpp"
#include "core/sync/store.hpp"

namespace core::library {

inline constexpr std::string_view first_start_library = "divadi";

// Members in the order of the file. A copy is a deep copy that shares only
// the immutable revisions of the two stores.
struct Data {
  records::Identity identity;
  scopes::Local scopes = scopes::default_scopes();
  std::optional<records::CueBinding> cue_binding;
  std::optional<bool> local_title_link;
  std::string actor;
  sync::Store store{std::string(sync::store_format), std::string(first_start_library)};
  std::optional<std::string> current;
  std::optional<std::string> active_set;
  std::vector<records::Rehearsal> rehearsals;
  std::optional<std::uint64_t> current_index;
  presets::TriggerSettings trigger_settings = presets::default_trigger_settings();
  presets::Controls device_controls;
  std::optional<std::string> profile_provenance;
  std::optional<std::string> agenda_feed_url;
  std::optional<std::string> agenda_refreshed_at;
  std::optional<agenda::Cache> online_agenda;
};

// The document of a device that has no library file yet; `actor` is a new
// version-4 UUID that the caller made.
[[nodiscard]] Data first_start_document(std::string actor);

[[nodiscard]] Data clone_library_document(const Data& document);

// Reads one whole library text: the object form (unknown members skipped,
// members given twice refused) or the positional array form. The error is
// for logs; callers tell the user in their own words. `written`: how the
// revisions of a text as this program writes it are read (see
// sync::Written); a file is always checked.
[[nodiscard]] json::Read<Data> read_library_document(std::string_view text,
                                                     sync::Written written = sync::Written::check);

// The compact text that `save_library` writes.
[[nodiscard]] std::string library_document_to_text(const Data& document);
// The same text in pieces that refer to the stores' kept revision texts:
// valid while `document` (or a copy of it) lives and stays unchanged.
[[nodiscard]] json::PieceText library_document_pieces(const Data& document);
// The same text with each store's text from `saved` (written anew there for
// a store that changed): valid while `saved` lives and stays unchanged.
[[nodiscard]] json::PieceText library_document_pieces(const Data& document, SavedTexts& saved);
// The size of that text, counted without writing the stores: they keep
// their own.
[[nodiscard]] std::size_t library_document_size(const Data& document);

}  // namespace core::library
