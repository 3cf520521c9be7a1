#pragma once
// The audio mixer: named float parameters in dB and the groups players output
// to. A group's loudness follows its volume parameter and its parent's;
// -80 dB and below is silence.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bb::platform {

class AudioMixer;

class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  const std::string& volumeParameter() const { return volumeParameter_; }
  AudioMixerGroup* parent() const { return parent_; }
  AudioMixer& mixer() const { return *mixer_; }
  // Linear gain of this group and its parents.
  float Gain() const;

  AudioMixerGroup(AudioMixer& mixer, std::string name, std::string volumeParameter, AudioMixerGroup* parent)
      : mixer_(&mixer), name_(std::move(name)), volumeParameter_(std::move(volumeParameter)), parent_(parent) {}

 private:
  AudioMixer* mixer_;
  std::string name_;
  std::string volumeParameter_;
  AudioMixerGroup* parent_;
};

class AudioMixer {
 public:
  static constexpr float kSilentDb = -80.0f;

  explicit AudioMixer(std::string name = "Mixer");
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  const std::string& name() const { return name_; }

  // The master group every other group ends in.
  AudioMixerGroup* master() { return groups_.front().get(); }
  // A group with an exposed volume parameter (none when empty); its parent is
  // the master group unless given. An existing name returns that group.
  AudioMixerGroup* AddGroup(const std::string& name, const std::string& volumeParameter = {},
                            AudioMixerGroup* parent = nullptr);
  AudioMixerGroup* FindGroup(const std::string& name) const;

  // Exposes a parameter with its default value (dB).
  void ExposeParameter(const std::string& name, float defaultDb = 0.0f);
  // False for a parameter that is not exposed.
  bool SetFloat(const std::string& name, float valueDb);
  bool GetFloat(const std::string& name, float& valueDb) const;
  // Back to the default.
  bool ClearFloat(const std::string& name);

  // dB to linear amplitude: -80 dB (or less) is 0, 0 dB is 1, -6 dB about 0.5.
  static float DbToGain(float db);

 private:
  struct Parameter {
    float value;
    float defaultValue;
  };
  std::string name_;
  std::map<std::string, Parameter, std::less<>> parameters_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
};

}  // namespace bb::platform
