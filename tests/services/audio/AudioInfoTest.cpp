/*
 * Turns JSON text or files into audio lists and checks what comes out: which entries survive,
 * which defaults they get, which clip an entry hands over and what is logged about bad input. The
 * small lists are written inline and name real clips in the assets folder, while the later tests
 * load the shipped list. A silent device stands behind the fixture, so parsing needs no sound
 * hardware; one test asks for a real device to decode the clips.
 */
#include "services/audio/AudioInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/Log.h"
#include "platform/Audio.h"

namespace game {
namespace {

const std::filesystem::path kAssets = TESSEL_SOURCE_DIR "/assets";

class AudioListTest : public ::testing::Test {
 protected:
  void SetUp() override { base::Log::SetStderr(false); }
  // The last argument only names the source of the text; clip paths are resolved against the
  // assets folder, so the inline lists must name files that exist there.
  AudioList Parse(const std::string& text) { return AudioList::Parse(text, kAssets, device, "test list"); }
  platform::SilentAudioDevice device;
};

TEST_F(AudioListTest, ReadsEntriesWithDefaultsAndFirstIdWins) {
  auto list = Parse(R"({"audioInfos": [
      {"id": "a", "clips": ["audio/mark.wav"]},
      {"id": "b", "audioType": 1, "clips": ["audio/fill_tick_1.wav", "audio/fill_tick_2.wav"], "volume": 0.25},
      {"id": "c", "audioType": "Random", "clips": [], "volume": 7},
      {"id": "a", "clips": ["audio/lose.wav"]}]})");
  // The repeated "a" is kept as a fourth entry; it is the lookup by id that stops at the first
  // one.
  ASSERT_EQ(list.audioInfos.size(), 4u);
  const AudioInfo* a = list.GetAudioInfo("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->audioType, AudioType::Single);
  EXPECT_FLOAT_EQ(a->volume, 1.0f);
  ASSERT_EQ(a->clips.size(), 1u);
  EXPECT_EQ(a->clips[0]->Name(), "mark");  // the first "a", not the later one
  // The type can be given as a number or a name: "b" says 1 and "c" says "Random", and both give
  // the same value.
  EXPECT_EQ(list.GetAudioInfo("b")->audioType, AudioType::Random);
  EXPECT_FLOAT_EQ(list.GetAudioInfo("b")->volume, 0.25f);
  EXPECT_EQ(list.GetAudioInfo("c")->audioType, AudioType::Random);
  EXPECT_FLOAT_EQ(list.GetAudioInfo("c")->volume, 1.0f);  // clamped
  EXPECT_EQ(list.GetAudioInfo("missing"), nullptr);
}

TEST_F(AudioListTest, BadInputIsLoggedAndLeftOut) {
  struct Case {
    const char* text;
    std::size_t entries;
    std::size_t clipsOfFirst;
    const char* warning;
    // Rows expect one warning unless they say otherwise. The row with 3 does so because the bare
    // number, the entry with no id and the entry with an empty id are each dropped and logged,
    // leaving only "ok".
    int warnings = 1;
  };
  const Case cases[] = {
      {"not json", 0, 0, "has no audioInfos"},
      {R"([1, 2])", 0, 0, "has no audioInfos"},
      {R"({"audioInfos": {"id": "a"}})", 0, 0, "has no audioInfos"},
      {R"({"audioInfos": [3, {"clips": []}, {"id": ""}, {"id": "ok"}]})", 1, 0, "without an id", 3},
      {R"({"audioInfos": [{"id": "a", "clips": ["audio/nope.wav", 4, "audio/mark.wav"]}]})", 1, 1, "Can not load"},
      {R"({"audioInfos": [{"id": "a", "clips": [5]}]})", 1, 0, "not a path"},
      {R"({"audioInfos": [{"id": "a", "audioType": 2}]})", 1, 0, "unknown audioType"},
      {R"({"audioInfos": [{"id": "a", "volume": "loud"}]})", 1, 0, "not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    base::LogCapture log;
    auto list = Parse(c.text);
    ASSERT_EQ(list.audioInfos.size(), c.entries);
    // Rows that expect no entries have no element 0 to look at.
    if (c.entries > 0) {
      EXPECT_EQ(list.audioInfos[0].clips.size(), c.clipsOfFirst);
    }
    // Only lines with the row's own text count. In the "nope.wav" row the clip given as 4 is
    // dropped too, but that is a different complaint, so the expected count stays at 1.
    EXPECT_EQ(log.Count(c.warning, base::LogLevel::Warning), c.warnings);
  }
}

TEST_F(AudioListTest, MissingFileGivesAnEmptyList) {
  base::LogCapture log;
  auto list = AudioList::Load(kAssets / "config/no_such_list.json", kAssets, device);
  EXPECT_TRUE(list.audioInfos.empty());
  EXPECT_TRUE(log.Contains("Can not read the audio list"));
}

TEST_F(AudioListTest, PickClipFollowsTheAudioType) {
  auto list = Parse(R"({"audioInfos": [
      {"id": "s", "audioType": 0, "clips": ["audio/fill_tick_1.wav", "audio/fill_tick_2.wav"]},
      {"id": "r", "audioType": 1, "clips": ["audio/fill_tick_1.wav", "audio/fill_tick_2.wav", "audio/fill_tick_3.wav"]},
      {"id": "e", "audioType": 1}]})");
  // A fixed seed makes the draws repeat from run to run, and 200 rounds are plenty for all three
  // clips of "r" to turn up.
  std::mt19937 random(1);
  std::set<std::string> single, picked;
  for (int i = 0; i < 200; ++i) {
    single.insert(list.GetAudioInfo("s")->PickClip(random)->Name());
    picked.insert(list.GetAudioInfo("r")->PickClip(random)->Name());
  }
  EXPECT_EQ(single, std::set<std::string>{"fill_tick_1"});
  EXPECT_EQ(picked, (std::set<std::string>{"fill_tick_1", "fill_tick_2", "fill_tick_3"}));
  // A random entry without clips gives null instead of drawing from an empty range, so callers
  // have to check the result.
  EXPECT_EQ(list.GetAudioInfo("e")->PickClip(random), nullptr);
}

// The shipped list: every sound the game asks for loads, and no file is missing.
TEST_F(AudioListTest, ShippedListHasEveryGameSound) {
  base::LogCapture log;
  auto list = AudioList::Load(kAssets / "config/audio_list.json", kAssets, device);
  for (const char* id : {"music_bg", "button_press", "fill_correct", "fill_incorrect", "win_game", "lose_game"}) {
    SCOPED_TRACE(id);
    const AudioInfo* info = list.GetAudioInfo(id);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->clips.empty());
    EXPECT_GT(info->volume, 0.0f);
  }
  EXPECT_EQ(log.Count("", base::LogLevel::Warning), 0);
}

// The real decoder reads what the synthesiser wrote.
TEST_F(AudioListTest, ShippedClipsDecode) {
  auto mixer = platform::CreateAudioDevice(false);
  // A machine without sound output gets a silent device, which can not vouch for decoding, so the
  // test is skipped there and does not fail.
  if (mixer->IsSilent()) GTEST_SKIP() << "no audio device to decode with";
  base::LogCapture log;
  auto list = AudioList::Load(kAssets / "config/audio_list.json", kAssets, *mixer);
  EXPECT_EQ(log.Count("", base::LogLevel::Warning), 0);
  const AudioInfo* music = list.GetAudioInfo("music_bg");
  ASSERT_NE(music, nullptr);
  ASSERT_EQ(music->clips.size(), 1u);
  // The lengths come from the decoded files, with wide bounds: the music has to be a real track
  // and the button press a short click.
  EXPECT_GT(music->clips[0]->Seconds(), 15.0);
  EXPECT_LT(list.GetAudioInfo("button_press")->clips[0]->Seconds(), 0.5);
}

}  // namespace
}  // namespace game
