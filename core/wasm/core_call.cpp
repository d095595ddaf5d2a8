// divadi-core-call OPERATION: the browser core's operations natively, for
// comparing the two builds. Reads the input from standard input, writes the
// output to standard output and exits with the call's status number.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "core/browser/calls.hpp"
#include "core/wasm/host_inputs.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: divadi-core-call OPERATION < input > output\n", stderr);
    return 64;
  }
  const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  const auto answer = core::browser::call(argv[1], input, core::wasm::host_inputs());
  std::fwrite(answer.output.data(), 1, answer.output.size(), stdout);
  return std::fflush(stdout) == 0 ? static_cast<int>(answer.status) : 74;
}
