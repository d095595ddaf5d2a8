#pragma once
// The library bundle, the body of the bundle imports, under the actions'
// names.

#include "core/actions/request_readers.hpp"
#include "core/library/bundle.hpp"

namespace core::actions {

using library::Bundle;
using library::bundle_from_json;

}  // namespace core::actions
