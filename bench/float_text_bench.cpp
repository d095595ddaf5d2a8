// Reading float texts with our own reader beside the C++ library's
// std::from_chars, for the forms that stored documents hold: short decimals,
// the 17-digit shortest forms of arbitrary doubles, and long inputs.

#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "core/json/canonical.hpp"
#include "core/json/float_text.hpp"

namespace {

std::vector<std::string> texts(int form) {
  std::mt19937_64 rng(5);
  std::vector<std::string> out;
  for (int i = 0; i < 4096; ++i) {
    std::string text;
    if (form == 0) {
      text = std::to_string(rng() % 100000) + "." + std::to_string(rng() % 1000);
    } else if (form == 1) {
      core::json::append_float(text, std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
    } else {
      for (int k = 0; k < 60; ++k) text.push_back(static_cast<char>('1' + rng() % 9));
      text += "e-" + std::to_string(rng() % 300);
    }
    out.push_back(std::move(text));
  }
  return out;
}

void BM_ReadFloat(benchmark::State& state) {
  const auto inputs = texts(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (const auto& text : inputs) benchmark::DoNotOptimize(core::json::read_float(text));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}

void BM_StdFromChars(benchmark::State& state) {
  const auto inputs = texts(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (const auto& text : inputs) {
      double value = 0;
      benchmark::DoNotOptimize(std::from_chars(text.data(), text.data() + text.size(), value));
      benchmark::DoNotOptimize(value);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}

// Argument: 0 short decimals, 1 shortest forms of doubles, 2 60-digit texts.
BENCHMARK(BM_ReadFloat)->DenseRange(0, 2);
BENCHMARK(BM_StdFromChars)->DenseRange(0, 2);

}  // namespace
