/*
 * Keeps custom tracks as one XML file each in a folder, with a picture file of the same base name.
 * Save, LoadAll and Delete share no state but the folder: Save and Delete turn the record's track
 * name into paths through the same helpers, so a record that was loaded deletes the files it was
 * saved under.
 */
#include "meta/custom_track_info.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/xml_record.h"

namespace bb {

namespace fs = std::filesystem;
using platform::Files;

fs::path CustomTrackStore::Folder() { return platform::Paths::DataFolder() / "custom_tracks"; }

std::string CustomTrackStore::StoredName(const std::string& displayName) {
  std::string name = displayName;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

// "My Song" and "My_Song" lead to the same file, so display and stored names may be passed alike,
// and two such tracks share one description.
fs::path CustomTrackStore::DescriptionPath(const std::string& name) {
  return Folder() / (platform::SafeFileName(StoredName(name)) + ".xml");
}

fs::path CustomTrackStore::PicturePath(const std::string& name) {
  return Folder() / (platform::SafeFileName(StoredName(name)) + ".png");
}

bool CustomTrackStore::Save(const CustomTrackInfo& record, std::string* error) {
  if (!Files::CreateFolder(Folder())) {
    if (error) *error = "Cannot create " + Folder().string();
    return false;
  }
  const fs::path path = DescriptionPath(record.trackName.value_or(""));
  std::string why;
  if (!platform::WriteXmlFile(path, record, &why)) {
    platform::Log::Error("Cannot save the track description " + path.string() + ": " + why);
    if (error) *error = why;
    return false;
  }
  return true;
}

std::vector<CustomTrackInfo> CustomTrackStore::LoadAll() {
  std::vector<CustomTrackInfo> records;
  for (const fs::path& path : Files::ListFiles(Folder(), ".xml")) {
    // Each file gets a fresh error, and a bad file costs only its own entry.
    platform::XmlError error;
    if (auto record = platform::ReadXmlFile<CustomTrackInfo>(path, &error)) {
      records.push_back(std::move(*record));
    } else {
      platform::Log::Warning("CUSTOM TRACK READ FAILD: " + error.Message() + "\nFILE: " + path.string());
    }
  }
  return records;
}

void CustomTrackStore::Delete(const CustomTrackInfo& record) {
  const std::string name = record.trackName.value_or("");
  Files::Delete(DescriptionPath(name));
  Files::Delete(PicturePath(name));
}

}  // namespace bb
