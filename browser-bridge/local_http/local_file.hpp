#pragma once
// The local API's fallback: the embedded front end's files, by path, to the
// pages this computer's browsers open over plain HTTP. Encoded paths,
// backslashes, ".." segments and unknown paths under "/local/" never reach
// the lookup. Runs on the local API's thread and never waits.

#include <cstdint>
#include <string_view>

#include <ostream>  // verb.hpp needs it and lacks it

#include <boost/beast/http/verb.hpp>

#include "browser-bridge/local_http/local_reply.hpp"
#include "browser-bridge/local_http/sessions.hpp"
#include "browser-bridge/server/bridge_shared.hpp"

namespace browser_bridge::local_http {

// A path the lookup may be asked for ("/local" itself is one).
[[nodiscard]] bool file_path_allowed(std::string_view path);

[[nodiscard]] Response local_file(server::BridgeShared& bridge, boost::beast::http::verb method,
                                  std::string_view target, const Headers& headers, std::uint64_t now);

}  // namespace browser_bridge::local_http
