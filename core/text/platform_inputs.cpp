/*
 * Shapes 16 random bytes from the platform into a UUID text.
 */
#include "core/text/platform_inputs.hpp"

namespace core::text {

std::string random_uuid_text(PlatformInputs& inputs) {
  Uuid bytes = inputs.random_bytes();
  // Six bits become fixed, leaving 122 random.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  return uuid_to_text(bytes);
}

}  // namespace core::text
