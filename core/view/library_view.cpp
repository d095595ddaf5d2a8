#include "core/view/library_view.hpp"

namespace core {

// Not built yet.
json::Value library_view(const LiveLibrary&, std::uint64_t) { return json::Value::object(); }

}  // namespace core
