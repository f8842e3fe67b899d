// Descriptor text decoding: selects the codec by the detected name and runs
// it once, strictly, over all the bytes.
#include "encoding/decode_text.hpp"

#include <memory>

#include "encoding/codec_table.hpp"
#include "encoding/hz.hpp"
#include "encoding/code_pages.hpp"
#include "encoding/utf.hpp"
#include "failure.hpp"

namespace um::encoding {
namespace {

// Picks a decoder by codec kind and returns the text either as a Text, which may be narrow, or as
// a u32string. The two families call each other: decode_text_with hands the kinds it has no branch
// for to decode_with, which in turn sends ASCII, UTF-8 and single-byte input back to it. The
// descriptor functions run detect first and pass its optional name on, so a missing name fails
// before any lookup.
constexpr std::string_view kNoEncodingMessage =
    "no encoding could be detected for the descriptor's bytes";
constexpr std::string_view kUnknownEncodingPrefix = "unknown encoding: ";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
// The length is given because the mark contains zero bytes, at which a plain literal would be cut
// short.
constexpr std::string_view kUtf32LeMark("\xFF\xFE\x00\x00", 4);
constexpr std::string_view kUtf32BeMark("\x00\x00\xFE\xFF", 4);
constexpr std::string_view kUtf16LeLabel = "utf-16-le";
constexpr std::string_view kUtf16BeLabel = "utf-16-be";
constexpr std::string_view kUtf32LeLabel = "utf-32-le";
constexpr std::string_view kUtf32BeLabel = "utf-32-be";

// UTF-16 and UTF-32 by their mark: the mark sets the order and is removed;
// without one the text is read little-endian from the first byte.
struct Utf16Form {
  std::size_t skip;
  ByteOrder order;
  std::string_view label;
};

// FF FE and no mark both give little-endian and differ only in skip, 2 or 0; FE FF gives
// big-endian with skip 2.
Utf16Form utf16_form(std::string_view bytes) {
  if (bytes.starts_with(kUtf16BeMark)) return {2, ByteOrder::kBig, kUtf16BeLabel};
  return {bytes.starts_with(kUtf16LeMark) ? 2u : 0u, ByteOrder::kLittle, kUtf16LeLabel};
}

std::u32string decode_utf16_marked(std::string_view bytes) {
  const Utf16Form form = utf16_form(bytes);
  return decode_utf16(bytes, form.skip, form.order, form.label);
}

std::u32string decode_utf32_marked(std::string_view bytes) {
  if (bytes.starts_with(kUtf32BeMark)) return decode_utf32(bytes, 4, ByteOrder::kBig, kUtf32BeLabel);
  const std::size_t skip = bytes.starts_with(kUtf32LeMark) ? 4 : 0;
  return decode_utf32(bytes, skip, ByteOrder::kLittle, kUtf32LeLabel);
}

// A single-byte code page, narrow when each byte's character is below
// U+0100. Otherwise, and at an unassigned byte, the wide decoder runs over
// all the bytes and gives the text or the failure itself.
Text decode_single_byte_text(const Codec& codec, std::string_view bytes) {
  const ByteTable& table = byte_table(codec);
  // Left uninitialised on purpose of the loop below, which writes each element before the buffer
  // is handed over.
  std::unique_ptr<unsigned char[]> narrow(new unsigned char[bytes.size()]);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char32_t c = table[static_cast<unsigned char>(bytes[i])];
    // One character above FF abandons the narrow buffer and starts again at byte 0: a byte that
    // maps to U+0410 is enough.
    if (c > 0xFF) return Text::wide(decode_single_byte(codec, bytes));  // kUnassigned too
    narrow[i] = static_cast<unsigned char>(c);
  }
  return Text::narrow(std::move(narrow), bytes.size());
}

}  // namespace

Text decode_text_with(std::string_view name, std::string_view bytes) {
  const Codec* codec = find_codec(name);
  if (codec == nullptr || codec->kind == CodecKind::kNone) {
    throw Failure(kind::kLookup, std::string(kUnknownEncodingPrefix) + std::string(name));
  }
  switch (codec->kind) {
    case CodecKind::kAscii:
      return decode_ascii_text(bytes);
    case CodecKind::kUtf8:
      return decode_utf8_text(bytes);
    case CodecKind::kUtf8Sig:
      // The mark is optional here: three bytes are skipped when it is present, none otherwise.
      return decode_utf8_text(bytes, bytes.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0);
    case CodecKind::kSingleByte:
      return decode_single_byte_text(*codec, bytes);
    case CodecKind::kUtf16: {
      const Utf16Form form = utf16_form(bytes);
      // The label comes from the form, so it is utf-16-le or utf-16-be, not the table's utf-16.
      return decode_utf16_text(bytes, form.skip, form.order, form.label);
    }
    case CodecKind::kUtf16Le:
      // With the order fixed by the name, decoding starts at byte 0 and no mark is looked for.
      return decode_utf16_text(bytes, 0, ByteOrder::kLittle, codec->label);
    case CodecKind::kUtf16Be:
      return decode_utf16_text(bytes, 0, ByteOrder::kBig, codec->label);
    default:
      // Reached by UTF-32, multi-byte and HZ. A kind that decode_with sends back here must keep
      // its own case above, or the two would call each other without end.
      return Text::wide(decode_with(name, bytes));
  }
}

Text decode_text_with(const std::optional<std::string>& name, std::string_view bytes) {
  if (!name) throw Failure(kind::kLookup, std::string(kNoEncodingMessage));
  return decode_text_with(std::string_view(*name), bytes);
}

std::u32string decode_with(std::string_view name, std::string_view bytes) {
  const Codec* codec = find_codec(name);
  if (codec == nullptr || codec->kind == CodecKind::kNone) {
    throw Failure(kind::kLookup, std::string(kUnknownEncodingPrefix) + std::string(name));
  }
  switch (codec->kind) {
    case CodecKind::kAscii:
    case CodecKind::kUtf8:
    case CodecKind::kUtf8Sig:
    case CodecKind::kSingleByte:
      // Widens the result of the other family, so both give the same code points and failures for
      // these kinds.
      return decode_text_with(name, bytes).to_u32string();
    case CodecKind::kUtf16:
      return decode_utf16_marked(bytes);
    case CodecKind::kUtf16Le:
      return decode_utf16(bytes, 0, ByteOrder::kLittle, codec->label);
    case CodecKind::kUtf16Be:
      return decode_utf16(bytes, 0, ByteOrder::kBig, codec->label);
    case CodecKind::kUtf32:
      return decode_utf32_marked(bytes);
    case CodecKind::kUtf32Le:
      return decode_utf32(bytes, 0, ByteOrder::kLittle, codec->label);
    case CodecKind::kUtf32Be:
      return decode_utf32(bytes, 0, ByteOrder::kBig, codec->label);
    case CodecKind::kMultiByte:
      return decode_multi_byte(*codec, bytes);
    case CodecKind::kHz:
      return decode_hz(bytes);
    // Already rejected above; listing it lets the switch do without a default, so compilers can
    // warn when a new kind is not handled.
    case CodecKind::kNone:
      break;
  }
  throw Failure(kind::kLookup, std::string(kUnknownEncodingPrefix) + std::string(name));
}

std::u32string decode_with(const std::optional<std::string>& name, std::string_view bytes) {
  if (!name) throw Failure(kind::kLookup, std::string(kNoEncodingMessage));
  return decode_with(std::string_view(*name), bytes);
}

std::u32string decode_descriptor_text(std::string_view bytes) {
  // detect returns nothing for empty input, so an empty descriptor ends in the no-encoding
  // failure, not in empty text.
  return decode_with(detect(bytes), bytes);
}

Text decode_descriptor(std::string_view bytes) { return decode_text_with(detect(bytes), bytes); }

}  // namespace um::encoding
