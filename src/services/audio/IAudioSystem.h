#pragma once
// The game's sound player as the rest of the game sees it (Locator<IAudioSystem>; the settings popup
// flips the switches). Effects play only while EnableSound is on; the music follows EnableMusic.
#include <memory>
#include <string>

namespace game {

class AudioList;

class IAudioSystem {
 public:
  virtual ~IAudioSystem() = default;

  virtual bool EnableSound() const = 0;
  virtual void SetEnableSound(bool enabled) = 0;
  // Turning it on starts (or resumes) the music if it is not playing; off pauses it.
  virtual bool EnableMusic() const = 0;
  virtual void SetEnableMusic(bool enabled) = 0;
  virtual float MusicVolume() const = 0;
  virtual void SetMusicVolume(float volume) = 0;

  virtual void Initialize(std::shared_ptr<const AudioList> audioList) = 0;
  // An unknown name, or one without a clip, is a warning "Can not found audio <name>" and plays nothing.
  virtual void PlayEffect(const std::string& name) = 0;
  // Loops the sound on the music player; plays at once only while the music is enabled.
  virtual void PlayMusic(const std::string& name) = 0;
};

}  // namespace game
