// Detection and decoding together, as import_json runs them, on mostly-ASCII
// descriptors (with and without a few UTF-8 characters) and on UTF-16 with
// and without a mark, at 1 MB and 50 MB.
#include <benchmark/benchmark.h>

#include <string>

#include "encoding/decode_text.hpp"

namespace {

// Times encoding detection plus decoding on generated text in four forms. Each benchmark repeats a
// small chunk up to the wanted size, widens it to UTF-16 where needed and passes the finished
// bytes to one shared loop, so building the input stays outside the timing.
constexpr std::size_t kMegabyte = 1 << 20;

const std::string kAsciiChunk =
    "{\n\t\"FileVersion\": 3,\n\t\"Version\": 1,\n\t\"FriendlyName\": \"Sample Plugin\",\n"
    "\t\"Modules\": [ { \"Name\": \"Sample\", \"Type\": \"Runtime\" } ]\n},\n";
const std::string kUtf8Chunk =
    "{\n\t\"FriendlyName\": \"Caf\xC3\xA9 \xE2\x82\xAC\",\n\t\"Description\": \"A sample plugin for "
    "testing the manifest tool at some length\",\n\t\"Category\": \"Other\"\n},\n";

// Appends whole chunks, so a multi-byte character is never cut; the result may pass size by less
// than one chunk, which the extra reserve covers. An empty chunk would loop forever.
std::string repeat_to(const std::string& chunk, std::size_t size) {
  std::string out;
  out.reserve(size + chunk.size());
  while (out.size() < size) out += chunk;
  return out;
}

// Holds for ASCII input only, where a zero high byte completes each unit: '{' (7B) becomes 7B 00.
std::string to_utf16le(const std::string& ascii, bool mark) {
  std::string out = mark ? std::string("\xFF\xFE") : std::string();
  out.reserve(ascii.size() * 2 + 2);
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

void run(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    const std::optional<std::string> name = um::encoding::detect(bytes);
    const um::encoding::Text text = um::encoding::decode_text_with(name, bytes);
    benchmark::DoNotOptimize(&text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_Ascii(benchmark::State& state) {
  run(state, repeat_to(kAsciiChunk, static_cast<std::size_t>(state.range(0)) * kMegabyte));
}

void BM_MostlyAsciiUtf8(benchmark::State& state) {
  run(state, repeat_to(kUtf8Chunk, static_cast<std::size_t>(state.range(0)) * kMegabyte));
}

void BM_Utf16WithMark(benchmark::State& state) {
  // Each character becomes two bytes, so half the count is asked for: argument 1 gives at least
  // 524,288 characters, hence 1,048,576 bytes before the mark.
  run(state, to_utf16le(repeat_to(kAsciiChunk, static_cast<std::size_t>(state.range(0)) * kMegabyte / 2), true));
}

void BM_Utf16NoMark(benchmark::State& state) {
  run(state, to_utf16le(repeat_to(kAsciiChunk, static_cast<std::size_t>(state.range(0)) * kMegabyte / 2), false));
}

BENCHMARK(BM_Ascii)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostlyAsciiUtf8)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16WithMark)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16NoMark)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
