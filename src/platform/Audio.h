#pragma once
// Audio playback: clips loaded from files, players with one clip each (volume, loop, play, pause) that
// can also fire overlapping one-shots. The device never fails: without sound hardware, or headless,
// a silent device keeps the same state and records what was played.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioClip {
 public:
  virtual ~AudioClip() = default;
  const std::string& Name() const { return _name; }
  // Length in seconds; 0 when unknown (silent device).
  virtual double Seconds() const { return 0.0; }

 protected:
  explicit AudioClip(std::string name) : _name(std::move(name)) {}

 private:
  std::string _name;
};

class IAudioPlayer {
 public:
  virtual ~IAudioPlayer() = default;
  virtual void SetClip(std::shared_ptr<AudioClip> clip) = 0;
  virtual const std::shared_ptr<AudioClip>& Clip() const = 0;
  // 0..1; applies to the clip and, scaled, to one-shots.
  virtual void SetVolume(float volume) = 0;
  virtual float Volume() const = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual bool Loop() const = 0;
  // Starts the clip from its beginning.
  virtual void Play() = 0;
  virtual void Pause() = 0;
  // Continues a paused clip where it stopped.
  virtual void Resume() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  // Plays the clip once, overlapping whatever this player is doing.
  virtual void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f) = 0;
};

class IAudioDevice {
 public:
  virtual ~IAudioDevice() = default;
  // Null (and a warning) when the file can not be read.
  virtual std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file) = 0;
  virtual std::unique_ptr<IAudioPlayer> CreatePlayer() = 0;
  virtual bool IsSilent() const = 0;
};

// SDL2_mixer, or the silent device when `headless` is set or no audio device opens.
std::unique_ptr<IAudioDevice> CreateAudioDevice(bool headless);

// Plays nothing; players keep their state as a real one would, except that a clip that does not
// loop counts as playing until it is paused or stopped (there is no clock to end it).
class SilentAudioDevice final : public IAudioDevice {
 public:
  struct Played {
    std::string clip;
    float volume = 1.0f;  // effective volume: player volume, times the scale for one-shots
    bool loop = false;
    bool oneShot = false;
  };

  std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file) override;
  std::unique_ptr<IAudioPlayer> CreatePlayer() override;
  bool IsSilent() const override { return true; }

  // Every Play/Resume/PlayOneShot so far, oldest first.
  const std::vector<Played>& Plays() const { return *_plays; }
  void ClearPlays() { _plays->clear(); }

 private:
  std::shared_ptr<std::vector<Played>> _plays = std::make_shared<std::vector<Played>>();
};

}  // namespace platform
