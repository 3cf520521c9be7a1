#pragma once
// Points the resources and data folders at temporary folders for one test and
// puts them back afterwards.

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace bb::test {

class LevelFolders {
 public:
  LevelFolders()
      : savedResources_(platform::Paths::ResourcesFolder()), savedData_(platform::Paths::DataFolder()) {
    platform::Paths::SetResourcesFolder(resources_.path());
    platform::Paths::SetDataFolder(data_.path());
  }
  ~LevelFolders() {
    platform::Paths::SetResourcesFolder(savedResources_);
    platform::Paths::SetDataFolder(savedData_);
  }
  LevelFolders(const LevelFolders&) = delete;
  LevelFolders& operator=(const LevelFolders&) = delete;

  const std::filesystem::path& resources() const { return resources_.path(); }
  const std::filesystem::path& data() const { return data_.path(); }
  // Writes `text` as the resource file Rating/<fileName>.
  void AddLevelFile(const std::string& fileName, const std::string& text) const {
    platform::Files::WriteAtomic(resources_.path() / "Rating" / fileName, text);
  }
  static std::string Fixture(const std::string& name) {
    return *platform::Files::ReadText(std::filesystem::path(BB_SOURCE_DIR) / "tests/fixtures/xml" / name);
  }

 private:
  TempFolder resources_{"bb-res"};
  TempFolder data_{"bb-data"};
  std::filesystem::path savedResources_;
  std::filesystem::path savedData_;
};

}  // namespace bb::test
