// The single-byte codecs over the platform's tables: each table is built once
// per code page (build_byte_table) and kept for the rest of the run.
#include <map>
#include <memory>
#include <mutex>

#include "encoding/code_pages.hpp"
#include "encoding/decode_failure.hpp"

namespace um::encoding {

const ByteTable& byte_table(const Codec& codec) {
  static std::mutex tables_mutex;
  static std::map<std::string, std::unique_ptr<ByteTable>, std::less<>> tables;
  const std::lock_guard<std::mutex> lock(tables_mutex);
  auto it = tables.find(codec.charset);
  if (it == tables.end()) {
    auto table = std::make_unique<ByteTable>(build_byte_table(codec.charset));
    it = tables.emplace(std::string(codec.charset), std::move(table)).first;
  }
  return *it->second;
}

std::u32string decode_single_byte(const Codec& codec, std::string_view bytes) {
  const ByteTable& table = byte_table(codec);
  std::u32string text(bytes.size(), U'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char32_t c = table[static_cast<unsigned char>(bytes[i])];
    if (c == kUnassigned) throw decode_failure(codec.label, bytes, i, i + 1, reason::kUndefined);
    text[i] = c;
  }
  return text;
}

}  // namespace um::encoding
