#pragma once
// Whole-file decoding of a song file (MP3, or any format a SongReader reads) into a clip.

#include <memory>
#include <string>
#include <vector>

#include "audio/mp3_reader.h"
#include "audio/song_reader.h"
#include "platform/audio_clip.h"

namespace bb {

// What is left of the reader's stream, in pieces (no copy of a whole song is
// ever made while reading). False with `error` set when decoding fails.
struct DecodedRest {
  std::vector<std::vector<float>> pieces;
  std::int64_t values = 0;
};
bool ReadRest(SongReader& reader, DecodedRest& rest, std::string* error);

// Decodes the rest of the reader's stream into a clip named `name`, straight
// into the clip's own samples when the length is known, and to the real end of
// the stream when it is not (or when the decoder gives more than it said).
// With `rate` above 0 the samples are brought to that rate on the way.
// Null with `error` set (naming the file) when decoding fails, also when there
// is not memory enough for the song.
std::shared_ptr<platform::AudioClip> DecodeReaderToClip(SongReader& reader, const std::string& name,
                                                         std::string* error, int rate = 0);

// A reader just opened on a file (nothing read yet): an MP3 is decoded in
// parts on the worker pool when its stream can be split and needs no
// resampling to `rate` (the same samples as one decoder reading it whole);
// anything else as DecodeReaderToClip does. With `forAnalysis` the parts'
// frame spectra are worked out as each part is decoded and kept with the clip
// for the analyser.
std::shared_ptr<platform::AudioClip> DecodeFileToClip(SongReader& reader, const std::string& name,
                                                      std::string* error, int rate = 0, bool forAnalysis = false);

// The file as a clip named "myClip" at the file's own rate; null with `error`
// (and the log) saying why.
std::shared_ptr<platform::AudioClip> DecodeToClip(const std::string& path, std::string* error = nullptr);

// A player's song as the game plays and analyses it, in any of the formats of
// SupportedSongExtensions: at 44.1 kHz whatever the file's rate, named after the file without folder and extension. Null with
// `error` (and the log) saying why, a format the game does not read included.
std::shared_ptr<platform::AudioClip> DecodeSong(const std::string& path, std::string* error = nullptr);

}  // namespace bb
