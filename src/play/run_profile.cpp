#include "play/run_profile.h"

#include <random>
#include <string>
#include <system_error>

#include "platform/log.h"
#include "platform/prefs.h"

namespace bb {

using platform::Log;
using platform::Prefs;

RunProfile::RunProfile(const std::filesystem::path& store, bool scratch) {
  if (!scratch) {
    Prefs::Open(store);
    return;
  }
  std::error_code error;
  const auto folder = std::filesystem::temp_directory_path(error) /
                      ("beatbrawl-run-" + std::to_string(std::random_device{}()));
  if (error || !std::filesystem::create_directories(folder, error)) {
    // Nowhere to copy to: the run keeps its settings in memory only.
    Log::Warning("No folder for the run's copy of the settings (" + error.message() + "); the run keeps them in memory");
    return;
  }
  copyFolder_ = folder;
  const auto copy = folder / "prefs.db";
  if (std::filesystem::exists(store, error)) {
    // Everything written so far goes into the database file itself, so one file is the whole store.
    if (Prefs::Open(store)) {
      Prefs::Save();
      Prefs::Close();
    }
    std::filesystem::copy_file(store, copy, error);
    if (error) Log::Warning("Cannot copy the settings for the run (" + error.message() + "); it starts from none");
  }
  Prefs::Open(copy);
  Log::Info("This run keeps what it earns out of the player's profile");
}

RunProfile::~RunProfile() {
  Prefs::Close();
  if (copyFolder_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(copyFolder_, error);
}

}  // namespace bb
