#pragma once
// The output service of the program: `output::OutputService` behind the
// shell's `OutputService`, reaching the live library through its lock.

#include <memory>
#include <string>

#include "app/library/library_state.hpp"
#include "app/services/output_service.hpp"
#include "app/services/cloud_worker.hpp"
#include "core/text/platform_inputs.hpp"
#include "output/state/peer_gate.hpp"

namespace app {

// Starts the output on `output.json` in the data folder, asking `peer` (the
// peer service's gate) before it sends; its sample downloads fetch through
// `cloud` (held weakly). A library without a live document (a stand-in)
// gets the unavailable output.
[[nodiscard]] core::Result<std::shared_ptr<OutputService>> start_output_service(std::shared_ptr<LibraryState> library,
                                                                                const std::string& data_folder,
                                                                                core::text::PlatformInputs& inputs,
                                                                                std::shared_ptr<output::PeerGate> peer,
                                                                                std::weak_ptr<CloudWorker> cloud);

}  // namespace app
