#include "network/https/transfer_stop.hpp"

namespace network::https {

const std::shared_ptr<platform::StopDescriptor>& program_transfer_stop() {
  // Never released: a transfer may still poll it while statics go.
  static const auto* stop = new std::shared_ptr<platform::StopDescriptor>(std::make_shared<platform::StopDescriptor>());
  return *stop;
}

}  // namespace network::https
