#pragma once
// `environment_value`: one environment variable as an owned string, or
// nothing when it is unset. An empty value is a value; callers that treat it
// as unset say so.

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {

[[nodiscard]] inline std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace platform
