#pragma once
// The library as the sample actions reach it: under its lock, for as short
// as the work takes, with the sample actions' own text for a lock that a
// holder left broken.

#include <utility>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/view/library_access.hpp"
#include "output/routes/messages.hpp"

namespace output::samples {

template <class Work>
[[nodiscard]] core::Result<core::json::Value> on_library(core::view::SharedLibrary& library, Work&& work) {
  bool ran = false;
  auto result = library.with_library([&](core::view::LibraryAccess& access) {
    ran = true;
    return work(access);
  });
  if (!result && !ran) return core::fail(std::string(messages::library_busy));
  return result;
}

}  // namespace output::samples
