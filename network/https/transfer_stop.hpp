#pragma once
// The program's stop of its HTTPS transfers: raised once when the program
// stops, it ends every transfer of a client built with it at once
// (`ErrorKind::cancelled`), and every later request fails at once the same
// way, so that no request holds the stop.
//
// Thread rule: any thread may raise it.

#include <memory>

#include "platform/threads/stop_descriptor.hpp"

namespace network::https {

// The one stop every `ClientSettings` carries unless it is given another.
[[nodiscard]] const std::shared_ptr<platform::StopDescriptor>& program_transfer_stop();

}  // namespace network::https
