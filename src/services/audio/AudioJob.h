#pragma once
// Boot job: makes the "AudioSystem" object, starts the background music, registers the system as
// Locator<IAudioSystem> and plays one effect per frame and kind of game event (fills and marks, wrong
// fills, wins, losses, button clicks). In d-pad mode the fill and mark buttons do not click: the fill
// they make already sounds. The music is silenced while a rewarded video is on screen (Orbi events).
//
//   auto job = AudioJob::FromAssets(headless);   // platform device, assets/config/audio_list.json
//   job->Start();                                 // complete at once; keeps listening while it lives
#include <memory>
#include <string>
#include <vector>

#include "base/Connection.h"
#include "core/Job.h"
#include "game/Signals.h"
#include "engine/Component.h"

namespace platform {
class IAudioDevice;
}

namespace game {

class AudioList;
class AudioSystem;
class UserSettingData;

class AudioJob : public core::Job {
 public:
  // The list's clips must come from `device`. Null settings: the record of the registered data system.
  AudioJob(std::shared_ptr<platform::IAudioDevice> device, std::shared_ptr<const AudioList> audioList,
           UserSettingData* settings = nullptr);
  ~AudioJob() override;

  // The platform's device (silent when headless) and the game's audio list from the assets folder.
  static std::unique_ptr<AudioJob> FromAssets(bool headless);

  std::string Name() const override { return "AudioJob"; }

  // Null before the job ran and once the object is gone.
  AudioSystem* System() const { return _audioSystem.Get(); }
  bool IsUsingDpad() const { return _isUsingDpad; }
  const std::vector<std::string>& DpadDisableButtonSounds() const { return _dpadDisableButtonSounds; }

  void OnButtonPressed(const std::vector<ButtonPressedSignal>& signals);
  void OnFillCorrect(const std::vector<FillCorrectSignal>& signals);
  void OnMark(const std::vector<MarkSignal>& signals);
  void OnFillIncorrect(const std::vector<FillIncorrectSignal>& signals);
  void OnWinGame(const std::vector<WinGameSignal>& signals);
  void OnLoseGame(const std::vector<LoseGameSignal>& signals);
  void OnInteractionModeChanged(const InteractionModeChangedSignal& signal);
  // Sound and music follow their switches.
  void OnSettingChanged(const SettingChangedSignal& signal);
  // While a rewarded video is on screen.
  void PauseBGMusic();
  void ResumeBGMusic();

 protected:
  void Execute() override;

 private:
  void Play(const char* name);
  const UserSettingData* Settings() const;

  std::shared_ptr<platform::IAudioDevice> _device;
  std::shared_ptr<const AudioList> _audioList;
  UserSettingData* _settings;
  engine::Ref<AudioSystem> _audioSystem;
  std::vector<std::string> _dpadDisableButtonSounds{"maingame_btn_mark", "maingame_btn_fill"};
  bool _isUsingDpad = false;
  base::Connections _connections;
};

}  // namespace game
