#include "output/state/start_files.hpp"

#include "output/journal/job_steps.hpp"
#include "output/journal/journal_file.hpp"
#include "output/routes/route_file.hpp"

namespace output {

StartFiles load_start_files(const std::string& config_path) {
  auto file = load_routes(config_path);
  StartFiles start{std::move(file.routes), {}, std::move(file.error)};
  const auto path = journal::journal_path(config_path);
  auto stored = journal::load(path);
  if (!stored) {
    start.error = stored.error().message;
    return start;
  }
  if (!*stored) return start;
  auto& loaded = **stored;
  journal::recover_after_restart(loaded);
  if (auto saved = journal::save(loaded, path); !saved) {
    start.error = saved.error().message;
    return start;
  }
  start.journal = std::move(loaded);
  return start;
}

}  // namespace output
