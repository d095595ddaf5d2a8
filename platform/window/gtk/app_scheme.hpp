#pragma once
// The page's custom URI scheme (page_address.hpp): the front end's files at
// divadi://localhost/<path>, each with its content type and the window's
// content security policy. Unknown paths and other hosts answer 404.
//
// Threads: WebKit calls the scheme on the main thread.

#include <webkit2/webkit2.h>

#include <string>

#include "platform/web_file.hpp"

namespace platform::window {

// Registers the scheme as secure on `context`, which owns the lookup and
// the policy from then on. Must run before the first web view of `context`
// loads anything.
void register_app_scheme(WebKitWebContext* context, WebFileLookup files, std::string content_policy);

}  // namespace platform::window
