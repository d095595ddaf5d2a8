#pragma once
// The operations of the browser core, by name, on bytes in and bytes out.
//
// The WebAssembly module exports nothing but this one entry (and memory
// management), so that the page's glue needs no change when operations are
// added; the native program runs the same table, which is how the two builds
// are compared.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/platform_inputs.hpp"

namespace core::browser {

// How a call ended. The numbers are part of the module's exports: the
// page's glue reads them.
enum class Status : std::int32_t {
  ok = 0,                 // output is the answer
  failed = 1,             // output is the user message
  unknown_operation = 2,  // no operation has that name; output is empty
};

struct Answer {
  Status status = Status::ok;
  std::string output;
};

// Runs the operation named `operation` on `input`; `platform` gives the
// random ids and the clock of the operations that make ids or read the time.
// The operations:
// "canonical": the canonical text of the JSON text in `input`;
// "sha256": the lower-case hexadecimal SHA-256 of the bytes of `input`;
// "import_ics": the canonical text of the array of the events (each in its
// value form) that the iCalendar import takes from `input`;
// "library/new", "library/request", "library/request_lean", "library/digest",
// "library/follow", "library/raw_store", "library/import_store",
// "library/import_checked", "leadership/check", "store/check": the library
// operations of library_calls.hpp, in its order.
[[nodiscard]] Answer call(std::string_view operation, std::string_view input, text::PlatformInputs& platform);

}  // namespace core::browser
