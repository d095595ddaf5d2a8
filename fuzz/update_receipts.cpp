// The receipts file of the managed download folder. Every receipt read
// passes the rules, and the file written from them reads back to the same
// receipts.

#include "core/json/canonical.hpp"
#include "fuzz/fuzz_support.hpp"
#include "network/updates/file_names.hpp"
#include "network/updates/receipts.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto receipts = network::updates::parse_receipts(fuzz::text_of(data, size), "zezododa");
  for (const auto& entry : receipts) {
    const auto* name = core::json::text_member(entry, "name");
    fuzz::require(name != nullptr && network::updates::is_managed_file_name("zezododa", *name),
                  "each receipt names a managed file");
  }
  const core::json::Value file{{"files", receipts}, {"schema", 1}};
  const auto again = network::updates::parse_receipts(core::json::canonical_text(file), "zezododa");
  fuzz::require(again == receipts, "the receipts written read back alike");
  return 0;
}
