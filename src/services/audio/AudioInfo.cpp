/*
 * Turns a JSON audio list into entries with their clips loaded, then finds an entry by id and
 * picks which of its clips to play. Load reads the file and hands the text to Parse, which runs
 * each usable entry through one table of field readers. Bad input costs only the part it concerns:
 * a field, a clip, an entry or, without an audioInfos list, all the sounds.
 */
#include "services/audio/AudioInfo.h"

#include <algorithm>
#include "base/Log.h"
#include "data/ConfigFile.h"
#include "platform/Audio.h"

namespace game {
namespace {

// The names are matched exactly and the numbers must be whole, so "single" and 1.0 are refused;
// out is then left as it was.
bool ReadAudioType(const Json& value, AudioType& out) {
  if (value.is_number_integer()) {
    auto n = value.get<long long>();
    if (n == 0 || n == 1) {
      out = static_cast<AudioType>(n);
      return true;
    }
  } else if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    if (s == "Single" || s == "Random") {
      out = s == "Single" ? AudioType::Single : AudioType::Random;
      return true;
    }
  }
  return false;
}

}  // namespace

std::shared_ptr<platform::AudioClip> AudioInfo::PickClip(std::mt19937& random) const {
  if (clips.empty()) return nullptr;
  if (audioType == AudioType::Single) return clips.front();
  // Both bounds are included, hence size - 1: three clips give 0 to 2. The empty check above must
  // come first, or size - 1 would wrap around.
  std::uniform_int_distribution<std::size_t> pick(0, clips.size() - 1);
  return clips[pick(random)];
}

// With a repeated id the first entry wins, as Parse keeps duplicates. The pointer leads into
// audioInfos and holds only while that list is neither changed nor destroyed.
const AudioInfo* AudioList::GetAudioInfo(const std::string& id) const {
  auto it = std::find_if(audioInfos.begin(), audioInfos.end(), [&](const AudioInfo& i) { return i.id == id; });
  return it == audioInfos.end() ? nullptr : &*it;
}

AudioList AudioList::Load(const std::filesystem::path& file, const std::filesystem::path& assetsDir,
                          platform::IAudioDevice& device) {
  auto text = ConfigFile::ReadText(file);
  if (!text) {
    base::Log::Warning("[Audio] Can not read the audio list {0}", file.string());
    return {};
  }
  return Parse(*text, assetsDir, device, file.string());
}

AudioList AudioList::Parse(const std::string& text, const std::filesystem::path& assetsDir,
                           platform::IAudioDevice& device, const std::string& source) {
  AudioList list;
  const auto root = ConfigFile::ParseObject(text);
  // Without a root this iterator belongs to no object, so the test below must check root before
  // comparing it.
  auto infos = root ? root->find("audioInfos") : Json::const_iterator();
  if (!root || infos == root->end() || !infos->is_array()) {
    base::Log::Warning("[Audio] {0} has no audioInfos list; no sounds", source);
    return list;
  }
  // Each entry is a small object of its own; its problems name the list and the entry's id.
  auto idOf = [](const AudioInfo& info) { return info.id; };
  const ConfigFields<AudioInfo> fields = {
      ConfigCustom<AudioInfo>(
          "audioType", [](const Json& v, AudioInfo& info) { return ReadAudioType(v, info.audioType); },
          "[Audio] " + source + ": {1} has an unknown audioType; Single is used", idOf),
      ConfigCustom<AudioInfo>(
          "volume",
          [](const Json& v, AudioInfo& info) {
            if (!v.is_number()) return false;
            info.volume = std::clamp(v.get<float>(), 0.0f, 1.0f);
            return true;
          },
          "[Audio] " + source + ": {1} has a volume that is not a number; 1 is used", idOf),
      ConfigCustom<AudioInfo>("clips",
                              [&](const Json& clips, AudioInfo& info) {
                                // Accepted without a warning: the entry stays with no clips, and
                                // PickClip then returns null for it.
                                if (!clips.is_array()) return true;
                                for (const auto& clip : clips) {
                                  if (!clip.is_string()) {
                                    base::Log::Warning("[Audio] {0}: {1} has a clip that is not a path", source,
                                                       info.id);
                                    continue;
                                  }
                                  // The device logs a clip it can not load.
                                  if (auto loaded = device.LoadClip(assetsDir / clip.get<std::string>()))
                                    info.clips.push_back(std::move(loaded));
                                }
                                return true;
                              }),
  };
  for (const auto& entry : *infos) {
    auto id = entry.is_object() ? entry.find("id") : entry.end();
    if (!entry.is_object() || id == entry.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
      base::Log::Warning("[Audio] {0}: an entry without an id is left out", source);
      continue;
    }
    AudioInfo info;
    // Set before ApplyConfig, because the field warnings name the entry by this id.
    info.id = id->get<std::string>();
    ApplyConfig(entry, fields, info);
    list.audioInfos.push_back(std::move(info));
  }
  return list;
}

}  // namespace game
