// A smart-list definition as a set list's source field holds it. What reads
// goes through the definition check, and its written text reads back and is
// written again alike.

#include "core/smartlists/spec.hpp"
#include "core/smartlists/spec_check.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto spec = core::smartlists::spec_from_text(fuzz::text_of(data, size));
  if (!spec) return 0;
  (void)core::smartlists::validate_spec(*spec);
  (void)fuzz::round_trip(*spec, core::smartlists::spec_from_text, core::smartlists::spec_to_json);
  return 0;
}
