/*
 * Loads the fight's sound clips by numbered names and hands them out. Dress fills the fighter's
 * clip sets first and then makes the sources that play them, each on a child object and routed to
 * the effects group. The disc's impact and the metronome's click are loaded when asked for and
 * returned to the caller, who keeps them.
 */
#include "play/fight_sounds.h"

#include <string>

#include "audio/builtin_audio.h"
#include "combat/player_character.h"
#include "platform/audio_source.h"
#include "platform/random.h"
#include "play/play_mixer.h"

namespace bb {
namespace {

// "<stem>_1" to "<stem>_<count>".
ClipList Numbered(const std::string& stem, int count = 5) {
  // A clip that does not load is left out and the later ones move up: with the second of five
  // absent, the list has four and the third sits at index 1.
  ClipList clips;
  for (int i = 1; i <= count; ++i) {
    if (auto clip = BuiltinAudio::LoadSoundClip(stem + "_" + std::to_string(i))) clips.push_back(std::move(clip));
  }
  return clips;
}

}  // namespace

void FightSounds::Dress(platform::Engine& engine, PlayerCharacter& fighter) {
  AttackSounds& sounds = fighter.sounds;
  // The fists share one set (states 0 and 1); the combo, sword, disc and scythe have their own.
  const char* const sets[] = {"attack_strike", "attack_combo", "attack_sword", "attack_disc", "attack_scythe"};
  // The set's index picks its name, so the order of the names must match the order of strikeSets,
  // which may have no more entries than there are names.
  for (std::size_t i = 0; i < sounds.strikeSets.size(); ++i) sounds.strikeSets[i] = Numbered(sets[i]);
  const ClipList power = Numbered("attack_power", static_cast<int>(sounds.powerClips.size()));
  // Bounded by both sizes, as fewer clips may have loaded than there are slots; slots left over
  // keep what they had.
  for (std::size_t i = 0; i < power.size() && i < sounds.powerClips.size(); ++i) sounds.powerClips[i] = power[i];
  sounds.chargeClips = Numbered("attack_charge");
  sounds.boostClips = Numbered("attack_boost");
  // The sword, the disc and the scythe are the first three of the equip sounds.
  const ClipList equip = Numbered("equip", 3);
  for (std::size_t i = 0; i < equip.size() && i < sounds.equipClips.size(); ++i) sounds.equipClips[i] = equip[i];
  fighter.missClip = BuiltinAudio::LoadSoundClip("miss_1");
  fighter.hurtClip = BuiltinAudio::LoadSoundClip("hurt_1");

  platform::GameObject& object = fighter.gameObject();
  // The fighter's sounds are effects: the stored sound volume sets them.
  fighter.voice = engine.CreateObject("Voice", &object)->AddComponent<platform::AudioSource>();
  fighter.voice->outputAudioMixerGroup = PlayMixer::Effects();
  for (std::size_t i = 0; i < fighter.attackSources.size(); ++i) {
    // Each attack source has its own object, so two strikes can sound at once without sharing a
    // source.
    fighter.attackSources[i] = engine.CreateObject("AttackSound", &object)->AddComponent<platform::AudioSource>();
    fighter.attackSources[i]->outputAudioMixerGroup = PlayMixer::Effects();
  }
  fighter.equipSource = engine.CreateObject("EquipSound", &object)->AddComponent<platform::AudioSource>();
  fighter.equipSource->outputAudioMixerGroup = PlayMixer::Effects();
}

std::shared_ptr<platform::AudioClip> FightSounds::DiscImpact() {
  const ClipList clips = Numbered("disc_impact");
  // Checked before the draw, since an empty list has no index to pick; the caller then gets null.
  if (clips.empty()) return nullptr;
  // The index must stay between 0 and size - 1, so the range's upper end has to be one that is
  // never drawn.
  return clips[static_cast<std::size_t>(platform::Random::Shared().Range(0, static_cast<int>(clips.size())))];
}

std::shared_ptr<platform::AudioClip> FightSounds::Metronome() { return BuiltinAudio::LoadSoundClip("metronome"); }

}  // namespace bb
