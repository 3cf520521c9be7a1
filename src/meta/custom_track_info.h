#pragma once
// The stored description of a custom track, one XML file per track in the
// data folder's "custom_tracks", beside its waveform picture. Besides the
// loudness figures, tempo, length and picture it keeps where the song was
// found (`songPath`, an element readers of the first form skip), so a saved
// track can be played again.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/record.h"

namespace bb {

struct CustomTrackInfo {
  float avgMagnitude = 0;
  float minMagnitude = 0;
  float maxMagnitude = 0;
  float bpm = 0;     // as analysed, before any doubling or halving
  float length = 0;  // seconds
  std::optional<std::string> imagePath;
  std::optional<std::string> songSource;
  std::optional<std::string> trackName;  // the display name, blanks as "_"
  std::optional<std::string> songPath;   // the song file, as found by the player
  BB_RECORD(CustomTrackInfo, avgMagnitude, minMagnitude, maxMagnitude, bpm, length, imagePath, songSource, trackName,
            songPath)
  bool operator==(const CustomTrackInfo&) const = default;
};

class CustomTrackStore {
 public:
  // The data folder's "custom_tracks".
  static std::filesystem::path Folder();
  // A display name as a stored track name: every blank becomes "_".
  static std::string StoredName(const std::string& displayName);
  // "<name>.xml" and "<name>.png" in Folder(); a name that holds a path keeps
  // only its last part, so neither ever leads outside the folder.
  static std::filesystem::path DescriptionPath(const std::string& name);
  static std::filesystem::path PicturePath(const std::string& name);

  // Writes the record as DescriptionPath(trackName), replacing any file of that
  // name; the folder is made when missing. False with `error` set on failure.
  static bool Save(const CustomTrackInfo& record, std::string* error = nullptr);
  // Every "*.xml" of the folder that reads as a description, in listing order;
  // one that does not is skipped with "CUSTOM TRACK READ FAILD: ..." logged.
  // Nothing when the folder does not exist.
  static std::vector<CustomTrackInfo> LoadAll();
  // Deletes the record's description and picture.
  static void Delete(const CustomTrackInfo& record);
};

}  // namespace bb
