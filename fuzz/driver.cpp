// A plain mutation driver for machines without libFuzzer: it runs every seed,
// then inputs made from random seeds by a few random edits, through the same
// LLVMFuzzerTestOneInput. It takes libFuzzer's command line in the part that
// CTest and scripts/fuzz.sh use: -runs=N, -seed=S, -max_total_time=T and
// folders of seeds (the first one, libFuzzer's output folder, is only read).
// Before each input it keeps a copy in memory; a crash writes it to the
// -artifact_prefix path followed by "crash".

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// The fuzz target linked with this driver defines this entry point, and main reaches it through
// run, first with the seeds unchanged and then with what Mutator makes of them. During a run,
// running points at the current input, and write_crash takes the bytes from there and the path
// from crash_path. So crash_path must be set before the handlers are installed, and an input must
// outlive its run. A property that fails in fuzz::require calls abort, which arrives here as
// SIGABRT.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

struct Options {
  std::uint64_t runs = 1000;
  std::uint64_t seed = 1;
  std::uint64_t max_seconds = 0;  // 0: no time limit
  std::string artifact_prefix = "./";
  std::vector<std::string> folders;
};

// The input being run and where a crash writes it; set before each run.
const Input* running = nullptr;
std::string crash_path;

extern "C" void write_crash(int signal_number) {
  // Outside a run the pointer is null: there is no input to save, and the signal is only passed
  // on.
  if (running != nullptr) {
    if (std::FILE* out = std::fopen(crash_path.c_str(), "wb")) {
      std::fwrite(running->data(), 1, running->size(), out);
      std::fclose(out);
    }
    std::fprintf(stderr, "fuzz driver: signal %d, input written to %s\n", signal_number, crash_path.c_str());
  }
  // With the default action restored, raising the signal again ends the process by that same
  // signal, so whoever started the driver sees a crash and not a normal exit.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// On a match, value is a view into arg just past the name, so "-runs=50" gives "50"; without a
// match value is left untouched.
bool take(std::string_view arg, std::string_view name, std::string_view& value) {
  if (!arg.starts_with(name)) return false;
  value = arg.substr(name.size());
  return true;
}

Options read_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view value;
    if (take(arg, "-runs=", value)) {
      // strtoull gives 0 for text without digits, and turns "-1" into the largest value, which
      // leaves the time limit as the practical end of the loop.
      options.runs = std::strtoull(std::string(value).c_str(), nullptr, 10);
    } else if (take(arg, "-seed=", value)) {
      options.seed = std::strtoull(std::string(value).c_str(), nullptr, 10);
    } else if (take(arg, "-max_total_time=", value)) {
      options.max_seconds = std::strtoull(std::string(value).c_str(), nullptr, 10);
    } else if (take(arg, "-artifact_prefix=", value)) {
      options.artifact_prefix = value;
    } else if (!arg.starts_with("-")) {
      options.folders.emplace_back(arg);
    }  // other libFuzzer options have no meaning here
  }
  return options;
}

std::vector<Input> read_seeds(const std::vector<std::string>& folders) {
  std::vector<Input> seeds;
  for (const auto& folder : folders) {
    std::error_code error;
    // With the error_code overload, a folder that cannot be opened gives an empty range instead of
    // an exception, so it simply adds no seeds.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  // One empty input stands in when nothing was found, because main picks a seed by index and needs
  // at least one.
  if (seeds.empty()) seeds.emplace_back();
  return seeds;
}

// Bytes that open or close the structures our readers look for.
constexpr std::string_view tokens[] = {"{",
                                       "}",
                                       "[",
                                       "]",
                                       "\"",
                                       ",",
                                       ":",
                                       "null",
                                       "true",
                                       "0",
                                       "-1",
                                       "1e308",
                                       "\\u0000",
                                       "\xC3\xA9",
                                       "\r\n",
                                       "POST ",
                                       "Content-Length: "};

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : random_(seed) {}

  Input mutate(const Input& from) {
    Input out = from;
    // Between one and four edits, each working on the result of the one before.
    const auto edits = 1 + below(4);
    for (std::size_t i = 0; i < edits; ++i) edit(out);
    return out;
  }

  std::size_t below(std::size_t n) {
    // The distribution includes both ends, hence n - 1; for n = 0 that would wrap around, so 0 is
    // returned without a draw.
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

 private:
  void edit(Input& out) {
    // The position may equal the size, which lets an insertion append; the cases that erase or
    // copy from it check for that first.
    const auto at = below(out.size() + 1);
    switch (below(5)) {
      case 0:
        if (!out.empty()) out[below(out.size())] ^= static_cast<std::uint8_t>(1u << below(8));
        break;
      case 1: out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(below(256))); break;
      case 2:
        // Erases 1 to 16 bytes without passing the end: with 10 bytes and at = 7, min(16, 3)
        // limits below to 0..2, so one to three bytes go.
        if (at < out.size())
          out.erase(
              out.begin() + static_cast<std::ptrdiff_t>(at),
              out.begin() + static_cast<std::ptrdiff_t>(at + 1 + below(std::min<std::size_t>(16, out.size() - at))));
        break;
      case 3: {
        const auto token = tokens[below(std::size(tokens))];
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), token.begin(), token.end());
        break;
      }
      default:
        if (at < out.size()) {
          // The piece, at most 64 bytes, is copied out first, because a vector's insert may not
          // take its range from the vector itself.
          const Input piece(
              out.begin() + static_cast<std::ptrdiff_t>(at),
              out.begin() + static_cast<std::ptrdiff_t>(at + 1 + below(std::min<std::size_t>(64, out.size() - at))));
          out.insert(out.begin() + static_cast<std::ptrdiff_t>(below(out.size() + 1)), piece.begin(), piece.end());
        }
    }
  }

  std::mt19937_64 random_;
};

void run(const Input& input) {
  // Only the address is kept; a mutated temporary passed by main lives until the call returns.
  running = &input;
  LLVMFuzzerTestOneInput(input.data(), input.size());
  running = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = read_options(argc, argv);
  // The prefix is joined as it stands, so a folder needs its trailing slash: "./" gives "./crash".
  crash_path = options.artifact_prefix + "crash";
  for (const int signal_number : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(signal_number, write_crash);

  const std::vector<Input> seeds = read_seeds(options.folders);
  const std::time_t start = std::time(nullptr);
  Mutator mutator(options.seed);
  std::uint64_t done = 0;
  // Seeds count towards the total but all of them run: with 8 seeds and -runs=5, done is 8 and no
  // mutation follows.
  for (const auto& seed : seeds) {
    run(seed);
    ++done;
  }
  while (done < options.runs) {
    // The clock is looked at before each mutated input, in whole seconds, so an input already
    // running is not cut short.
    if (options.max_seconds != 0 && static_cast<std::uint64_t>(std::time(nullptr) - start) >= options.max_seconds)
      break;
    run(mutator.mutate(seeds[mutator.below(seeds.size())]));
    ++done;
  }
  std::printf("fuzz driver: %llu inputs from %zu seeds\n", static_cast<unsigned long long>(done), seeds.size());
  return 0;
}
