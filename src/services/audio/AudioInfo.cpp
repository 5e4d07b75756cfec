#include "services/audio/AudioInfo.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/Log.h"
#include "platform/Audio.h"

namespace game {
namespace {

bool ReadAudioType(const nlohmann::json& value, AudioType& out) {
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
  std::uniform_int_distribution<std::size_t> pick(0, clips.size() - 1);
  return clips[pick(random)];
}

const AudioInfo* AudioList::GetAudioInfo(const std::string& id) const {
  auto it = std::find_if(audioInfos.begin(), audioInfos.end(), [&](const AudioInfo& i) { return i.id == id; });
  return it == audioInfos.end() ? nullptr : &*it;
}

AudioList AudioList::Load(const std::filesystem::path& file, const std::filesystem::path& assetsDir,
                          platform::IAudioDevice& device) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    base::Log::Warning("[Audio] Can not read the audio list {0}", file.string());
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), assetsDir, device, file.string());
}

AudioList AudioList::Parse(const std::string& text, const std::filesystem::path& assetsDir,
                           platform::IAudioDevice& device, const std::string& source) {
  AudioList list;
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  auto infos = root.is_object() ? root.find("audioInfos") : root.end();
  if (!root.is_object() || infos == root.end() || !infos->is_array()) {
    base::Log::Warning("[Audio] {0} has no audioInfos list; no sounds", source);
    return list;
  }
  for (const auto& entry : *infos) {
    auto id = entry.is_object() ? entry.find("id") : entry.end();
    if (!entry.is_object() || id == entry.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
      base::Log::Warning("[Audio] {0}: an entry without an id is left out", source);
      continue;
    }
    AudioInfo info;
    info.id = id->get<std::string>();
    if (auto type = entry.find("audioType"); type != entry.end() && !ReadAudioType(*type, info.audioType)) {
      base::Log::Warning("[Audio] {0}: {1} has an unknown audioType; Single is used", source, info.id);
    }
    if (auto volume = entry.find("volume"); volume != entry.end()) {
      if (volume->is_number()) {
        info.volume = std::clamp(volume->get<float>(), 0.0f, 1.0f);
      } else {
        base::Log::Warning("[Audio] {0}: {1} has a volume that is not a number; 1 is used", source, info.id);
      }
    }
    if (auto clips = entry.find("clips"); clips != entry.end() && clips->is_array()) {
      for (const auto& clip : *clips) {
        if (!clip.is_string()) {
          base::Log::Warning("[Audio] {0}: {1} has a clip that is not a path", source, info.id);
          continue;
        }
        // The device logs a clip it can not load.
        if (auto loaded = device.LoadClip(assetsDir / clip.get<std::string>())) info.clips.push_back(std::move(loaded));
      }
    }
    list.audioInfos.push_back(std::move(info));
  }
  return list;
}

}  // namespace game
