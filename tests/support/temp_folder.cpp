/*
 * Creates a uniquely named folder from the tag, keeps its path, and removes the whole tree on
 * destruction, ignoring errors because a destructor must not throw.
 */
#include "support/temp_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace bb::test {

TempFolder::TempFolder(const std::string& tag) {
  const auto base = std::filesystem::temp_directory_path() / (tag + "-XXXXXX");
  std::string templ = base.string();
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) std::abort();
  path_ = buf.data();
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace bb::test
