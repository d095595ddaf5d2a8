#pragma once
// The library operations of the browser core. The page keeps no core between
// operations: each call gets the stored snapshot and, where it changes the
// library, answers the new snapshot beside its result, so that the snapshot
// is the only state the page stores.
//
// Framing: the parts of an input, and the snapshot and result of an output,
// are joined by one NUL byte. No part can hold a NUL of its own: snapshots
// and answers are JSON texts, and paths are action names. An empty snapshot
// part stands for the snapshot the module read or answered last, the one
// whose library it keeps; with none kept it is refused as invalid.

#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/text/platform_inputs.hpp"

namespace core::browser {

// A new library's snapshot: a new actor and show-time session.
[[nodiscard]] Result<std::string> new_snapshot(text::PlatformInputs& platform);

// snapshot NUL path NUL body → snapshot NUL the action's JSON answer.
[[nodiscard]] Result<std::string> library_request(std::string_view input, text::PlatformInputs& platform);

// As library_request, with an empty snapshot part when the request left the
// snapshot as it was.
[[nodiscard]] Result<std::string> library_request_lean(std::string_view input, text::PlatformInputs& platform);

// As library_request_lean for a caller that reads no answer: the new
// snapshot's digest stands in its place, and no state view is made; both
// parts are empty when the request left the snapshot as it was.
[[nodiscard]] Result<std::string> library_request_digest(std::string_view input, text::PlatformInputs& platform);

// snapshot → the library digest.
[[nodiscard]] Result<std::string> library_digest_of(std::string_view snapshot);

// snapshot NUL show position → snapshot NUL "true" when the position changed, else "false".
[[nodiscard]] Result<std::string> library_follow(std::string_view input, text::PlatformInputs& platform);

// snapshot → the library store's sync package text.
[[nodiscard]] Result<std::string> library_raw_store(std::string_view snapshot);

// snapshot NUL package text → snapshot NUL the import's JSON answer.
[[nodiscard]] Result<std::string> library_import_store(std::string_view input, text::PlatformInputs& platform);

// As library_import_store, for a package that must first pass check_store
// (its message otherwise); the package is read once for both.
[[nodiscard]] Result<std::string> library_import_checked(std::string_view input, text::PlatformInputs& platform);

// As library_import_checked, answering snapshot NUL the new snapshot's
// digest, without the import's answer.
[[nodiscard]] Result<std::string> library_import_checked_digest(std::string_view input,
                                                                text::PlatformInputs& platform);

// A leader claim → its canonical text, or "Leidende nummerkeuze ongeldig".
[[nodiscard]] Result<std::string> check_leadership(std::string_view claim);

// A package text → its canonical text once it passes the store check.
[[nodiscard]] Result<std::string> check_store(std::string_view package);

}  // namespace core::browser
