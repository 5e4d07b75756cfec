#include "platform/Audio.h"

#include <gtest/gtest.h>

#include "BuildInfo.h"
#include "core/Log.h"

using namespace platform;

namespace {

TEST(SilentAudioTest, PlayersKeepStateAndRecordPlays) {
  SilentAudioDevice device;
  core::Log::SetStderr(false);
  EXPECT_EQ(device.LoadClip("/no/such/clip.ogg"), nullptr);
  // Any existing file serves as a clip: nothing is decoded.
  auto clip = device.LoadClip(TESSEL_SOURCE_DIR "/CMakeLists.txt");
  ASSERT_NE(clip, nullptr);
  auto music = device.CreatePlayer();
  EXPECT_FALSE(music->IsPlaying());
  music->Play();  // no clip yet: nothing
  EXPECT_FALSE(music->IsPlaying());

  music->SetClip(clip);
  music->SetLoop(true);
  music->SetVolume(0.5f);
  music->Play();
  EXPECT_TRUE(music->IsPlaying());
  music->Pause();
  EXPECT_FALSE(music->IsPlaying());
  music->Resume();
  EXPECT_TRUE(music->IsPlaying());
  music->PlayOneShot(clip, 0.5f);
  EXPECT_TRUE(music->IsPlaying());
  music->Stop();
  EXPECT_FALSE(music->IsPlaying());
  music->SetVolume(3.0f);
  EXPECT_FLOAT_EQ(music->Volume(), 1.0f);

  ASSERT_EQ(device.Plays().size(), 3u);
  EXPECT_EQ(device.Plays()[0].clip, "CMakeLists");
  EXPECT_TRUE(device.Plays()[0].loop);
  EXPECT_FLOAT_EQ(device.Plays()[0].volume, 0.5f);
  EXPECT_TRUE(device.Plays()[2].oneShot);
  EXPECT_FLOAT_EQ(device.Plays()[2].volume, 0.25f);
}

TEST(AudioDeviceTest, HeadlessIsSilentAndDesktopNeverFails) {
  EXPECT_TRUE(CreateAudioDevice(true)->IsSilent());
  // Under the dummy driver the mixer opens; without any driver we get the silent device. Either way a
  // device comes back and a bad file is a warning, not a failure.
  auto device = CreateAudioDevice(false);
  ASSERT_NE(device, nullptr);
  core::LogCapture capture;
  EXPECT_EQ(device->LoadClip("/no/such/clip.wav"), nullptr);
  EXPECT_EQ(capture.Count("[Audio] Can not load", core::LogLevel::Warning), 1);
  auto player = device->CreatePlayer();
  player->Play();
  EXPECT_FALSE(player->IsPlaying());
}

}  // namespace
