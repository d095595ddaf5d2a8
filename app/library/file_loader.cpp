#include "app/library/file_loader.hpp"

#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/library/load_checks.hpp"
#include "app/library/loaded_library.hpp"
#include "app/messages.hpp"
#include "core/files/atomic_write.hpp"
#include "core/files/read_limited.hpp"
#include "core/library/messages.hpp"
#include "core/library/save.hpp"
#include "core/sync/merge.hpp"
#include "core/text/system_clock.hpp"
#include "platform/large_blocks.hpp"
#include "platform/net/mixer_title_sender.hpp"

namespace app {
namespace {

core::Result<core::library::Data> read_or_first_start(const std::string& path, core::text::PlatformInputs& inputs) {
  using Outcome = core::files::LimitedRead::Outcome;
  const auto file = core::files::read_limited(path, core::library::max_library_bytes);
  // A data folder path that runs through a file holds no library either.
  const bool absent =
      file.outcome == Outcome::absent || (file.outcome == Outcome::unreadable && file.error_number == ENOTDIR);
  if (absent) return core::library::first_start_document(core::text::random_uuid_text(inputs));
  if (file.outcome == Outcome::too_large) return core::fail(core::library::messages::library_too_large);
  if (file.outcome == Outcome::unreadable) return core::fail(core::files::os_error_text(file.error_number));
  auto document = core::library::read_library_document(file.text);
  if (!document.ok()) return core::fail(message::library_damaged);
  return std::move(document).value();
}

// What a load touches: the file's text, its parsed value, the document's
// records and their kept texts; measured at about five times the text's
// size (40 MiB for an 8 MiB library).
constexpr std::size_t load_room_per_byte = 5;

std::size_t load_room_bytes(const std::string& path) {
  std::error_code unknown;
  const auto size = std::filesystem::file_size(path, unknown);
  return unknown || size > core::library::max_library_bytes ? 0 : size * load_room_per_byte;
}

class FileLoader final : public LibraryLoader {
 public:
  explicit FileLoader(core::text::PlatformInputs& inputs) : inputs_(inputs) {}

  core::Result<std::unique_ptr<core::view::LibraryAccess>> load(const std::string& data_folder) const override {
    core::library::LibraryState state{core::library::Data{}, data_folder + "/library.json", false};
    core::files::remove_leftover_temporary(state.path);
    const platform::LoadRoom room(load_room_bytes(state.path));
    CORE_TRY(state.document, read_or_first_start(state.path, inputs_));
    CORE_CHECK(check_loaded_document(state.document));
    CORE_TRY(const auto merged, core::sync::merge_store(state.document.store));
    CORE_TRY(const auto merged_scopes, core::sync::merge_store(state.document.scopes.store));
    if (merged + merged_scopes > 0) CORE_CHECK(core::library::save_library(state));
    core::library::keep_save_texts(state);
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
  std::uint64_t wall_clock_ms() override { return core::text::system_wall_clock_ms(); }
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
