#pragma once
// The one path every text the game stores goes through (settings, score
// tables, level and replay documents): valid UTF-8 without NUL, so that what
// is written can always be read back.

#include <cstddef>
#include <string>
#include <string_view>

namespace bb::platform {

// Length of the valid UTF-8 sequence at text[i], or 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);
// `text` with each byte that is not part of valid UTF-8 replaced by U+FFFD and NULs left out.
std::string SanitizeStoredText(std::string_view text);
bool IsStorableText(std::string_view text);

}  // namespace bb::platform
