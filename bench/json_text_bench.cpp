// Throughput of writing the manifest: the JSON text of a large record and its
// UTF-16 file form (through the text, and straight from the tree), on a
// generated tree of descriptor-like content (objects with string, number and
// boolean members, nested arrays, some non-ASCII text and escapes). Reports
// output bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json_text.hpp"
#include "manifest_file.hpp"
#include "value.hpp"

namespace um {
namespace {

// Measures several routes from one large value tree to manifest output: through the full text,
// straight to bytes, in chunks, and each half of the text route alone. A generator with a fixed
// start state feeds entry and descriptor, and large_record repeats entries until the estimated
// file size reaches this target. The input is built before each timing loop, so only the writing
// is timed. The target is in decimal megabytes, matching the division by 1e6 in the output_MB
// counters.
constexpr std::size_t kTargetBytes = 50u * 1000u * 1000u;

// A small deterministic generator, so every run writes the same tree.
class Generator {
 public:
  // A linear congruential step that relies on unsigned 64-bit wrap-around. The low bits of such a
  // state repeat after short periods, so the shift drops 33 of them and leaves a value below 2^31.
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  std::u32string word(const char32_t* stem) {
    return std::u32string(stem) + kSuffixes[next() % (sizeof kSuffixes / sizeof kSuffixes[0])];
  }

 private:
  static constexpr const char32_t* kSuffixes[] = {U"Core",   U"Editor", U"Runtime", U"Tools",
                                                  U"Café",   U"Ünreal", U"Näme",    U"Plugin",
                                                  U"Render", U"Net"};
  std::uint64_t state_ = 42;
};

// Builds one descriptor-like object. The draws from g depend on each other's order, so adding or
// removing one changes all content generated after it.
Value descriptor(Generator& g, long n) {
  Object d;
  d.set(U"FileVersion", Value(Integer(3)));
  d.set(U"Version", Value(Integer(static_cast<long>(g.next() % 100))));
  d.set(U"VersionName",
        Value(U"1." + std::u32string(1, U'0' + static_cast<char32_t>(g.next() % 10))));
  d.set(U"FriendlyName", Value(g.word(U"Friendly ")));
  // The quotation marks, newline, backslashes and tab in this text all need escaping in JSON, so
  // the writer's escape handling is part of what is timed.
  d.set(U"Description", Value(U"A plug-in that provides \"" + g.word(U"features ") +
                              U"\" for the game.\nSee C:\\Docs\\readme.txt\tfor details."));
  d.set(U"Category", Value(g.word(U"Category.")));
  d.set(U"CreatedBy", Value(U"Epic Games, Inc."));
  d.set(U"CreatedByURL", Value(U"http://epicgames.com"));
  d.set(U"DocsURL", Value(U""));
  d.set(U"EnabledByDefault", Value(g.next() % 2 == 0));
  d.set(U"CanContainContent", Value(true));
  d.set(U"IsBetaVersion", Value(false));
  // Dividing by a power of two is exact, giving values below 524,288 with at most 12 binary
  // places; the next member scales by 1e-9 instead, giving values below about 2.15 that usually
  // need many digits.
  d.set(U"Ratio", Value(static_cast<double>(g.next()) / 4096.0));
  d.set(U"Scale", Value(static_cast<double>(g.next()) * 1e-9));
  // The key is an integer, not a string, so the writer also has to turn a non-string key into
  // text.
  d.set(Value(Integer(n)), Value(Null{}));
  Array modules;
  // One to three modules. The count is drawn once in the loop's initialiser; drawing it in the
  // condition would change the limit on every pass.
  for (std::uint32_t m = 0, count = 1 + g.next() % 3; m < count; ++m) {
    Object module;
    module.set(U"Name", Value(g.word(U"Module")));
    module.set(U"Type", Value(m == 0 ? U"Runtime" : U"Editor"));
    module.set(U"LoadingPhase", Value(U"Default"));
    Array platforms;
    // Every platform takes a draw whether or not it is kept, so the list holds zero to four names.
    for (const char32_t* p : {U"Win64", U"Mac", U"Linux", U"Android"}) {
      if (g.next() % 2 == 0) platforms.push_back(Value(p));
    }
    module.set(U"WhitelistPlatforms", Value(std::move(platforms)));
    modules.emplace_back(std::move(module));
  }
  d.set(U"Modules", Value(std::move(modules)));
  Array plugins;
  // Zero to two plugins, so some descriptors carry an empty array.
  for (std::uint32_t p = 0, count = g.next() % 3; p < count; ++p) {
    Object plugin;
    plugin.set(U"Name", Value(g.word(U"Dep")));
    plugin.set(U"Enabled", Value(true));
    plugins.emplace_back(std::move(plugin));
  }
  d.set(U"Plugins", Value(std::move(plugins)));
  d.set(U"Matrix",
        Value(Array{Value(Array{Value(1.0), Value(0.0)}), Value(Array{Value(0.0), Value(1.0)})}));
  return Value(std::move(d));
}

Value entry(Generator& g, long n) {
  Object entry;
  entry.set(U"File",
            Value(U"../../../Plugins/" + g.word(U"Folder") + U"/" + g.word(U"Name") + U".uplugin"));
  entry.set(U"Descriptor", descriptor(g, n));
  return Value(std::move(entry));
}

// A manifest record whose file form is about kTargetBytes long.
Value large_record() {
  Generator g;
  Array contents;
  Generator sample_generator;
  // The size of one sample entry in file form serves as the estimate for all. It comes from a
  // separate generator, so sampling does not advance g.
  const std::size_t per_entry =
      manifest_file_bytes(to_json_text(entry(sample_generator, 0))).size();
  // Stops at the first n whose estimated total reaches the target: if an entry took 2,000 bytes,
  // 25,000 entries would be made. The real size differs somewhat because entries vary in length.
  for (long n = 0; static_cast<std::size_t>(n) * per_entry < kTargetBytes; ++n)
    contents.push_back(entry(g, n));
  Object record;
  record.set(U"Contents", Value(std::move(contents)));
  return Value(std::move(record));
}

// Both the text and the file bytes are created and released inside the loop, so their allocation
// counts towards the time. The library may call this function several times to settle the
// iteration count, and each call rebuilds the record.
void BM_ManifestText(benchmark::State& state) {
  const Value record = large_record();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::u32string text = to_json_text(record);
    const std::string file = manifest_file_bytes(text);
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ManifestText)->Unit(benchmark::kMillisecond);

// The manifest's file form written straight from the tree, as a run writes it.
void BM_ManifestBytes(benchmark::State& state) {
  const Value record = large_record();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::optional<std::string> file = manifest_bytes(record);
    bytes = file->size();
    benchmark::DoNotOptimize(file->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ManifestBytes)->Unit(benchmark::kMillisecond);

// A run's way: the check walk, then the bytes handed over chunk by chunk.
void BM_ManifestStreamed(benchmark::State& state) {
  const Value record = large_record();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Reset on each pass so that the count ends as the size of one output; the multiplication by
    // the iterations below would otherwise count earlier passes again.
    bytes = 0;
    if (!check_json_text(record)) state.SkipWithError("not encodable");
    // Chunks are only counted and then dropped, so this function never gathers the whole file in
    // memory.
    write_manifest_bytes(record, [&bytes](std::string_view chunk) {
      benchmark::DoNotOptimize(chunk.data());
      bytes += chunk.size();
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ManifestStreamed)->Unit(benchmark::kMillisecond);

void BM_JsonTextOnly(benchmark::State& state) {
  const Value record = large_record();
  std::size_t chars = 0;
  for (auto _ : state) {
    const std::u32string text = to_json_text(record);
    chars = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  // Counted in the file's bytes (two per character, ignoring CR and pairs).
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * chars));
}
BENCHMARK(BM_JsonTextOnly)->Unit(benchmark::kMillisecond);

void BM_FileBytesOnly(benchmark::State& state) {
  // The record is a temporary, released before timing starts; only the finished text stays alive
  // during the loop.
  const std::u32string text = to_json_text(large_record());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string file = manifest_file_bytes(text);
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_FileBytesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace um
