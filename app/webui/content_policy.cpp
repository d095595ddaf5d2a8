/*
 * Joins the fixed directives around the caller's origin, which goes into connect-src as given,
 * without quoting or checking.
 */
#include "app/webui/content_policy.hpp"

namespace app::webui {

std::string content_security_policy(std::string_view ipc_origin) {
  return "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src ipc: " +
         std::string(ipc_origin) + "; object-src 'none'; base-uri 'self'";
}

}  // namespace app::webui
