#pragma once
// The device's name, platform and model as the library document keeps them.

#include <string>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"

namespace core::records {

struct Identity {
  std::string name;
  std::string platform;
  std::string model;
  bool operator==(const Identity&) const = default;
};

// Missing members are empty texts; null and any other member refuse.
[[nodiscard]] json::Read<Identity> read_identity(const json::Value& value, const json::Annotations* notes);
void append_identity_text(std::string& out, const Identity& identity);

}  // namespace core::records
