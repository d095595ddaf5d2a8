#pragma once
// The text of a store around its items, for the writers of its text.

#include <string>
#include <string_view>

#include "core/json/canonical.hpp"

namespace core::sync {

// `{"format":…,"library":…,"revisions":{`
inline void append_frame_start(std::string& out, const std::string& format, const std::string& library) {
  out += "{\"format\":";
  json::append_string(out, format);
  out += ",\"library\":";
  json::append_string(out, library);
  out += ",\"revisions\":{";
}

inline constexpr std::string_view frame_end = "}}";

}  // namespace core::sync
