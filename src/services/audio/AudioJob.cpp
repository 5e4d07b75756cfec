/*
 * Turns game signals into calls on one AudioSystem object. Execute creates that object, hands it
 * the sound list and the saved switches, starts the music, registers it and connects the handlers
 * last. After that the effect handlers go through Play, while the setting and rewarded-video
 * handlers call the system directly. They share a reference that reads null once the object is
 * gone, so a late signal does nothing. The d-pad flag, set by one handler, decides whether another
 * one clicks.
 */
#include "services/audio/AudioJob.h"

#include "platform/Assets.h"

#include <algorithm>
#include <filesystem>

#include "BuildInfo.h"
#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "data/SettingsTable.h"
#include "data/UserSettingData.h"
#include "platform/Audio.h"
#include "services/ads/Orbi.h"
#include "services/audio/AudioInfo.h"
#include "services/audio/AudioSystem.h"

namespace game {

AudioJob::AudioJob(std::shared_ptr<platform::IAudioDevice> device, std::shared_ptr<const AudioList> audioList,
                   UserSettingData* settings)
    : _device(std::move(device)), _audioList(std::move(audioList)), _settings(settings) {}

// The game keeps the job for the process; a shorter-lived one (tests) leaves no listener behind, as
// its connections go with it.
AudioJob::~AudioJob() = default;

std::unique_ptr<AudioJob> AudioJob::FromAssets(bool headless) {
  std::shared_ptr<platform::IAudioDevice> device = platform::CreateAudioDevice(headless);
  const std::filesystem::path assets = platform::AssetsRoot();
  // The list is loaded with this device before the pointer is moved into the job below, so the
  // clips and the player share one device.
  auto list = std::make_shared<AudioList>(AudioList::Load(assets / "config" / "audio_list.json", assets, *device));
  return std::make_unique<AudioJob>(std::move(device), std::move(list));
}

void AudioJob::Execute() {
  AudioSystem* system = AudioSystem::Create(_device);
  _audioSystem = system;
  // The list has to be in place before PlayMusic, which finds its sound by name.
  system->Initialize(_audioList);

  // The switches are applied before the music starts; otherwise a player who turned music off
  // would hear it begin.
  if (const UserSettingData* settings = Settings()) {
    system->SetEnableSound(settings->enableSound);
    system->SetEnableMusic(settings->enableMusic);
  } else {
    base::Log::Warning("[AudioJob] No data system; sound and music stay on");
  }
  system->PlayMusic("music_bg");
  base::Locator<IAudioSystem>::Set(system);

  // BindIndirect handlers take a vector of signals and play one effect for it: three correct fills
  // delivered together sound once. The two Bind handlers further down take signals one by one.
  _connections += SignalHub::BindIndirect<ButtonPressedSignal>(this, &AudioJob::OnButtonPressed);
  _connections += SignalHub::BindIndirect<FillCorrectSignal>(this, &AudioJob::OnFillCorrect);
  _connections += SignalHub::BindIndirect<MarkSignal>(this, &AudioJob::OnMark);
  _connections += SignalHub::BindIndirect<FillIncorrectSignal>(this, &AudioJob::OnFillIncorrect);
  _connections += SignalHub::BindIndirect<WinGameSignal>(this, &AudioJob::OnWinGame);
  _connections += SignalHub::BindIndirect<LoseGameSignal>(this, &AudioJob::OnLoseGame);
  _connections += SignalHub::Bind<InteractionModeChangedSignal>(this, &AudioJob::OnInteractionModeChanged);
  _connections += SignalHub::Bind<SettingChangedSignal>(this, &AudioJob::OnSettingChanged);
  _connections += Orbi::OnRewardedShown.Connect(base::Action(this, &AudioJob::PauseBGMusic));
  _connections += Orbi::OnRewardedClosed.Connect(base::Action(this, &AudioJob::ResumeBGMusic));
}

// Looked up again at each call unless a record was passed in, so a data system registered after
// the job ran is still found.
const UserSettingData* AudioJob::Settings() const {
  if (_settings) return _settings;
  auto* data = base::Locator<DataSystem>::Instance();
  return data ? &data->Get<UserSettingData>() : nullptr;
}

// The signal only names the key; the new value is read from the settings record, which must
// already hold it.
void AudioJob::OnSettingChanged(const SettingChangedSignal& signal) {
  AudioSystem* system = _audioSystem.Get();
  const UserSettingData* settings = Settings();
  if (!system || !settings) return;
  if (signal.key == setting_keys::kEnableSound) system->SetEnableSound(settings->enableSound);
  if (signal.key == setting_keys::kEnableMusic) system->SetEnableMusic(settings->enableMusic);
}

void AudioJob::Play(const char* name) {
  if (auto* system = _audioSystem.Get()) system->PlayEffect(name);
}

void AudioJob::OnButtonPressed(const std::vector<ButtonPressedSignal>& signals) {
  if (_isUsingDpad) {
    // One listed name silences the whole batch: in d-pad mode "maingame_btn_fill" together with
    // another button plays no click at all. Outside d-pad mode the names are not looked at.
    const bool silenced = std::any_of(signals.begin(), signals.end(), [&](const ButtonPressedSignal& s) {
      return std::find(_dpadDisableButtonSounds.begin(), _dpadDisableButtonSounds.end(), s.buttonName) !=
             _dpadDisableButtonSounds.end();
    });
    if (silenced) return;
  }
  Play("button_press");
}

void AudioJob::OnFillCorrect(const std::vector<FillCorrectSignal>&) { Play("fill_correct"); }
// Marks share the sound of a correct fill.
void AudioJob::OnMark(const std::vector<MarkSignal>&) { Play("fill_correct"); }
void AudioJob::OnFillIncorrect(const std::vector<FillIncorrectSignal>&) { Play("fill_incorrect"); }
void AudioJob::OnWinGame(const std::vector<WinGameSignal>&) { Play("win_game"); }
void AudioJob::OnLoseGame(const std::vector<LoseGameSignal>&) { Play("lose_game"); }

void AudioJob::OnInteractionModeChanged(const InteractionModeChangedSignal& signal) {
  _isUsingDpad = signal.mode == InteractionMode::Dpad;
}

// Back to full volume, not the music's own: what the game has always done after a video.
void AudioJob::PauseBGMusic() {
  // Works through the volume and leaves the music switch alone, so the player's own setting
  // survives the video.
  if (auto* system = _audioSystem.Get()) system->SetMusicVolume(0.0f);
}
void AudioJob::ResumeBGMusic() {
  if (auto* system = _audioSystem.Get()) system->SetMusicVolume(1.0f);
}

}  // namespace game
