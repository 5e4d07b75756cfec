#pragma once
// The sound player: an effect player and a music player on one scene object, "AudioSystem", that
// survives scene loads. Made by AudioJob at boot and found through Locator<IAudioSystem>.
//
//   auto* audio = AudioSystem::Create(platform::CreateAudioDevice(headless));
//   audio->Initialize(list);
//   audio->PlayMusic("music_bg");
//   audio->PlayEffect("button_press");   // overlaps effects still playing
#include <memory>
#include <random>
#include <string>

#include "engine/Component.h"
#include "services/audio/IAudioSystem.h"

namespace platform {
class IAudioDevice;
class IAudioPlayer;
class AudioClip;
}  // namespace platform

namespace game {

struct AudioInfo;

class AudioSystem final : public engine::Component, public IAudioSystem {
 public:
  static constexpr const char* kObjectName = "AudioSystem";

  explicit AudioSystem(std::shared_ptr<platform::IAudioDevice> device);
  ~AudioSystem() override;

  // A new root "AudioSystem" kept across scene loads, with the system on it.
  static AudioSystem* Create(std::shared_ptr<platform::IAudioDevice> device);

  bool EnableSound() const override { return _enableSound; }
  void SetEnableSound(bool enabled) override { _enableSound = enabled; }
  bool EnableMusic() const override { return _enableMusic; }
  void SetEnableMusic(bool enabled) override;
  float MusicVolume() const override;
  void SetMusicVolume(float volume) override;
  float EffectVolume() const;
  void SetEffectVolume(float volume);

  void Initialize(std::shared_ptr<const AudioList> audioList) override;
  void PlayEffect(const std::string& name) override;
  void PlayMusic(const std::string& name) override;

  const platform::IAudioDevice& Device() const { return *_device; }
  const platform::IAudioPlayer& EffectPlayer() const { return *_effectPlayer; }
  const platform::IAudioPlayer& MusicPlayer() const { return *_musicPlayer; }

 protected:
  void OnDestroy() override;

 private:
  // The entry and a clip for it, or a warning and false.
  bool Choose(const std::string& name, const AudioInfo*& info, std::shared_ptr<platform::AudioClip>& clip);

  std::shared_ptr<platform::IAudioDevice> _device;
  std::unique_ptr<platform::IAudioPlayer> _effectPlayer;
  std::unique_ptr<platform::IAudioPlayer> _musicPlayer;
  std::shared_ptr<const AudioList> _audioList;
  std::mt19937 _random{std::random_device{}()};
  bool _enableSound = true;
  bool _enableMusic = true;
};

}  // namespace game
