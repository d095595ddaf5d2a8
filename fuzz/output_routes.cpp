// output.json, the output routes, read as the output service loads them
// (within the file's limit, then the route check). What reads and passes is
// written again and reads back to the same text.

#include "fuzz/fuzz_support.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/route_check.hpp"
#include "output/routes/route_reader.hpp"
#include "output/routes/route_writer.hpp"

namespace {

std::optional<output::RouteList> checked_routes(std::string_view text) {
  const auto document = core::json::read_document(text, output::max_routes_file_bytes);
  if (!document) return std::nullopt;
  auto routes = output::parse_routes(document->value, &document->notes);
  if (!routes || !output::validate_routes(*routes)) return std::nullopt;
  return std::move(routes).value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto routes = checked_routes(fuzz::text_of(data, size));
  if (!routes) return 0;
  (void)fuzz::round_trip(*routes, checked_routes, output::routes_json);
  return 0;
}
