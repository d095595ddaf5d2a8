#pragma once
// How a set list keeps a smart-list definition: two keys of its source
// fields mark it as a smart list.

#include <string>
#include <string_view>

#include "core/records/source_fields.hpp"
#include "core/smartlists/spec.hpp"

namespace core::smartlists {

// The definition as spec_to_json writes it.
inline constexpr std::string_view spec_field = "divadi.smartlist.v1";
// A Dutch message that an import kept because it could not convert the
// outside definition.
inline constexpr std::string_view import_error_field = "divadi.smartlist.import_error";

// True when the source fields hold either key.
[[nodiscard]] bool is_smart_list(const records::SourceFields& fields);

struct SmartState {
  enum class Kind { none, smart, broken };
  Kind kind = Kind::none;  // none: a fixed set list
  Spec spec;               // smart: the valid definition
  std::string message;     // broken: why the list cannot be evaluated

  friend bool operator==(const SmartState&, const SmartState&) = default;
};

// A kept import error first (even beside a definition), then the definition:
// unreadable gives "Slimme-lijstfilters zijn beschadigd", invalid the check's
// message.
[[nodiscard]] SmartState smart_state_of_setlist(const records::SourceFields& fields);

}  // namespace core::smartlists
