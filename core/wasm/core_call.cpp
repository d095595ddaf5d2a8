// divadi-core-call OPERATION [RUNS]: the browser core's operations natively,
// for comparing the two builds. Reads the input from standard input, writes
// the output to standard output and exits with the call's status number.
// With RUNS, it runs the call that many times on the same input and writes
// the median microseconds of one call instead of the output: the native
// figure without the program's start and the copies through its pipes.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "core/browser/calls.hpp"
#include "core/wasm/host_inputs.hpp"

namespace {

int timed(const char* operation, const std::string& input, long runs) {
  std::vector<double> times;
  auto status = core::browser::Status::ok;
  for (long i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    status = core::browser::call(operation, input, core::wasm::host_inputs()).status;
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  std::printf("%.1f\n", times[runs / 2]);
  return std::fflush(stdout) == 0 ? static_cast<int>(status) : 74;
}

}  // namespace

int main(int argc, char** argv) {
  const long runs = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (argc < 2 || argc > 3 || (argc == 3 && runs <= 0)) {
    std::fputs("usage: divadi-core-call OPERATION [RUNS] < input > output\n", stderr);
    return 64;
  }
  std::ios::sync_with_stdio(false);
  const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  if (runs > 0) return timed(argv[1], input, runs);
  const auto answer = core::browser::call(argv[1], input, core::wasm::host_inputs());
  std::fwrite(answer.output.data(), 1, answer.output.size(), stdout);
  return std::fflush(stdout) == 0 ? static_cast<int>(answer.status) : 74;
}
