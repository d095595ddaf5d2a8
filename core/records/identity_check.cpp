/*
 * Holds the three texts of an identity against their limits and gives one verdict.
 */
#include "core/records/identity_check.hpp"

#include "core/records/messages.hpp"
#include "core/text/utf8.hpp"

namespace core::records {

// The minimum of 0 lets empty texts through, so a default identity passes; a name of 41 characters
// fails.
Result<void> validate_identity(const Identity& identity) {
  if (text::valid_text(identity.name, 0, max_name_chars) &&
      text::valid_text(identity.platform, 0, max_platform_chars) &&
      text::valid_text(identity.model, 0, max_model_chars))
    return ok();
  return fail(messages::device_name_rule);
}

}  // namespace core::records
