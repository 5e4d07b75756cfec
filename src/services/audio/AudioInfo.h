#pragma once
// The designer's list of named sounds (assets/config/audio_list.json): each name has one or more clips,
// a rule for picking one and a volume.
//
//   auto list = AudioList::Load(assetsDir / "config/audio_list.json", assetsDir, device);
//   if (const AudioInfo* info = list.GetAudioInfo("win_game")) ...
//
// Clip paths in the file are relative to the assets folder. Entries or clips that can not be read are
// logged ("[Audio]") and left out; the game goes on with what loaded.
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace platform {
class AudioClip;
class IAudioDevice;
}  // namespace platform

namespace game {

enum class AudioType { Single = 0, Random = 1 };

struct AudioInfo {
  std::string id;
  AudioType audioType = AudioType::Single;
  std::vector<std::shared_ptr<platform::AudioClip>> clips;
  float volume = 1.0f;

  // Single: the first clip; Random: one drawn uniformly. Null when there is none.
  std::shared_ptr<platform::AudioClip> PickClip(std::mt19937& random) const;
};

class AudioList {
 public:
  std::vector<AudioInfo> audioInfos;

  // The first entry with that id, or null.
  const AudioInfo* GetAudioInfo(const std::string& id) const;

  // Never fails: an unreadable file gives an empty list (and a warning).
  static AudioList Load(const std::filesystem::path& file, const std::filesystem::path& assetsDir,
                        platform::IAudioDevice& device);
  // The same from the file's text; `source` names it in log lines.
  static AudioList Parse(const std::string& text, const std::filesystem::path& assetsDir,
                         platform::IAudioDevice& device, const std::string& source = "audio list");
};

}  // namespace game
