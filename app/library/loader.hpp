#pragma once
// Where set-up gets the live library from.
//
// The real loader reads `library.json` from the data folder (or builds the
// document of a first start), runs every check and the automatic merges, and
// saves a merged document before it answers. A file that cannot be read or
// fails a check is left exactly as it is, and its message ("Bibliotheek
// beschadigd; origineel bewaard" and the others) stops the start.

#include <memory>
#include <string>

#include "app/library/library_state.hpp"
#include "core/result.hpp"

namespace app {

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  [[nodiscard]] virtual core::Result<std::unique_ptr<core::view::LibraryAccess>> load(
      const std::string& data_folder) const = 0;
};

// The loader of this version: it finds no library (and reads no file); its
// live library answers every action with "Onbekende zezododaactie".
[[nodiscard]] const LibraryLoader& no_library_loader();

}  // namespace app
