/*
 * Keeps a tree of volume groups whose levels come from named decibel parameters. The mixer owns
 * both groups and parameters; a group stores only its parameter's name and looks the value up when
 * Gain is called, so SetFloat takes effect at the next call.
 */
#include "platform/audio_mixer.h"

#include <cmath>

namespace bb::platform {

// Gains multiply up to the root: a group at -20 dB under a parent at -20 dB gives 0.1 * 0.1 =
// 0.01, and a silent parent silences its children.
float AudioMixerGroup::Gain() const {
  float gain = 1.0f;
  for (const AudioMixerGroup* g = this; g; g = g->parent_) {
    float db = 0;
    if (!g->volumeParameter_.empty() && g->mixer_->GetFloat(g->volumeParameter_, db)) gain *= AudioMixer::DbToGain(db);
  }
  return gain;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
  groups_.push_back(std::make_unique<AudioMixerGroup>(*this, "Master", "", nullptr));
}

AudioMixerGroup* AudioMixer::AddGroup(const std::string& name, const std::string& volumeParameter,
                                      AudioMixerGroup* parent) {
  // A name already in use returns that group unchanged, ignoring the parameter and parent passed.
  if (AudioMixerGroup* existing = FindGroup(name)) return existing;
  if (!volumeParameter.empty() && !parameters_.contains(volumeParameter)) ExposeParameter(volumeParameter);
  groups_.push_back(std::make_unique<AudioMixerGroup>(*this, name, volumeParameter, parent ? parent : master()));
  return groups_.back().get();
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& name) const {
  for (const auto& g : groups_)
    if (g->name() == name) return g.get();
  return nullptr;
}

void AudioMixer::ExposeParameter(const std::string& name, float defaultDb) {
  parameters_[name] = Parameter{defaultDb, defaultDb};
}

bool AudioMixer::SetFloat(const std::string& name, float valueDb) {
  auto it = parameters_.find(name);
  if (it == parameters_.end() || std::isnan(valueDb)) return false;
  it->second.value = valueDb;
  return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& valueDb) const {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  valueDb = it->second.value;
  return true;
}

bool AudioMixer::ClearFloat(const std::string& name) {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  it->second.value = it->second.defaultValue;
  return true;
}

float AudioMixer::DbToGain(float db) {
  // The negated test also turns NaN into silence.
  if (!(db > kSilentDb)) return 0.0f;
  return std::pow(10.0f, db / 20.0f);
}

}  // namespace bb::platform
