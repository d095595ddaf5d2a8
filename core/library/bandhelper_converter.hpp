#pragma once
// The road from an outside setlist product's export (BandHelper) to a library
// bundle, behind one interface so tests can stand in. Without one handed in,
// the actions convert with core's own (core/bandhelper/import_export.hpp).

#include <string_view>

#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace core::library {

class Converter {
 public:
  virtual ~Converter() = default;

  // Reads the import request `body` (`notes` are the annotations of the text
  // it was read from, or null; `path` is the action path it came on) and
  // converts it. Answers the outcome as one object with the members `bundle`
  // (a library bundle body), `warnings`, `layouts`, `trigger_defaults` and
  // `settings_provenance`; "BandHelper-import ongeldig" for a request that
  // does not read, or the conversion's own message. Only reads.
  [[nodiscard]] virtual Result<json::Value> convert(const json::Value& body, const json::Annotations* notes,
                                                    std::string_view path) const = 0;
};

}  // namespace core::library
