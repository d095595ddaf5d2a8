#include "app/library/file_loader.hpp"

#include <openssl/rand.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/library/load_checks.hpp"
#include "app/library/loaded_library.hpp"
#include "core/files/atomic_write.hpp"
#include "core/library/save.hpp"
#include "core/sync/merge.hpp"
#include "platform/net/mixer_title_sender.hpp"

namespace app {
namespace {

core::Result<std::string> read_whole_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return core::fail(core::files::os_error_text(errno));
  std::string text;
  char buffer[1 << 16];
  // Read one byte past the limit at most: enough to know it is too large.
  while (text.size() <= core::library::max_library_bytes) {
    const auto n = std::fread(buffer, 1, sizeof buffer, file);
    text.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) return core::fail(core::files::os_error_text(error));
  if (text.size() > core::library::max_library_bytes) return core::fail("Bibliotheek is te groot");
  return text;
}

core::Result<core::library::Data> read_or_first_start(const std::string& path, core::text::PlatformInputs& inputs) {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      return core::library::first_start_document(core::text::random_uuid_text(inputs));
    return core::fail(core::files::os_error_text(errno));
  }
  if (static_cast<std::uint64_t>(info.st_size) > core::library::max_library_bytes)
    return core::fail("Bibliotheek is te groot");
  CORE_TRY(const auto text, read_whole_file(path));
  auto document = core::library::read_library_document(text);
  if (!document.ok()) return core::fail("Bibliotheek beschadigd; origineel bewaard");
  return std::move(document).value();
}

class FileLoader final : public LibraryLoader {
 public:
  explicit FileLoader(core::text::PlatformInputs& inputs) : inputs_(inputs) {}

  core::Result<std::unique_ptr<LibraryActions>> load(const std::string& data_folder) const override {
    core::library::LibraryState state{core::library::Data{}, data_folder + "/library.json", false};
    CORE_TRY(state.document, read_or_first_start(state.path, inputs_));
    CORE_CHECK(check_loaded_document(state.document));
    CORE_TRY(const auto merged, core::sync::merge_store(state.document.store));
    CORE_TRY(const auto merged_scopes, core::sync::merge_store(state.document.scopes.store));
    if (merged + merged_scopes > 0) CORE_CHECK(core::library::save_library(state));
    // One stateless sender serves the program's one library.
    static platform::MixerTitleSender title_sender;
    return loaded_library(std::move(state), inputs_, &title_sender);
  }

 private:
  core::text::PlatformInputs& inputs_;
};

class SystemInputs final : public core::text::PlatformInputs {
 public:
  core::text::Uuid random_bytes() override {
    core::text::Uuid bytes{};
    // Without a working random source no id may be made; that is a broken
    // machine, not a user error.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) std::abort();
    return bytes;
  }
  std::uint64_t wall_clock_ms() override {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
  }
};

}  // namespace

std::unique_ptr<LibraryLoader> file_library_loader(core::text::PlatformInputs& inputs) {
  return std::make_unique<FileLoader>(inputs);
}

core::text::PlatformInputs& system_inputs() {
  static SystemInputs inputs;
  return inputs;
}

}  // namespace app
