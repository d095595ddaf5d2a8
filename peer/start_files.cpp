/*
 * Gathers the stored settings, sample-source choice and member-profile journal into one
 * `StartFiles`. Temporary files are cleared first, then the three are loaded in turn, each
 * bringing its own notice, and the notices are joined in that same order. The choice and journal
 * loaders can fail, and such a failure ends the whole read at once.
 */
#include "peer/start_files.hpp"

#include <sys/stat.h>

#include "core/files/atomic_write.hpp"
#include "peer/damaged_copy.hpp"
#include "peer/member_profiles/journal_load.hpp"
#include "peer/base/messages.hpp"

namespace peer {
namespace {

namespace sample_choice = network::sample_choice;

// `stat` follows links, so a link whose target is gone counts as absent, as does a path that
// cannot be reached.
bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// A loaded value with what the user should hear about it; the notice is empty when nothing was set
// aside.
template <class T>
struct Loaded {
  T value;
  std::string notice;
};

// Moves every one of `paths` that exists aside; false when one stays.
bool set_aside(std::initializer_list<std::pair<const std::string*, std::string_view>> paths, std::string_view stem,
               core::text::PlatformInputs& random) {
  // An absent path is skipped. The loop stops at the first failed move, so files earlier in the
  // list may already have been moved.
  for (const auto& [path, extension] : paths)
    if (exists(*path) && !move_aside(*path, stem, extension, random)) return false;
  return true;
}

// The choice file, else its previous copy.
core::Result<Loaded<sample_choice::SampleChoiceStore>> load_sample_source(const std::string& folder,
                                                                          core::text::PlatformInputs& random) {
  const std::string file = folder + "/" + std::string(sample_choice::choice_file_name);
  const std::string previous = folder + "/" + std::string(sample_choice::previous_file_name);
  // The store carries its file path even when no choice is loaded.
  Loaded<sample_choice::SampleChoiceStore> loaded{{file, std::nullopt}, ""};
  if (!exists(file) && !exists(previous)) return loaded;
  if (exists(file)) {
    if (auto choice = sample_choice::load_choice_file(file)) {
      loaded.value.choice = std::move(choice).value();
      return loaded;
    }
  }
  // Reached when the choice file is absent or unusable. A readable previous copy then wins without
  // a notice, and a damaged choice file stays where it is.
  auto choice = sample_choice::load_choice_file(previous);
  if (choice) {
    loaded.value.choice = std::move(choice).value();
    return loaded;
  }
  // Both names are cleared, so a later start that finds neither file takes the early return above
  // and gives no notice.
  if (!set_aside({{&file, ".json"}, {&previous, ".previous"}}, "peer-sample-source", random))
    return core::fail(choice.error().message);
  loaded.notice = choice.error().message + std::string(messages::set_aside_suffix);
  return loaded;
}

core::Result<Loaded<member_profiles::ProfileJournal>> load_profile_journal(const std::string& folder,
                                                                           core::text::PlatformInputs& random) {
  auto journal = member_profiles::load_journal(folder);
  if (journal) return Loaded<member_profiles::ProfileJournal>{std::move(journal).value(), ""};
  const std::string path = folder + "/" + std::string(member_profiles::journal_file_name);
  // Loading can fail with no file to be seen at the path; there is then nothing to move aside, and
  // the load's own message becomes the failure.
  if (!exists(path) || !move_aside(path, "peer-member-profiles", ".json", random))
    return core::fail(journal.error().message);
  return Loaded<member_profiles::ProfileJournal>{{path, {}},
                                                 journal.error().message + std::string(messages::set_aside_suffix)};
}

// Empty notices leave no stray space: "A", "" and "B" join to "A B".
void join_notice(std::string& notices, const std::string& notice) {
  if (notice.empty()) return;
  if (!notices.empty()) notices += ' ';
  notices += notice;
}

}  // namespace

core::Result<StartFiles> read_start_files(const std::string& settings_path, core::text::PlatformInputs& random) {
  const std::string folder = core::files::parent_folder(settings_path);
  core::files::remove_leftover_temporary(settings_path);
  core::files::remove_leftover_temporary(folder + "/" + std::string(sample_choice::choice_file_name));
  StartFiles files;
  files.settings = load_settings(settings_path);
  CORE_TRY(auto sample_source, load_sample_source(folder, random));
  CORE_TRY(auto journal, load_profile_journal(folder, random));
  // Only the values are moved out; the notices beside them are still read below.
  files.sample_source = std::move(sample_source.value);
  files.profile_journal = std::move(journal.value);
  join_notice(files.notice, files.settings.notice);
  join_notice(files.notice, sample_source.notice);
  join_notice(files.notice, journal.notice);
  return files;
}

}  // namespace peer
