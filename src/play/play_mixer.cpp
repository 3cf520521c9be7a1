/*
 * Hands out one mixer and its two groups from a function-local static, built on the first call to
 * any accessor.
 */
#include "play/play_mixer.h"

namespace bb {

namespace {

struct Groups {
  // Must stay declared first: the groups below are added to it during initialisation.
  platform::AudioMixer mixer{"Game"};
  platform::AudioMixerGroup* music = mixer.AddGroup("Music", "Music");
  platform::AudioMixerGroup* effects = mixer.AddGroup("Effects", "Hit1");
};

Groups& TheGroups() {
  static Groups groups;
  return groups;
}

}  // namespace

platform::AudioMixer& PlayMixer::Shared() { return TheGroups().mixer; }
platform::AudioMixerGroup* PlayMixer::Music() { return TheGroups().music; }
platform::AudioMixerGroup* PlayMixer::Effects() { return TheGroups().effects; }

}  // namespace bb
