/*
 * Checks how the audio job builds the audio system at start and then turns game signals, setting
 * changes and ad events into sound. A silent device records each clip it is asked to play, and the
 * tests compare that record with what they emitted. Effects are checked after a frame step,
 * because requests of one kind within a frame are merged into one sound. The boot music lands in
 * the same record, so tests that look at effects alone empty it first.
 */
#include "services/audio/AudioJob.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "data/DataSystem.h"
#include "data/UserSettingData.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "platform/Audio.h"
#include "platform/desktop/LocalAdSdk.h"
#include "services/ads/Orbi.h"
#include "services/audio/AudioInfo.h"
#include "services/audio/AudioSystem.h"

namespace game {
namespace {

// The two literals are joined by the compiler, so the macro has to expand to a quoted string.
const std::filesystem::path kAssets = TESSEL_SOURCE_DIR "/assets";

class AudioJobTest : public ::testing::Test {
 protected:
  // The runner and a loaded scene are set up before any job starts, since the job puts its system
  // on a node.
  void SetUp() override {
    base::Log::SetStderr(false);
    app.Start();
    core::Runner::InitRunner();
    engine::SceneManager::Register("AudioJobScene", [] { engine::Node::Create("screen"); });
    engine::SceneManager::LoadImmediate("AudioJobScene");
  }
  void TearDown() override { base::Locator<IAudioSystem>::Reset(); }

  // Start finishes within the call, without stepping frames. The job gets a pointer to the
  // fixture's settings, so a test can edit them before starting or change them later and announce
  // it.
  void StartJob() {
    auto list = std::make_shared<AudioList>(AudioList::Load(kAssets / "config/audio_list.json", kAssets, *device));
    job = std::make_unique<AudioJob>(device, list, &settings);
    job->Start();
    ASSERT_TRUE(job->IsComplete());
  }

  // The clips played since the last call, music and effects alike.
  std::vector<std::string> TakePlays() {
    std::vector<std::string> names;
    for (const auto& play : device->Plays()) names.push_back(play.clip);
    device->ClearPlays();
    return names;
  }

  engine::HeadlessApp app{540, 960};
  std::shared_ptr<platform::SilentAudioDevice> device = std::make_shared<platform::SilentAudioDevice>();
  UserSettingData settings;
  // Declared last and so destroyed first, while the settings and the device it was given still
  // exist.
  std::unique_ptr<AudioJob> job;
};

TEST_F(AudioJobTest, BootStartsTheMusicAndRegistersTheSystem) {
  StartJob();
  AudioSystem* system = job->System();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(base::Locator<IAudioSystem>::Instance(), system);
  EXPECT_EQ(system->Node()->Name(), "AudioSystem");
  // Starting the job alone yields exactly one play; no signal or frame step is needed for the
  // music.
  ASSERT_EQ(device->Plays().size(), 1u);
  EXPECT_EQ(device->Plays()[0].clip, "music_bg");
  EXPECT_TRUE(device->Plays()[0].loop);
  EXPECT_FLOAT_EQ(device->Plays()[0].volume, 0.6f);  // the list's music volume
}

TEST_F(AudioJobTest, WithoutGivenSettingsTheDataSystemsRecordIsRead) {
  const auto root = std::filesystem::path(TESSEL_BINARY_DIR) / "audio_job_test_data";
  // Removed before as well as after, so records left by an interrupted run cannot decide the
  // result.
  std::filesystem::remove_all(root);
  DataSystem data(root);
  data.Load();
  // The switches are changed in memory, not saved; the job sees them because the locator hands out
  // this same DataSystem.
  data.Get<UserSettingData>().enableMusic = false;
  data.Get<UserSettingData>().enableSound = false;
  base::Locator<DataSystem>::Set(&data);
  auto list = std::make_shared<AudioList>(AudioList::Load(kAssets / "config/audio_list.json", kAssets, *device));
  job = std::make_unique<AudioJob>(device, list);
  job->Start();
  // The DataSystem is a local of this test, so the locator must let go of it before the test
  // returns. The checks below read what the audio system has already taken over.
  base::Locator<DataSystem>::Reset();
  EXPECT_FALSE(job->System()->EnableMusic());
  EXPECT_FALSE(job->System()->EnableSound());
  EXPECT_TRUE(device->Plays().empty());
  std::filesystem::remove_all(root);
}

TEST_F(AudioJobTest, SoundAndMusicSwitchesAreIndependent) {
  struct Case {
    bool sound, music;
    std::vector<std::string> plays;
  };
  const Case cases[] = {
      {true, true, {"music_bg", "wrong_buzz"}},
      {false, true, {"music_bg"}},
      {true, false, {"wrong_buzz"}},
      {false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "sound " << c.sound << " music " << c.music);
    // Set before StartJob, because this test announces no change: the job has to pick the switches
    // up as it starts.
    settings.enableSound = c.sound;
    settings.enableMusic = c.music;
    StartJob();
    SignalHub::Emit(FillIncorrectSignal{});
    app.Step();
    // Order matters in the comparison: the music comes from the start, the buzz from the later
    // frame.
    EXPECT_EQ(TakePlays(), c.plays);
    EXPECT_EQ(job->System()->EnableSound(), c.sound);
    EXPECT_EQ(job->System()->MusicPlayer().IsPlaying(), c.music);
    // The node and the job both go before the next case, so nothing left over can answer its
    // signal and add plays. StartJob alone would build the new job before releasing the old one.
    engine::DestroyImmediate(job->System()->Node());
    job.reset();
  }
}

TEST_F(AudioJobTest, SoundAndMusicFollowTheirSwitchesWhenAnnounced) {
  StartJob();
  AudioSystem* system = job->System();
  settings.enableSound = false;
  settings.enableMusic = false;
  // Both audio switches are already off in the record here, yet nothing changes: the signal's name
  // decides which switch is read again.
  SignalHub::Emit(SettingChangedSignal{"enableVibration"});
  EXPECT_TRUE(system->EnableSound()) << "another switch's change is not audio's";
  EXPECT_TRUE(system->MusicPlayer().IsPlaying());
  SignalHub::Emit(SettingChangedSignal{"enableSound"});
  EXPECT_FALSE(system->EnableSound());
  EXPECT_TRUE(system->MusicPlayer().IsPlaying()) << "sound alone";
  SignalHub::Emit(SettingChangedSignal{"enableMusic"});
  EXPECT_FALSE(system->MusicPlayer().IsPlaying());
  settings.enableMusic = true;
  SignalHub::Emit(SettingChangedSignal{"enableMusic"});
  EXPECT_TRUE(system->MusicPlayer().IsPlaying());
  // Turning the music back on leaves the sound off, so the two stay separate in this direction as
  // well.
  EXPECT_FALSE(system->EnableSound());
}

TEST_F(AudioJobTest, EachKindSoundsOncePerFrame) {
  StartJob();
  TakePlays();
  // Three fills and two marks make five signals but two plays, because merging goes by kind of
  // signal and not by clip.
  for (int i = 0; i < 3; ++i) SignalHub::Emit(FillCorrectSignal{});
  SignalHub::Emit(MarkSignal{});
  SignalHub::Emit(MarkSignal{});
  app.Step();
  auto plays = TakePlays();
  ASSERT_EQ(plays.size(), 2u);  // one for the fills, one for the marks: both "fill_correct"
  // With a search position of 0, rfind returns 0 just when the name starts with the prefix, so the
  // test accepts whichever numbered tick was chosen.
  for (const auto& clip : plays) EXPECT_EQ(clip.rfind("fill_tick_", 0), 0u) << clip;

  SignalHub::Emit(FillIncorrectSignal{});
  SignalHub::Emit(FillIncorrectSignal{});
  SignalHub::Emit(WinGameSignal{10, "animals_1"});
  SignalHub::Emit(LoseGameSignal{10, "animals_2"});
  app.Step();
  // Four signals give three clips, as the two wrong fills merge, and they come out in the order in
  // which the kinds were emitted.
  EXPECT_EQ(TakePlays(), (std::vector<std::string>{"wrong_buzz", "win_jingle", "lose"}));
  // A further frame without signals must stay silent, so requests do not carry over.
  app.Step();
  EXPECT_TRUE(TakePlays().empty());
}

TEST_F(AudioJobTest, DpadModeSilencesTheFillAndMarkButtons) {
  struct Case {
    InteractionMode mode;
    std::vector<std::string> buttons;  // pressed in one frame
    // Expected number of click sounds: 0 or 1, since even two presses in one frame click once.
    int clicks;
  };
  const Case cases[] = {
      {InteractionMode::Drag, {"maingame_btn_fill"}, 1},
      {InteractionMode::Drag, {"maingame_btn_mark", "btn_settings"}, 1},
      {InteractionMode::Dpad, {"maingame_btn_fill"}, 0},
      {InteractionMode::Dpad, {"maingame_btn_mark"}, 0},
      {InteractionMode::Dpad, {"maingame_btn_dpad_top"}, 1},
      {InteractionMode::Dpad, {"btn_settings", "btn_settings"}, 1},
      // One silenced press silences the frame's click.
      {InteractionMode::Dpad, {"btn_settings", "maingame_btn_fill"}, 0},
  };
  // One job serves all the cases; the mode signal at the top of each pass switches it over.
  StartJob();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << InteractionModeName(c.mode) << " " << c.buttons.size() << " " << c.buttons[0]);
    SignalHub::Emit(InteractionModeChangedSignal{c.mode});
    EXPECT_EQ(job->IsUsingDpad(), c.mode == InteractionMode::Dpad);
    // Drops the boot music on the first pass, so the comparison sees just this case's presses.
    TakePlays();
    for (const auto& name : c.buttons) SignalHub::Emit(ButtonPressedSignal{name});
    app.Step();
    // Builds a list of that many "button_click" entries; a count of 0 gives an empty list and so
    // demands silence.
    EXPECT_EQ(TakePlays(), std::vector<std::string>(static_cast<std::size_t>(c.clicks), "button_click"));
  }
  // The fill the d-pad button makes still sounds.
  SignalHub::Emit(InteractionModeChangedSignal{InteractionMode::Dpad});
  SignalHub::Emit(ButtonPressedSignal{"maingame_btn_fill"});
  SignalHub::Emit(FillCorrectSignal{});
  app.Step();
  auto plays = TakePlays();
  // A single play means that the press itself stayed silent and the tick came from the fill
  // signal.
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].rfind("fill_tick_", 0), 0u);
}

// A whole video through the ad layer's local SDK: silent while it plays, then full volume (not the
// list's 0.6) once it is closed.
TEST_F(AudioJobTest, MusicIsSilentDuringARewardedVideoAndComesBackAtFullVolume) {
  // The ad layer is reset before the job starts, so the job's listeners go onto the fresh layer.
  Orbi::ResetForTests();
  OrbiConfiguration config;
  config.androidAdConfig.rewardedId = "unit-rewarded";
  config.iOSAdConfig.rewardedId = "unit-rewarded";
  OrbiConfiguration::SetInstance(config);
  StartJob();
  AudioSystem* system = job->System();
  Orbi::AcceptGDPR();
  Orbi::Initialize();
  // The waits in this test are capped in frames, so an ad that never gets ready or never closes
  // ends in a failed assertion and not in a hang.
  for (int i = 0; i < 600 && !Orbi::IsRewardedReady(); ++i) app.Step();
  ASSERT_TRUE(Orbi::IsRewardedReady());
  EXPECT_FLOAT_EQ(system->MusicVolume(), 0.6f);

  bool closed = false;
  Orbi::OnRewardedClosed.Add(base::Action(&closed, [&closed] { closed = true; }));
  Orbi::ShowRewarded([](const std::string&, float) {}, [] {});
  for (int i = 0; i < 60 && system->MusicVolume() > 0.0f; ++i) app.Step();
  EXPECT_FLOAT_EQ(system->MusicVolume(), 0.0f);
  EXPECT_TRUE(system->MusicPlayer().IsPlaying());  // silenced, not stopped
  for (int i = 0; i < 600 && !closed; ++i) app.Step();
  ASSERT_TRUE(closed);
  EXPECT_FLOAT_EQ(system->MusicVolume(), 1.0f);

  job.reset();  // a gone job leaves no listener on the ad layer
  // Raises the event by hand once the job is destroyed; a listener left behind would be called on
  // a dead object.
  Orbi::OnRewardedShown.InvokeForward("test");
  Orbi::ResetForTests();
  OrbiConfiguration::ResetInstance();
}

TEST_F(AudioJobTest, AGoneSystemIsIgnored) {
  StartJob();
  // Destroys the system behind the job's back: the job must then report null, and the locator must
  // be empty as well.
  engine::DestroyImmediate(job->System()->Node());
  EXPECT_EQ(job->System(), nullptr);
  EXPECT_EQ(base::Locator<IAudioSystem>::Instance(), nullptr);
  TakePlays();
  SignalHub::Emit(WinGameSignal{5, "a"});
  app.Step();
  // Tries both ways in, a signal followed by a frame and a direct call; neither may touch the
  // destroyed system.
  job->ResumeBGMusic();
  EXPECT_TRUE(TakePlays().empty());
}

}  // namespace
}  // namespace game
