#pragma once
// The "output/samples_" actions: the sample state of the current song, the
// route samples play on, the download of the built-in samples, and play
// and stop on the current route (the recorder app for "usb" and "midi",
// device audio for "device").
//
// Thread rule: the caller's thread, holding the output service's sample
// lock for the whole action, so that sample actions run one at a time.
// The library lock is never held during a recorder exchange.

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/view/library_access.hpp"
#include "output/local_audio/local_audio.hpp"
#include "output/state/peer_gate.hpp"
#include "output/samples/recorder_exchange.hpp"

namespace output::samples {

inline constexpr std::chrono::seconds ready_wait{8};
inline constexpr std::chrono::milliseconds ready_poll{150};

// What an action reaches; every reference outlives the call.
struct SampleContext {
  core::view::SharedLibrary& library;
  PeerGate& peer;
  const std::shared_ptr<local_audio::LocalAudio>& audio;
  const RecorderExchange& recorder;
  const std::function<core::Result<void>()>& ensure_recorder;  // the recorder app runs, or why not
  const std::function<core::Result<void>()>& disarm;           // switches output off
  const std::function<std::chrono::steady_clock::time_point()>& now;
  const std::function<void(std::chrono::milliseconds)>& sleep;
};

[[nodiscard]] core::Result<core::json::Value> handle_action(const SampleContext& context, std::string_view path,
                                                            const core::json::Value& body);

}  // namespace output::samples
