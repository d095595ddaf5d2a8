/*
 * Gives the pure virtual `convert` a body that fails every request with one message.
 */
#include "core/library/bandhelper_converter.hpp"
#include "core/library/messages.hpp"

namespace core::library {

Result<json::Value> Converter::convert(const json::Value&, const json::Annotations*, std::string_view) const {
  return fail(messages::bandhelper_import_missing);
}

}  // namespace core::library
