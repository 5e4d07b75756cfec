#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BuildInfo.h"
#include "base/Log.h"

using namespace platform;

namespace {

TEST(SilentAudioTest, PlayersKeepStateAndRecordPlays) {
  SilentAudioDevice device;
  base::Log::SetStderr(false);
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
  // Volume is capped at 1, so 3.0 reads back as 1.0.
  music->SetVolume(3.0f);
  EXPECT_FLOAT_EQ(music->Volume(), 1.0f);

  // The first entry already carries the clip, so the earlier Play without a clip left no record.
  ASSERT_EQ(device.Plays().size(), 3u);
  EXPECT_EQ(device.Plays()[0].clip, "CMakeLists");
  EXPECT_TRUE(device.Plays()[0].loop);
  EXPECT_FLOAT_EQ(device.Plays()[0].volume, 0.5f);
  EXPECT_TRUE(device.Plays()[2].oneShot);
  // A one-shot is recorded at its own volume times the player's: 0.5 * 0.5 = 0.25. The later
  // SetVolume does not touch the record.
  EXPECT_FLOAT_EQ(device.Plays()[2].volume, 0.25f);
}

TEST(AudioDeviceTest, HeadlessIsSilentAndDesktopNeverFails) {
  EXPECT_TRUE(CreateAudioDevice(true)->IsSilent());
  // Under the dummy driver the mixer opens; without any driver we get the silent device. Either way a
  // device comes back and a bad file is a warning, not a failure.
  auto device = CreateAudioDevice(false);
  ASSERT_NE(device, nullptr);
  // Must exist before the load, or the warning would not be counted.
  base::LogCapture capture;
  EXPECT_EQ(device->LoadClip("/no/such/clip.wav"), nullptr);
  EXPECT_EQ(capture.Count("[Audio] Can not load", base::LogLevel::Warning), 1);
  auto player = device->CreatePlayer();
  player->Play();
  EXPECT_FALSE(player->IsPlaying());
}

// A machine without a sound card: SDL's ALSA driver finds no card. What reaches stderr is nothing of
// ALSA's own, and the log has one line. Where a card exists the device opens and there is no outage.
TEST(AudioDeviceTest, AMissingSoundCardIsOneLine) {
  const char* was = std::getenv("SDL_AUDIODRIVER");
  const std::string before = was ? was : "";
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  base::Log::SetStderr(false);
  base::LogCapture capture;
  const auto err = std::filesystem::temp_directory_path() / ("tessel-audio-err-" + std::to_string(::getpid()));
  std::fflush(stderr);
  const int saved = ::dup(2);
  FILE* file = std::fopen(err.c_str(), "w");
  ASSERT_NE(file, nullptr);
  ::dup2(::fileno(file), 2);
  auto device = CreateAudioDevice(false);
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(file);
  if (was) {
    ::setenv("SDL_AUDIODRIVER", before.c_str(), 1);
  } else {
    ::unsetenv("SDL_AUDIODRIVER");
  }
  std::ifstream in(err);
  const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(err);
  ASSERT_NE(device, nullptr);
  if (!device->IsSilent()) GTEST_SKIP() << "this machine has a sound card";
  EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
  EXPECT_EQ(capture.Count("[Audio]"), 1);
  EXPECT_EQ(capture.Count("[Audio] No sound device", base::LogLevel::Warning), 1);
}

// Half a second of silence, 16-bit mono at 22050 Hz.
std::filesystem::path WriteWav() {
  auto path = std::filesystem::temp_directory_path() / ("tessel-audio-" + std::to_string(::getpid()) + ".wav");
  // 22050 / 2 = 11025 samples of two bytes each, so the data chunk holds 22050 bytes.
  const std::uint32_t rate = 22050, samples = rate / 2, dataBytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes: 36 bytes of remaining header plus 22050 of data
  // give 22086.
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  // Bytes per second: 22050 frames of one two-byte sample make 44100.
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  std::string silence(dataBytes, '\0');
  out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
  return path;
}

TEST(AudioDeviceTest, MixerPlaysAndPausesAClip) {
  auto device = CreateAudioDevice(false);
  if (device->IsSilent()) GTEST_SKIP() << "no audio driver here";
  auto file = WriteWav();
  auto clip = device->LoadClip(file);
  // Removed before the assertion, so a failed load leaves no file behind; the playback below
  // therefore has to work without it.
  std::filesystem::remove(file);
  ASSERT_NE(clip, nullptr);
  EXPECT_NEAR(clip->Seconds(), 0.5, 0.01);
  auto music = device->CreatePlayer();
  auto effects = device->CreatePlayer();
  music->SetClip(clip);
  music->SetLoop(true);
  music->Play();
  EXPECT_TRUE(music->IsPlaying());
  effects->PlayOneShot(clip, 0.5f);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FALSE(effects->IsPlaying());  // a one-shot is not the player's clip
  music->Pause();
  EXPECT_FALSE(music->IsPlaying());
  music->Resume();
  EXPECT_TRUE(music->IsPlaying());
  music->Stop();
  EXPECT_FALSE(music->IsPlaying());
}

}  // namespace
