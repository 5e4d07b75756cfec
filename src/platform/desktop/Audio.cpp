/*
 * Plays clips through SDL_mixer, or only records what would have played when running headless or
 * when no sound device opens. CreateAudioDevice picks the back end, and the device it returns then
 * makes clips and players of the matching kind. On the mixer side, device, clips and players share
 * one MixerSession by shared_ptr, so the mixer closes after the last of them is gone, in whatever
 * order they go. A player holds a reserved channel if one was free; otherwise it borrows one at
 * each Play and must check that the channel still carries its clip before touching it.
 */
#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#if defined(TESSEL_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif

#include "base/Log.h"
#include "platform/Files.h"

namespace platform {
namespace {

// ---- silent -------------------------------------------------------------------------------------

class SilentClip final : public AudioClip {
 public:
  explicit SilentClip(std::string name) : AudioClip(std::move(name)) {}
};

class SilentPlayer final : public IAudioPlayer {
 public:
  // The list is shared with the device, so plays stay readable after this player is destroyed.
  explicit SilentPlayer(std::shared_ptr<std::vector<SilentAudioDevice::Played>> plays) : _plays(std::move(plays)) {}

  void SetClip(std::shared_ptr<AudioClip> clip) override {
    _clip = std::move(clip);
    _playing = false;
    _paused = false;
  }
  const std::shared_ptr<AudioClip>& Clip() const override { return _clip; }
  void SetVolume(float volume) override { _volume = std::clamp(volume, 0.0f, 1.0f); }
  float Volume() const override { return _volume; }
  void SetLoop(bool loop) override { _loop = loop; }
  bool Loop() const override { return _loop; }
  void Play() override {
    if (!_clip) return;
    _playing = true;
    _paused = false;
    _plays->push_back({_clip->Name(), _volume, _loop, false});
  }
  void Pause() override {
    if (_playing) _paused = true;
  }
  // A real resume is recorded as another entry, so Play, Pause, Resume leaves two entries for one
  // clip. Resuming when not paused records nothing.
  void Resume() override {
    if (!_playing || !_paused) return;
    _paused = false;
    _plays->push_back({_clip->Name(), _volume, _loop, false});
  }
  void Stop() override {
    _playing = false;
    _paused = false;
  }
  bool IsPlaying() const override { return _playing && !_paused; }
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) override {
    if (!clip) return;
    // Records the effective volume: a player at 0.5 with a scale of 0.5 gives 0.25. The player's
    // own clip and playing state are untouched.
    _plays->push_back({clip->Name(), _volume * std::clamp(volumeScale, 0.0f, 1.0f), false, true});
  }

 private:
  std::shared_ptr<std::vector<SilentAudioDevice::Played>> _plays;
  std::shared_ptr<AudioClip> _clip;
  float _volume = 1.0f;
  bool _loop = false;
  bool _playing = false;
  bool _paused = false;
};

// ---- SDL2_mixer ---------------------------------------------------------------------------------

constexpr int kChannels = 32;
constexpr int kPlayerChannels = 8;  // reserved, one per player; one-shots take the others

// Closes the mixer when the device and every clip are gone.
struct MixerSession {
  MixerSession() = default;
  ~MixerSession() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // Indexed by mixer channel number; true while a living player holds that channel.
  std::vector<bool> channelTaken = std::vector<bool>(kPlayerChannels, false);
  int frequency = 0;
  int outChannels = 0;
  Uint16 format = 0;
};

class MixerClip final : public AudioClip {
 public:
  MixerClip(std::string name, Mix_Chunk* chunk, std::shared_ptr<MixerSession> session)
      : AudioClip(std::move(name)), _chunk(chunk), _session(std::move(session)) {}
  ~MixerClip() override { Mix_FreeChunk(_chunk); }  // also halts channels still playing it
  Mix_Chunk* Chunk() const { return _chunk; }
  double Seconds() const override {
    // The chunk's length is in bytes of the opened device format. For 16-bit stereo a frame is 16
    // / 8 * 2 = 4 bytes, so 176400 bytes at 44100 Hz last one second.
    int bytesPerFrame = SDL_AUDIO_BITSIZE(_session->format) / 8 * _session->outChannels;
    if (bytesPerFrame <= 0 || _session->frequency <= 0) return 0.0;
    return static_cast<double>(_chunk->alen) / bytesPerFrame / _session->frequency;
  }

 private:
  Mix_Chunk* _chunk;
  std::shared_ptr<MixerSession> _session;
};

// Maps 0..1 to the mixer's 0..128, rounded to nearest: 0.7 gives 89.6 + 0.5, cut to 90.
int MixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

class MixerPlayer final : public IAudioPlayer {
 public:
  MixerPlayer(std::shared_ptr<MixerSession> session, int channel) : _session(std::move(session)), _channel(channel) {}
  ~MixerPlayer() override {
    if (_channel >= 0) {
      Mix_HaltChannel(_channel);
      _session->channelTaken[static_cast<size_t>(_channel)] = false;
    }
  }

  void SetClip(std::shared_ptr<AudioClip> clip) override {
    // Must come before the swap: Stop recognises its sound by comparing the channel's chunk with
    // the current clip, so afterwards the old sound would no longer count as ours.
    Stop();
    _clip = std::move(clip);
  }
  const std::shared_ptr<AudioClip>& Clip() const override { return _clip; }
  void SetVolume(float volume) override {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (_channel >= 0) Mix_Volume(_channel, MixVolume(_volume));
  }
  float Volume() const override { return _volume; }
  void SetLoop(bool loop) override { _loop = loop; }
  bool Loop() const override { return _loop; }
  void Play() override {
    // The cast yields null both for no clip and for a clip of another back end; either way nothing
    // plays.
    auto* clip = dynamic_cast<MixerClip*>(_clip.get());
    if (!clip) return;
    int channel = _channel >= 0 ? _channel : -1;
    // Channel -1 lets the mixer choose a free unreserved channel. The last argument counts
    // repeats: -1 loops forever, 0 plays once.
    int used = Mix_PlayChannel(channel, clip->Chunk(), _loop ? -1 : 0);
    if (used < 0) {
      base::Log::Warning("[Audio] Can not play {0}: {1}", clip->Name(), Mix_GetError());
      return;
    }
    // Set after the start because a borrowed channel is known only now, and it still has the
    // volume of whatever used it before.
    Mix_Volume(used, MixVolume(_volume));
    _active = used;
    _paused = false;
  }
  // The mixer marks a pause with the tick count, which reads 0 in the first millisecond after start,
  // so the player keeps its own flag.
  void Pause() override {
    if (Active() >= 0 && OwnsActive() && Mix_Playing(Active())) {
      Mix_Pause(Active());
      _paused = true;
    }
  }
  void Resume() override {
    if (Active() >= 0 && _paused) Mix_Resume(Active());
    _paused = false;
  }
  void Stop() override {
    // Without the ownership check, a player on a borrowed channel could cut off someone else's
    // effect.
    if (Active() >= 0 && OwnsActive()) Mix_HaltChannel(Active());
    _paused = false;
  }
  bool IsPlaying() const override {
    return Active() >= 0 && OwnsActive() && Mix_Playing(Active()) && !_paused && !Mix_Paused(Active());
  }
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) override {
    auto* mixerClip = dynamic_cast<MixerClip*>(clip.get());
    if (!mixerClip) return;
    // -1 never picks a reserved channel, so effects can not interrupt music or other players'
    // clips there.
    int used = Mix_PlayChannel(-1, mixerClip->Chunk(), 0);
    if (used < 0) return;  // every free channel is busy: drop the effect rather than cut another
    Mix_Volume(used, MixVolume(_volume * std::clamp(volumeScale, 0.0f, 1.0f)));
  }

 private:
  int Active() const { return _channel >= 0 ? _channel : _active; }
  // An unreserved channel may have been taken over by a one-shot since.
  bool OwnsActive() const {
    auto* clip = dynamic_cast<MixerClip*>(_clip.get());
    // The mixer remembers a channel's last chunk even after it ends, so a match does not mean it
    // is sounding; callers also ask Mix_Playing where that matters.
    return clip && Mix_GetChunk(Active()) == clip->Chunk();
  }

  std::shared_ptr<MixerSession> _session;
  std::shared_ptr<AudioClip> _clip;
  // A reserved channel, 0 to 7, or -1 when none was left.
  int _channel;
  // The channel the last successful Play got; -1 before that.
  int _active = -1;
  float _volume = 1.0f;
  bool _loop = false;
  bool _paused = false;
};

class MixerDevice final : public IAudioDevice {
 public:
  explicit MixerDevice(std::shared_ptr<MixerSession> session) : _session(std::move(session)) {}

  std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file) override {
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) {
      base::Log::Warning("[Audio] Can not load {0}: {1}", file.string(), Mix_GetError());
      return nullptr;
    }
    // The clip is named by file name without folder or extension: "sounds/tap.ogg" becomes "tap".
    return std::make_shared<MixerClip>(file.stem().string(), chunk, _session);
  }

  std::unique_ptr<IAudioPlayer> CreatePlayer() override {
    int channel = -1;
    for (int i = 0; i < kPlayerChannels; ++i) {
      if (!_session->channelTaken[static_cast<size_t>(i)]) {
        channel = i;
        _session->channelTaken[static_cast<size_t>(i)] = true;
        break;
      }
    }
    // Past the reserved channels a player still works, on whichever channel is free.
    return std::make_unique<MixerPlayer>(_session, channel);
  }

  bool IsSilent() const override { return false; }

 private:
  std::shared_ptr<MixerSession> _session;
};

}  // namespace

std::shared_ptr<AudioClip> SilentAudioDevice::LoadClip(const std::filesystem::path& file) {
  // Only existence is checked; the file is not decoded, so a damaged one still yields a clip.
  if (!Files::Exists(file)) {
    base::Log::Warning("[Audio] Can not load {0}: no such file", file.string());
    return nullptr;
  }
  return std::make_shared<SilentClip>(file.stem().string());
}

std::unique_ptr<IAudioPlayer> SilentAudioDevice::CreatePlayer() { return std::make_unique<SilentPlayer>(_plays); }

namespace {

#if defined(TESSEL_HAVE_ALSA)
// SDL reaches the sound card through ALSA, which writes every failed probe of a missing card to
// stderr itself. While the device opens its messages are kept instead; the first one goes into our
// own single line if the open fails.
char g_alsaFirst[256];

void KeepAlsaError(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  (void)file;
  (void)line;
  (void)function;
  (void)err;
  // Later messages are dropped once one is held.
  if (g_alsaFirst[0] != '\0' || !fmt) return;
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(g_alsaFirst, sizeof g_alsaFirst, fmt, args);
  va_end(args);
}

// Installs the handler for its own lifetime; passing null on destruction restores ALSA's default
// one.
class QuietAlsa {
 public:
  QuietAlsa() {
    g_alsaFirst[0] = '\0';
    snd_lib_error_set_handler(&KeepAlsaError);
  }
  ~QuietAlsa() { snd_lib_error_set_handler(nullptr); }
  std::string First() const { return g_alsaFirst; }
};
#else
struct QuietAlsa {
  std::string First() const { return {}; }
};
#endif

// Turns a failed open into one warning and a working silent device, so callers need no null check.
std::unique_ptr<IAudioDevice> Silent(const char* what, const std::string& error, const QuietAlsa& alsa) {
  const std::string first = alsa.First();
  base::Log::Warning("[Audio] No sound device ({0}: {1}{2}); sound is off", what, error,
                     first.empty() ? std::string() : "; " + first);
  return std::make_unique<SilentAudioDevice>();
}

}  // namespace

std::unique_ptr<IAudioDevice> CreateAudioDevice(bool headless) {
  if (headless) return std::make_unique<SilentAudioDevice>();
  // A machine without a sound card is one line in the log, not a page of driver probes.
  QuietAlsa quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Silent("audio", SDL_GetError(), quiet);
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // Copied first, since shutting the subsystem down may overwrite SDL's error text.
    const std::string error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Silent("device", error, quiet);
  }
  auto session = std::make_shared<MixerSession>();
  // The device may open with other settings than requested; MixerClip::Seconds needs the real
  // ones.
  Mix_QuerySpec(&session->frequency, &session->format, &session->outChannels);
  Mix_AllocateChannels(kChannels);
  // Keeps channels 0 to 7 out of automatic choice, leaving 24 of the 32 for one-shots and players
  // without their own.
  Mix_ReserveChannels(kPlayerChannels);
  return std::make_unique<MixerDevice>(std::move(session));
}

}  // namespace platform
