/*
 * Builds the service's starting state in a fixed order: leftovers of broken-off writes go first,
 * then the routes are read, then the journal.
 */
#include "output/state/start_files.hpp"

#include "core/files/atomic_write.hpp"
#include "output/journal/job_steps.hpp"
#include "output/journal/journal_file.hpp"
#include "output/routes/route_file.hpp"

namespace output {

StartFiles load_start_files(const std::string& config_path) {
  const auto path = journal::journal_path(config_path);
  core::files::remove_leftover_temporary(config_path);
  core::files::remove_leftover_temporary(path);
  auto file = load_routes(config_path);
  StartFiles start{std::move(file.routes), {}, std::move(file.error)};
  auto stored = journal::load(path);
  if (!stored) {
    start.error = stored.error().message;
    return start;
  }
  // No fault, but no journal either: it stays empty, a routes' fault stays, and nothing is
  // written.
  if (!*stored) return start;
  auto& loaded = **stored;
  journal::recover_after_restart(loaded);
  if (auto saved = journal::save(loaded, path); !saved) {
    start.error = saved.error().message;
    return start;
  }
  // Handed over only once saved, so the service never starts from a recovery that the file lacks.
  start.journal = std::move(loaded);
  return start;
}

}  // namespace output
