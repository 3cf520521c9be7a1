#pragma once
// Songs the benches time, made once with sox and lame under the temporary
// folder and kept there for the next run.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace bench {

// The MP3 `fileName` in the temporary folder `folderName`, made by the shell
// command `make(folder, mp3)` gives (folder ends in '/') when it is not there
// yet; "" when it cannot be made.
inline std::string MakeSong(const std::string& folderName, const std::string& fileName,
                            const std::function<std::string(const std::string&, const std::string&)>& make) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / folderName;
  fs::create_directories(folder);
  const fs::path mp3 = folder / fileName;
  if (!fs::exists(mp3) && std::system(make(folder.string() + "/", mp3.string()).c_str()) != 0) return {};
  return mp3.string();
}

// Three minutes at 128 bpm: 384 beats of a 60 ms noise burst, then quiet,
// mixed over `tones` (a sox synth effect chain of 180 s) and encoded with
// `lame` (its options).
inline std::string BeatSongCommand(const std::string& f, const std::string& mp3, const std::string& tones,
                                   const std::string& lame) {
  return "sox -R -n -r 44100 -c 2 -b 16 " + f + "beat.wav synth 0.06 pinknoise fade 0 0.06 0.05 pad 0 0.40875 "
         "repeat 383 && sox -R -n -r 44100 -c 2 -b 16 " + f + "tones.wav " + tones + " && sox -m " + f +
         "beat.wav " + f + "tones.wav " + f + "song.wav && lame --quiet " + lame + " " + f + "song.wav '" + mp3 +
         "' && rm -f " + f + "*.wav";
}

}  // namespace bench
