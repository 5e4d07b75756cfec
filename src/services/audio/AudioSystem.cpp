/*
 * Plays named sounds through two players of one audio device, one for effects and one for looping
 * music. Initialize() supplies the list of names; PlayEffect() and PlayMusic() both go through
 * Choose() to get an entry and a clip, then set that entry's volume on their player. The enable
 * flags decide whether anything starts.
 */
#include "services/audio/AudioSystem.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "platform/Audio.h"
#include "services/audio/AudioInfo.h"

namespace game {

// A null device is replaced by a silent one, so both players can be created without further
// checks.
AudioSystem::AudioSystem(std::shared_ptr<platform::IAudioDevice> device)
    : _device(device ? std::move(device) : std::make_shared<platform::SilentAudioDevice>()),
      _effectPlayer(_device->CreatePlayer()),
      _musicPlayer(_device->CreatePlayer()) {}

AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::Create(std::shared_ptr<platform::IAudioDevice> device) {
  auto* node = engine::Node::Create(kObjectName);
  engine::SceneManager::DontDestroyOnLoad(node);
  return node->AddComponent<AudioSystem>(std::move(device));
}

void AudioSystem::OnDestroy() {
  // Only tests and shutdown get here; nobody may keep reaching a dead player through the locator.
  if (base::Locator<IAudioSystem>::Instance() == this) base::Locator<IAudioSystem>::Reset();
  _musicPlayer->Stop();
}

void AudioSystem::SetEnableMusic(bool enabled) {
  _enableMusic = enabled;
  if (enabled) {
    if (!_musicPlayer->IsPlaying()) {
      // Carry on where the pause left it; a music player that never started begins.
      _musicPlayer->Resume();
      if (!_musicPlayer->IsPlaying()) _musicPlayer->Play();
    }
  } else if (_musicPlayer->IsPlaying()) {
    _musicPlayer->Pause();
  }
}

float AudioSystem::MusicVolume() const { return _musicPlayer->Volume(); }
void AudioSystem::SetMusicVolume(float volume) { _musicPlayer->SetVolume(volume); }
float AudioSystem::EffectVolume() const { return _effectPlayer->Volume(); }
void AudioSystem::SetEffectVolume(float volume) { _effectPlayer->SetVolume(volume); }

void AudioSystem::Initialize(std::shared_ptr<const AudioList> audioList) { _audioList = std::move(audioList); }

// A missing list, an unknown name and an entry without clips all end in the same warning. `info`
// points into _audioList and is valid only while that list is kept.
bool AudioSystem::Choose(const std::string& name, const AudioInfo*& info, std::shared_ptr<platform::AudioClip>& clip) {
  info = _audioList ? _audioList->GetAudioInfo(name) : nullptr;
  clip = info ? info->PickClip(_random) : nullptr;
  if (!clip) {
    base::Log::Warning("Can not found audio {0}", name);
    return false;
  }
  return true;
}

void AudioSystem::PlayEffect(const std::string& name) {
  if (!_enableSound) return;
  const AudioInfo* info = nullptr;
  std::shared_ptr<platform::AudioClip> clip;
  if (!Choose(name, info, clip)) return;
  // Each effect sets the player's volume anew, so a value from SetEffectVolume() lasts only until
  // the next effect.
  _effectPlayer->SetVolume(info->volume);
  _effectPlayer->PlayOneShot(clip);
}

void AudioSystem::PlayMusic(const std::string& name) {
  const AudioInfo* info = nullptr;
  std::shared_ptr<platform::AudioClip> clip;
  if (!Choose(name, info, clip)) return;
  _musicPlayer->SetClip(std::move(clip));
  _musicPlayer->SetVolume(info->volume);
  _musicPlayer->SetLoop(true);
  // With music off the clip, volume and loop are still set, so a later SetEnableMusic(true) can
  // start it.
  if (_enableMusic) _musicPlayer->Play();
}

}  // namespace game
