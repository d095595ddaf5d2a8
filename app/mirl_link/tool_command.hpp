#pragma once
// The `mirl_tool` command: one tool request of the front end's assistant
// to this app ("setlist") or to the mixer app on this computer ("mixlane").
// A request for the mixer app first wakes or starts it and waits up to 3 s
// for its tool link to answer a ping, except an execution, which goes out
// at once and at most once. Runs on the command's pool thread; every
// request carries this run's actor, "setlist:" + the run tag.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/activity/activity.hpp"
#include "app/mirl_link/start.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::mirl_link {

struct ToolCallJob {
  std::string target;
  std::string run_tag;
  core::json::Value body;  // passed the request check
  std::shared_ptr<AppActivity> activity;
  std::shared_ptr<const ToolCallback> callback;
  std::uint64_t accepted_epoch = 0;
};

// The tool's answer or a message: "Ongeldige Mirl-functie" before anything
// else; then those of `forward_tool_call`.
[[nodiscard]] core::Result<core::json::Value> mirl_tool(const MirlLinkRuntime& runtime,
                                                        const std::shared_ptr<AppActivity>& activity,
                                                        const std::string& target, const core::json::Value& body);

// "App gepauzeerd" when the app slept or woke since the job was accepted;
// "Onbekende app"; for "mixlane" the wake's message, "De andere app is
// gestart, maar Mirl is nog niet gereed. ...", "Opdracht vervallen tijdens
// het starten van de andere app", the link file's and the link's messages;
// for "setlist" the dispatcher's answer.
[[nodiscard]] core::Result<core::json::Value> forward_tool_call(const ToolCallJob& job);

// Pings the mixer app's tool link until it answers ready: the first try
// always runs, then one every 80 ms until `deadline`.
[[nodiscard]] core::Result<void> wait_until_companion_ready(std::chrono::steady_clock::time_point deadline);

}  // namespace app::mirl_link
