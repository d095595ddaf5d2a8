#pragma once
// Making sure that a sibling app runs: wake it when its `companion.json`
// answers, otherwise start its installed program in the background and wait
// up to 10 s for the new instance to answer a wake.
//
// Installed programs are looked for in the data root (see
// platform/data_folder.hpp) under `Programs/DIVADI/<name>/DIVADI <name>`,
// e.g. `~/.local/share/Programs/DIVADI/Recorder/DIVADI Recorder`, and
// started with the one argument "--divadi-background", without a shell, in
// a session of their own, with the standard streams on /dev/null; a reaper
// thread collects each when it ends. While a test-environment variable is
// set (`DIVADI_SHOW_DATA`, `MIXLANE_NATIVE_DATA`, `DIVADI_RECORDER_DATA`,
// `DIVADI_MIRL_DEV_ORIGIN`) nothing is started; a running app is still woken.

#include <chrono>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "network/companion/apps.hpp"

namespace network::companion {

inline constexpr std::chrono::seconds start_wait{10};
inline constexpr std::chrono::milliseconds start_poll{100};
// A call less than this after a failed start does not try again.
inline constexpr std::chrono::seconds start_backoff{3};

// The installed program's path; "Appinstallatie ontbreekt" without a data
// root.
[[nodiscard]] core::Result<std::string> installed_program(CompanionApp app);

// True while a test-environment variable is set, to any value.
[[nodiscard]] bool in_test_environment();

// Nothing once the app answers a wake, else a user message (see the
// messages header). Blocks: up to about 10 s when it starts the program, and
// while another call for the same app runs (one per app at a time, so two
// callers start an app at most once). Never call it on the main thread.
[[nodiscard]] core::Result<void> ensure_app_running(CompanionApp app);

// Forgets the failed starts of every app, as a successful wake of each
// would: a test that fails a start leaves the next test an app it may start.
void forget_failed_starts();

}  // namespace network::companion
