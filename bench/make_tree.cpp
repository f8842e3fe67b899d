// Generates a deterministic synthetic extracted-game tree for timing whole
// runs: many folders, thousands of descriptors in the encodings and styles
// real ones use, and many small other files.
//
//   make_tree DIR [folders] [descriptors] [other_files]
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Fills a directory with a random folder tree, then scatters descriptors and small filler files
// over it. All choices come from this one shared generator through below, so the order of the
// calls decides the result, and one extra draw changes everything after it. The folders must exist
// first, because both kinds of file pick their place from the finished folder list.
std::mt19937 rng(20261221);  // fixed seed: the same tree every time

// Gives 0 to n - 1. n must not be zero, since the remainder would then be undefined; the callers
// pass array sizes, constants or the size of a folder list that always holds the root.
std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); }

const char* const kWords[] = {"Runtime", "Editor", "Network", "Render", "Audio", "Gameplay",
                              "Ability", "Input", "Widget", "Niagara", "Physics", "Camera",
                              "Quest", "Inventory", "Dialogue", "Save", "Online", "Voice"};
const char* const kPhases[] = {"Default", "PreDefault", "PostEngineInit", "PostConfigInit"};

std::string word() { return kWords[below(std::size(kWords))]; }

// One descriptor of about `target` bytes. `loose` adds comments and trailing
// commas; `accented` puts non-ASCII letters into the strings.
std::string descriptor(std::size_t target, bool loose, bool accented) {
  const std::string name = word() + word() + std::to_string(below(100000));
  std::string s = loose ? "// Generated descriptor\n{\n" : "{\n";
  s += "\t\"FileVersion\": 3,\n\t\"Version\": " + std::to_string(below(50)) + ",\n";
  s += "\t\"VersionName\": \"" + std::to_string(below(9)) + "." + std::to_string(below(20)) + "\",\n";
  s += "\t\"FriendlyName\": \"" + name + (accented ? " Éditeur Café" : "") + "\",\n";
  s += "\t\"Description\": \"" + word() + " tools for " + word() +
       (accented ? " — outils d’édition, 日本語" : "") + "\",\n";
  s += "\t\"Category\": \"" + word() + "\",\n\t\"CanContainContent\": " +
       (below(2) ? "true" : "false") + ",\n\t\"Modules\": [\n";
  bool first = true;
  // Writes at least one module, then more while over 200 bytes of room remain. A module with its
  // separator and the closing lines fits in that room, so added modules do not pass the target:
  // with 1,000, another is added only below 800 bytes.
  while (first || s.size() + 200 < target) {
    if (!first) s += ",\n";
    first = false;
    s += "\t\t{\n\t\t\t\"Name\": \"" + name + word() + "\",\n\t\t\t\"Type\": \"" +
         (below(2) ? "Runtime" : "Editor") + "\",\n\t\t\t\"LoadingPhase\": \"" +
         kPhases[below(std::size(kPhases))] + "\",\n\t\t\t\"PlatformAllowList\": [ \"Win64\", \"Linux\" ]" +
         (loose ? ", /* platforms */\n" : "\n") + "\t\t}";
  }
  // The loose form leaves a comma after the last module and another after the array, which strict
  // JSON forbids.
  s += loose ? ",\n\t],\n}\n" : "\n\t]\n}\n";
  return s;
}

// UTF-8 to UTF-16LE behind the mark FF FE.
std::string utf16_with_mark(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  // Low byte first, as little-endian order requires.
  auto unit = [&](std::uint32_t u) { out += char(u & 0xFF); out += char(u >> 8); };
  for (std::size_t i = 0; i < utf8.size();) {
    // Held as unsigned because plain char may be signed, and a lead byte such as C3 would then
    // compare as below 0x80.
    unsigned char b = utf8[i];
    std::uint32_t c; std::size_t len;
    if (b < 0x80) { c = b; len = 1; } else if (b < 0xE0) { c = b & 0x1F; len = 2; }
    else if (b < 0xF0) { c = b & 0x0F; len = 3; } else { c = b & 0x07; len = 4; }
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9,
    // written as E9 00. The input must be well-formed UTF-8, as the length comes from the lead
    // byte alone.
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    i += len;
    // Code points beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600, giving D83D and
    // DE00.
    if (c >= 0x10000) { c -= 0x10000; unit(0xD800 + (c >> 10)); unit(0xDC00 + (c & 0x3FF)); }
    else unit(c);
  }
  return out;
}

void write(const fs::path& file, const std::string& bytes) {
  // Binary mode keeps newlines and UTF-16 bytes untranslated. The stream is a temporary, so the
  // file is closed when the statement ends.
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_tree DIR [folders] [descriptors] [other_files]\n";
    return 2;
  }
  const fs::path root = argv[1];
  const std::size_t folders = argc > 2 ? std::stoul(argv[2]) : 50000;
  const std::size_t descriptors = argc > 3 ? std::stoul(argv[3]) : 5000;
  const std::size_t others = argc > 4 ? std::stoul(argv[4]) : 100000;

  struct Folder { fs::path path; int depth; };
  std::vector<Folder> all{{root, 0}};
  fs::create_directories(root);
  for (std::size_t i = 1; i < folders; ++i) {
    // Draws again until the parent is less than 12 levels deep; this ends because the root, at
    // depth 0, can always be drawn. The pointer is valid only until push_back below, which may
    // move the folders.
    const Folder* parent = &all[below(static_cast<std::uint32_t>(all.size()))];
    while (parent->depth >= 12) parent = &all[below(static_cast<std::uint32_t>(all.size()))];
    // The running number keeps names unique even when the same word is drawn twice under one
    // parent.
    Folder child{parent->path / (word() + std::to_string(i)), parent->depth + 1};
    fs::create_directory(child.path);
    all.push_back(std::move(child));
  }
  std::uint64_t descriptor_bytes = 0;
  for (std::size_t i = 0; i < descriptors; ++i) {
    // Gives 512 to 51,199 bytes, counted before any conversion; a UTF-16 file comes out about
    // twice as long.
    const std::size_t target = 512 + below(50 * 1024 - 512);
    const std::uint32_t style = below(20);  // 0: UTF-16, 1: UTF-8 with mark, 2-3: loose
    // Accented text goes only to the two styles that carry a mark; styles 4 to 19 stay strict,
    // plain ASCII.
    std::string text = descriptor(target, style == 2 || style == 3, style <= 1);
    if (style == 0) text = utf16_with_mark(text);
    else if (style == 1) text = "\xEF\xBB\xBF" + text;
    const fs::path& folder = all[below(static_cast<std::uint32_t>(all.size()))].path;
    write(folder / ("Plugin" + std::to_string(i) + ".uplugin"), text);
    descriptor_bytes += text.size();
  }
  const char* const kExtensions[] = {".uasset", ".umap", ".pak", ".ubulk", ".uexp"};
  for (std::size_t i = 0; i < others; ++i) {
    const fs::path& folder = all[below(static_cast<std::uint32_t>(all.size()))].path;
    write(folder / ("Asset" + std::to_string(i) + kExtensions[below(std::size(kExtensions))]),
          std::string(1 + below(16), '\x5A'));
  }
  std::cout << folders << " folders, " << descriptors << " descriptors (" << descriptor_bytes
            << " bytes), " << others << " other files\n";
}
