/*
 * Checks and repairs text byte by byte as UTF-8. Both text functions step through the input by the
 * length Utf8SequenceLength returns, where 0 marks an invalid byte.
 */
#include "platform/stored_text.h"

#include <cstdint>

namespace bb::platform {

std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  // Leads C0 and C1 are left out because they could only encode values below 0x80, which need one
  // byte.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2, code = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, code = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, code = c & 0x07u;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, ED A0 80 to the surrogate
  // D800, and F4 90 80 80 to 110000, past the last code point.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

bool IsStorableText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0 || text[i] == '\0') return false;
    i += length;
  }
  return true;
}

std::string SanitizeStoredText(std::string_view text) {
  if (IsStorableText(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      // Advancing one byte resynchronises at the next valid lead; a cut-off E2 82 at the end
      // yields two replacement characters.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      if (text[i] != '\0') out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

}  // namespace bb::platform
