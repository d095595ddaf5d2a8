#include "core/library/bandhelper_converter.hpp"

namespace core::library {

Result<json::Value> Converter::convert(const json::Value&, const json::Annotations*, std::string_view) const {
  return fail("BandHelper-import is nog niet beschikbaar");
}

}  // namespace core::library
