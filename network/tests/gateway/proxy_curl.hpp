#pragma once
// curl through a gateway's local proxy to the web service host, as the
// proxy tests and the namespace tests ask it: the body, then a line with
// the HTTP status and the proxy's CONNECT status.

#include <cstdio>
#include <string>

#include "network/gateway/state.hpp"

namespace network::gateway::test {

// Runs a shell command and gives its output.
inline std::string command_output(const std::string& command) {
  FILE* out = ::popen(command.c_str(), "r");
  std::string text;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;) text.append(chunk, n);
  ::pclose(out);
  return text;
}

// `extra` goes to curl as it stands; `ca` is the trusted root.
inline std::string curl_through(const GatewayState& state, const std::string& proxy_password, const std::string& ca,
                                const std::string& path, const std::string& extra = "", int most_seconds = 20) {
  return command_output("curl -sS --noproxy '' -o - -w '\\n%{http_code} %{http_connect}' --max-time " +
                        std::to_string(most_seconds) + " --proxy " + state.proxy_url + " --proxy-user duvizu:" +
                        proxy_password + " --cacert " + ca + " " + extra + " https://divadi.nl" + path + " 2>&1");
}

}  // namespace network::gateway::test
