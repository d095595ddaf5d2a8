#pragma once
// Outside peers of the bridge tests (openssl, curl) run through the shell.

#include <cstdio>
#include <string>

namespace browser_bridge::testing {

struct Output {
  int status;
  std::string text;
};

// Runs `command` under the shell with its standard input closed; its exit
// status and everything it wrote.
inline Output run(const std::string& command) {
  Output out{0, {}};
  FILE* pipe = ::popen((command + " </dev/null 2>&1").c_str(), "r");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.text.append(buffer, n);
  out.status = ::pclose(pipe);
  return out;
}

}  // namespace browser_bridge::testing
