/*
 * Tests the audio system by itself, without the job that normally starts it. Calls go straight to
 * the system, and a silent device records the clips, volumes and flags that come out. The system
 * must get its audio list through Initialize before anything is played by name. Effects and music
 * have separate switches, and the tests check that each one leaves the other alone.
 */
#include "services/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Locator.h"
#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "platform/Audio.h"
#include "services/audio/AudioInfo.h"

namespace game {
namespace {

const std::filesystem::path kAssets = TESSEL_SOURCE_DIR "/assets";

class AudioSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    app.Start();
    engine::SceneManager::Register("AudioTestScene", [] { engine::Node::Create("screen"); });
    engine::SceneManager::LoadImmediate("AudioTestScene");
    // The music and the tick have different volumes, 0.4 and 0.5, so a mix-up between them would
    // show. The third entry is known by name but has no clip to play.
    auto list = std::make_shared<AudioList>(AudioList::Parse(R"({"audioInfos": [
        {"id": "music_bg", "clips": ["audio/music_bg.wav"], "volume": 0.4},
        {"id": "tick", "clips": ["audio/fill_tick_1.wav"], "volume": 0.5},
        {"id": "empty", "audioType": 1, "clips": []}]})",
                                                             kAssets, *device));
    system = AudioSystem::Create(device);
    system->Initialize(list);
  }

  const std::vector<platform::SilentAudioDevice::Played>& Plays() const { return device->Plays(); }

  engine::HeadlessApp app{540, 960};
  std::shared_ptr<platform::SilentAudioDevice> device = std::make_shared<platform::SilentAudioDevice>();
  // Not owned by the fixture: the component lives on its node and is gone once that node is
  // destroyed.
  AudioSystem* system = nullptr;
};

TEST_F(AudioSystemTest, EffectsPlayOnceAtTheirVolumeOnlyWhileSoundIsOn) {
  system->PlayEffect("tick");
  system->PlayEffect("tick");  // overlapping, not restarting
  ASSERT_EQ(Plays().size(), 2u);
  EXPECT_TRUE(Plays()[1].oneShot);
  EXPECT_EQ(Plays()[1].clip, "fill_tick_1");
  EXPECT_FLOAT_EQ(Plays()[1].volume, 0.5f);
  EXPECT_FLOAT_EQ(system->EffectVolume(), 0.5f);

  system->SetEnableSound(false);
  system->PlayEffect("tick");
  // Still the two plays from before: with sound off the request is dropped and not recorded.
  EXPECT_EQ(Plays().size(), 2u);
  // Music does not care about the sound switch.
  system->PlayMusic("music_bg");
  ASSERT_EQ(Plays().size(), 3u);
  EXPECT_TRUE(system->MusicPlayer().IsPlaying());
}

TEST_F(AudioSystemTest, UnknownOrClipLessNamesWarnAndPlayNothing) {
  for (const char* name : {"nothing", "empty"}) {
    // A fresh capture for each name keeps the counts apart. The expected 2 is one warning from
    // PlayEffect and one from PlayMusic.
    base::LogCapture log;
    system->PlayEffect(name);
    system->PlayMusic(name);
    EXPECT_EQ(log.Count(std::string("Can not found audio ") + name, base::LogLevel::Warning), 2) << name;
  }
  EXPECT_TRUE(Plays().empty());
  EXPECT_FALSE(system->MusicPlayer().IsPlaying());
}

TEST_F(AudioSystemTest, MusicLoopsAndFollowsTheMusicSwitch) {
  // Switched off before the music is requested, so the player gets its clip, loop flag and volume
  // without starting.
  system->SetEnableMusic(false);
  system->PlayMusic("music_bg");
  EXPECT_TRUE(Plays().empty());  // loaded but silent
  EXPECT_TRUE(system->MusicPlayer().Loop());
  EXPECT_FLOAT_EQ(system->MusicVolume(), 0.4f);

  system->SetEnableMusic(true);
  EXPECT_TRUE(system->MusicPlayer().IsPlaying());
  system->SetEnableMusic(true);  // already playing: not restarted
  system->SetEnableMusic(false);
  EXPECT_FALSE(system->MusicPlayer().IsPlaying());
  EXPECT_FALSE(system->EnableMusic());
  system->SetEnableMusic(true);
  EXPECT_TRUE(system->MusicPlayer().IsPlaying());
  // Two plays for the two changes from off to on. The request made while off and the repeated
  // switch-on add none.
  ASSERT_EQ(Plays().size(), 2u);
  for (const auto& play : Plays()) {
    EXPECT_EQ(play.clip, "music_bg");
    EXPECT_TRUE(play.loop);
    EXPECT_FALSE(play.oneShot);
  }
}

TEST_F(AudioSystemTest, SurvivesSceneLoadsAndLeavesTheLocatorWhenDestroyed) {
  base::Locator<IAudioSystem>::Set(system);
  engine::SceneManager::LoadImmediate("AudioTestScene");
  app.Step();
  engine::Node* node = engine::SceneManager::FindNode(AudioSystem::kObjectName);
  ASSERT_NE(node, nullptr);
  // The same pointer as before the load shows that the system was kept and not created anew.
  EXPECT_EQ(node->GetComponent<AudioSystem>(), system);
  // This fixture has no TearDown that clears the locator, so the destroyed system has to remove
  // itself, or later tests would find a dangling pointer.
  engine::DestroyImmediate(node);
  EXPECT_EQ(base::Locator<IAudioSystem>::Instance(), nullptr);
}

}  // namespace
}  // namespace game
