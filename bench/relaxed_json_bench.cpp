// Throughput of the relaxed JSON reader on descriptor-like text: an array of
// plug-in descriptors (objects of strings, numbers, booleans and module
// lists), 1, 10 and 50 MB. Bytes are counted as the UTF-8 size of the text.
// BM_decode times the reading alone (the finished tree is released with the
// clock stopped); BM_decode_and_release includes releasing the tree, which
// for this text is about ten times the size of its UTF-8 bytes.
// BM_decode_narrow is BM_decode over the text's one-byte form.
#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "relaxed_json/decode.hpp"
#include "unicode.hpp"

namespace {

// One descriptor, slightly varied by `n` so keys and values are not all equal.
std::string descriptor(int n) {
  std::string i = std::to_string(n);
  return "  {\n"
         "    \"FileVersion\": 3,\n"
         "    \"Version\": " +
         i +
         ",\n"
         "    \"VersionName\": \"1." +
         i +
         ".0\",\n"
         "    \"FriendlyName\": \"Sample Plugin " +
         i +
         "\",\n"
         "    \"Description\": \"Adds a few blueprint nodes and an editor mode, caf\xC3\xA9 "
         "edition.\",\n"
         "    \"Category\": \"Other\",\n"
         "    \"CreatedBy\": \"Someone\",\n"
         "    \"CreatedByURL\": \"https://example.com/plugins/" +
         i +
         "\",\n"
         "    \"DocsURL\": \"\",\n"
         "    \"EngineVersion\": \"4.27.0\",\n"
         "    \"CanContainContent\": true,\n"
         "    \"IsBetaVersion\": false,\n"
         "    \"Weight\": 0." +
         i +
         "5,\n"
         "    \"Modules\": [\n"
         "      { \"Name\": \"Runtime" +
         i +
         "\", \"Type\": \"Runtime\", \"LoadingPhase\": \"Default\", "
         "\"WhitelistPlatforms\": [ \"Win64\", \"Mac\", \"Linux\" ] },\n"
         "      { \"Name\": \"Editor" +
         i +
         "\", \"Type\": \"Editor\", \"LoadingPhase\": \"PostEngineInit\" },\n"
         "    ],\n"
         "    \"Plugins\": [ { \"Name\": \"Paper2D\", \"Enabled\": true } ]\n"
         "  }";
}

std::string descriptor_text(std::size_t bytes) {
  std::string text = "[\n";
  for (int n = 0; text.size() < bytes; ++n) text += (n ? ",\n" : "") + descriptor(n);
  return text + "\n]\n";
}

std::pair<std::string, std::u32string> make_input(const benchmark::State& state) {
  std::string utf8 = descriptor_text(static_cast<std::size_t>(state.range(0)) << 20);
  std::u32string text = um::unicode::from_utf8(utf8);
  return {std::move(utf8), std::move(text)};
}

// Times decoding `input` alone: each tree is released outside the timing.
template <typename Input>
void time_decode(benchmark::State& state, const std::string& utf8, const Input& input) {
  for (auto _ : state) {
    auto value = std::make_unique<um::Value>(um::relaxed_json::decode(input));
    benchmark::DoNotOptimize(value.get());
    state.PauseTiming();
    value.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(utf8.size()));
}

void BM_decode(benchmark::State& state) {
  auto [utf8, text] = make_input(state);
  time_decode(state, utf8, text);
}

// BM_decode over the one-byte form of the same text (its code points are all
// below U+0100), as the tool reads most descriptors.
void BM_decode_narrow(benchmark::State& state) {
  auto [utf8, text] = make_input(state);
  const std::vector<unsigned char> units(text.begin(), text.end());
  time_decode(state, utf8, std::span<const unsigned char>(units));
}

void BM_decode_and_release(benchmark::State& state) {
  auto [utf8, text] = make_input(state);
  for (auto _ : state) {
    um::Value value = um::relaxed_json::decode(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(utf8.size()));
}

BENCHMARK(BM_decode)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_decode_narrow)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_decode_and_release)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
