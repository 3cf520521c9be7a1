#pragma once
// The play scene's own words in the player's language. A run set up before any
// language is loaded (tests, tools, replays checked headless) reads the English
// given here; once a language is active the key's text is shown, and a key the
// language file lacks shows as "#!#key#!#" so it cannot slip by.

#include <initializer_list>
#include <string>
#include <string_view>

namespace bb {

// The text of `key` with "{0}", "{1}", … replaced by `args` in order.
std::string PlayText(std::string_view key, std::string_view english, std::initializer_list<std::string_view> args = {});

}  // namespace bb
