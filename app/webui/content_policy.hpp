#pragma once
// The content security policy of the desktop page: scripts, styles and
// images only from the page's own origin (images also from data:),
// connections only to the command channel, no plug-ins, no other base.

#include <string>
#include <string_view>

namespace app::webui {

// `ipc_origin` is the origin the page's command channel connects to, as a
// CSP source ("'self'" for the headless stand-in).
[[nodiscard]] std::string content_security_policy(std::string_view ipc_origin);

}  // namespace app::webui
