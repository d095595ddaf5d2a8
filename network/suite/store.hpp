#pragma once
// The suite profile on disk: `suite-profile.json`, its copy from before the
// last rename `suite-profile.previous`, and the edit lock `.suite-edit.lock`
// in the app's data folder. Every operation refuses rather than replaces:
// a stored identity is never overwritten by a different one.
//
// Other processes work on the same folder, so the files carry the
// coordination: a save makes the file by a hard link, which fails when it
// exists; a rename runs only under an exclusive `flock` on the edit lock,
// tried once without waiting. As the lock belongs to the open file, a second
// rename in the same process is refused too. Any thread may call these.

#include <optional>
#include <string>

#include "core/result.hpp"
#include "network/suite/profile.hpp"

namespace network {

inline constexpr const char* profile_file_name = "suite-profile.json";
inline constexpr const char* previous_profile_file_name = "suite-profile.previous";
inline constexpr const char* edit_lock_file_name = ".suite-edit.lock";

// The stored profile (falling back to the previous copy only while the file
// is missing), or none when neither exists.
[[nodiscard]] core::Result<std::optional<Profile>> load_suite_profile(const std::string& folder);

// Stores `profile` when none is stored yet; storing the same one again
// succeeds without writing.
[[nodiscard]] core::Result<void> save_suite_profile(const std::string& folder, const Profile& profile);

// Replaces the stored `current` by `next` (same identity, another member
// name, a higher revision), keeping `current` as the previous copy.
[[nodiscard]] core::Result<void> rename_suite_member(const std::string& folder, const Profile& current,
                                                     const Profile& next);

}  // namespace network
