#include "core/records/identity_check.hpp"

#include "core/text/utf8.hpp"

namespace core::device_identity {

Result<void> validate_identity(const Identity& identity) {
  if (valid_text(identity.name, 0, max_name_chars) && valid_text(identity.platform, 0, max_platform_chars) &&
      valid_text(identity.model, 0, max_model_chars))
    return ok();
  return fail("Gebruik een apparaatnaam van maximaal 40 tekens, zonder speciale besturingstekens.");
}

}  // namespace core::device_identity
