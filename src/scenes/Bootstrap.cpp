/*
 * Brings the process up and keeps what the boot made in one static Owned, while base::Locator
 * holds plain pointers into it. Bootstrap::Start registers the local services, then the platforms,
 * builds the job tree and starts it; BootDataJob and BootPopupSystemJob put their results back
 * into Owned as the tree runs. Later steps look records and popups up through the locator when
 * they run, because earlier jobs of the same tree make them. ResetBootServices takes users down
 * before what they use, and Update turns the progress of the first four tree entries into the
 * splash text.
 */
#include "scenes/Bootstrap.h"

#include <cmath>
#include <string>

#include "base/Locator.h"
#include "base/Log.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "core/Runner.h"
#include "data/DataSystem.h"
#include "data/GameDataJob.h"
#include "data/UserSettingData.h"
#include "platform/Screen.h"
#include "engine/text/Font.h"
#include "engine/text/RichText.h"
#include "engine/Canvas.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "platform/AppInfo.h"
#include "platform/Assets.h"
#include "platform/Files.h"
#include "platform/Messaging.h"
#include "platform/Preferences.h"
#include "platform/desktop/LocalMessaging.h"
#include "popups/ConfirmPopup.h"
#include "popups/TutorialConfigs.h"
#include "popups/TutorialUI.h"
#include "style/Style.h"
#include "popups/FadeScreen.h"
#include "popups/PopupConfig.h"
#include "popups/PopupSystem.h"
#include "popups/PopupSystemJob.h"
#include "popups/RatePrompt.h"
#include "puzzle/CatalogueLoader.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/ParseLevelDataJob.h"
#include "puzzle/UserGameData.h"
#include "scenes/GamePopups.h"
#include "scenes/LaunchOptions.h"
#include "scenes/DamagedRecordNotice.h"
#include "scenes/SaveFailureNotice.h"
#include "services/AdJob.h"
#include "services/AnalyticsJob.h"
#include "services/DeploymentSettings.h"
#include "services/FCMJob.h"
#include "services/FirebaseInitializer.h"
#include "services/GDPRJob.h"
#include "services/RateJob.h"
#include "services/RemoteConfigJobs.h"
#include "services/TelemetryPlatform.h"
#include "services/audio/AudioJob.h"
#include "services/audio/Vibration.h"
#include "services/audio/VibrationJob.h"
#include "services/cloud/CloudPlatform.h"
#include "services/cloud/GetUserIdJob.h"
#include "services/cloud/SyncUserDataJob.h"

namespace game {
namespace {

// Everything the boot made; the locator only points at these.
struct Owned {
  // Set by RegisterBootServices and cleared by ResetBootServices; while it is true, a second
  // registration returns at once and UseLaunchLevels drops what it is given.
  bool registered = false;
  std::unique_ptr<VisualConfigs> visualConfigs;
  std::unique_ptr<VisualHelper> visualHelper;
  std::unique_ptr<GameLevelConfigs> levels;
  std::unique_ptr<GameLevelConfigs> launchLevels;  // until registered
  bool levelTablesRead = false;
  std::unique_ptr<TutorialConfigs> tutorials;
  // Stays null when another store was registered before the boot, so the reset leaves that store
  // alone.
  std::unique_ptr<platform::IPreferences> preferences;
  std::unique_ptr<CloudPlatform> cloud;
  std::unique_ptr<platform::LocalMessaging> messaging;
  std::unique_ptr<TelemetryPlatform> telemetry;
  engine::RoutineHandle identityRefresh;
  std::unique_ptr<DataSystem> data;
  engine::Ref<FadeScreen> fade;
  engine::Ref<PopupSystem> popups;
  // The boot's tree: its service jobs keep their listeners while the process runs.
  std::unique_ptr<core::SequenceJobs> tree;

  // At exit the signal channels may already be gone; the tree's listeners go with the process.
  // It stays reachable from a static, so a leak check does not count it.
  ~Owned() { gTreeAtExit = tree.release(); }
  static inline core::SequenceJobs* gTreeAtExit = nullptr;
};

Owned& Services() {
  static Owned owned;
  return owned;
}

template <class T, class Held>
void Forget(std::unique_ptr<Held>& owned) {
  // The locator is cleared only if it still points at our object, so a service registered over
  // ours stays. It is cleared before the object is freed, which keeps a dangling pointer out of
  // it.
  if (owned && base::Locator<T>::Instance() == owned.get()) base::Locator<T>::Reset();
  owned.reset();
}

template <class T>
void ForgetRef(engine::Ref<T>& ref, T* registered) {
  if (registered && base::Locator<T>::Instance() == registered) base::Locator<T>::Reset();
  ref = {};
}

// The records job hands its system to the process when it completes.
class BootDataJob : public GameDataJob {
 protected:
  void Execute() override {
    GameDataJob::Execute();
    // The base work has to run first: TakeSystem then moves the system out into Owned, where it
    // outlives the job.
    KeepBootRecords(TakeSystem());
  }
};

class BootPopupSystemJob : public PopupSystemJob {
 public:
  using PopupSystemJob::PopupSystemJob;
  std::string Name() const override { return "PopupSystemJob"; }

 protected:
  void Execute() override {
    PopupSystemJob::Execute();
    KeepBootPopups(System());
  }
};

// Handed to FRCForceUpdateJob as its callback. Without a popup system the offer is dropped with a
// warning, and onConfirm is not called.
void ShowUpdateOffer(UpdateOffer offer) {
  auto* popups = base::Locator<PopupSystem>::Instance();
  if (!popups) {
    base::Log::Warning("[Firebase] No popup system; the update offer is not shown");
    return;
  }
  ConfirmPopup::Data data;
  data.message = offer.message;
  data.yesString = offer.confirmText;
  data.noString = offer.cancelText;
  data.onYes = std::move(offer.onConfirm);
  popups->Show<ConfirmPopup>().data = data;
}

// Identity tokens expire; reports keep carrying a current one.
engine::Routine RefreshTelemetryIdentity(TelemetryPlatform* telemetry) {
  for (;;) {
    // The wait comes first, so the first refresh is a minute after the start. The loop has no end
    // of its own and runs until its coroutine is stopped.
    co_await engine::WaitRealSeconds{60};
    telemetry->RefreshIdentity();
  }
}

void ShowRatePrompt(bool useNewFormat) {
  auto* popups = base::Locator<PopupSystem>::Instance();
  if (!popups) {
    base::Log::Warning("[Rate] No popup system; the prompt is not shown");
    return;
  }
  if (useNewFormat) {
    popups->Show<AskRateGamePopup>();
  } else {
    popups->Show<RateGamePopup>();
  }
}

// The clue numbers of every board size, drawn once here so the first frame of a level does no font
// work. Sizes are the configured clue sizes at this screen's scale, and one step either side for
// the strips' own rounding.
void WarmClueDigits(const VisualConfigs& configs) {
  const float scale = engine::Canvas::ScaleFactorFor(platform::Screen::Width(), platform::Screen::Height());
  std::vector<int> sizes;
  for (const auto& font : configs.hintFontConfigs) {
    // Font size 30 at scale 1.5 gives 45, and the sizes 44, 45 and 46 are warmed. The check below
    // drops sizes of 0 or less, so 1 pixel adds just 1 and 2.
    const int px = static_cast<int>(std::lround(static_cast<float>(font.fontSize) * scale));
    for (int d = -1; d <= 1; ++d)
      if (px + d > 0) sizes.push_back(px + d);
  }
  engine::text::FontLibrary::Default().WarmUp(U"0123456789", true, sizes);
}

// The letters of the tutorials at their sizes (names, titles, page texts, button labels), so the
// frame that opens the first tutorial lays out text without rasterising it. Text that shrinks to
// fit a long page still rasterises its smaller size then.
void WarmTutorialGlyphs(const TutorialConfigs& tutorials) {
  const float scale = engine::Canvas::ScaleFactorFor(platform::Screen::Width(), platform::Screen::Height());
  auto px = [scale](float size) { return static_cast<int>(std::lround(size * scale)); };
  // Text is gathered by weight, since each WarmUp call covers one weight: titles and button labels
  // bold, names and page texts regular.
  std::string regular, bold = std::string(TutorialUI::kNextLabel) + TutorialUI::kDoneLabel + TutorialUI::kCloseLabel;
  for (const auto& config : tutorials.configs) {
    if (!config) continue;
    regular += config->name;
    for (const auto& page : config->pages) {
      bold += page.title;
      regular += page.text;
    }
  }
  // Repeated letters are found in the atlas at once.
  auto& fonts = engine::text::FontLibrary::Default();
  // Both sizes are warmed for the whole regular text, so names are also drawn at text size and
  // page texts at name size.
  fonts.WarmUp(engine::text::DecodeUtf8(regular), false, {px(TutorialUI::kTextSize), px(TutorialUI::kNameSize)});
  fonts.WarmUp(engine::text::DecodeUtf8(bold), true, {px(TutorialUI::kTitleSize), px(style::kButtonTextSize)});
}

}  // namespace

void RegisterBootServices() {
  Owned& s = Services();
  if (s.registered) return;
  s.registered = true;
  const auto assets = platform::AssetsRoot();
  s.visualConfigs = std::make_unique<VisualConfigs>(VisualConfigs::Load(assets / "config/visual_configs.json"));
  base::Locator<VisualConfigs>::Set(s.visualConfigs.get());
  // The helper is built on the configs object, so that object must stay in place and be freed
  // after the helper.
  s.visualHelper = std::make_unique<VisualHelper>(*s.visualConfigs);
  base::Locator<VisualHelper>::Set(s.visualHelper.get());
  WarmClueDigits(*s.visualConfigs);
  // A catalogue handed over by UseLaunchLevels wins and the files are not read. A failed load
  // still registers an empty catalogue, so the locator and BootLevels give a pointer rather than
  // null.
  if (s.launchLevels) {
    s.levels = std::move(s.launchLevels);
    s.levelTablesRead = true;
  } else if (auto levels = CatalogueLoader::Load(assets)) {
    s.levels = std::make_unique<GameLevelConfigs>(std::move(*levels));
  } else {
    base::Log::Error("[Boot] no level catalogue in {0}: the game has no levels", assets.string());
    s.levels = std::make_unique<GameLevelConfigs>();
  }
  base::Locator<GameLevelConfigs>::Set(s.levels.get());
  s.tutorials = std::make_unique<TutorialConfigs>(TutorialConfigs::Load(assets / TutorialConfigs::kAssetPath));
  base::Locator<TutorialConfigs>::Set(s.tutorials.get());
  WarmTutorialGlyphs(*s.tutorials);
  s.fade = FadeScreen::Create();
  base::Locator<FadeScreen>::Set(s.fade.Get());
  SaveFailureNotice::Install();

  // A store registered already (a test's) is the one every service uses.
  if (!base::Locator<platform::IPreferences>::Instance()) {
    s.preferences = platform::FilePreferences::InDataRoot();
    base::Locator<platform::IPreferences>::Set(s.preferences.get());
  }
  // Deployment settings are optional: with none registered, the local vibrator is not set up here.
  if (const auto* settings = base::Locator<DeploymentSettings>::Instance()) Vibration::UseLocalVibrator(*settings);
}

void RegisterServicePlatforms() {
  Owned& s = Services();
  if (s.cloud) return;
  // Sees to it that a preferences store is in the locator, which the next line dereferences
  // without a check.
  RegisterBootServices();
  platform::IPreferences& prefs = *base::Locator<platform::IPreferences>::Instance();
  // The install id the reports use, so the server can join this install's anonymous reports to the player.
  s.cloud = std::make_unique<CloudPlatform>(
      prefs, base::Locator<DeploymentSettings>::Instance(),
      platform::LoadOrCreateInstallId(platform::Files::DataRoot() / "telemetry" / "install_id"));
  // Work that messaging passes to this callback goes through Runner to the main thread.
  s.messaging = std::make_unique<platform::LocalMessaging>(
      prefs, [](std::function<void()> work) { core::Runner::CallOnMainThread(base::Action(std::move(work))); });
  base::Locator<platform::IMessaging>::Set(s.messaging.get());
  // Uses the web object of cloud, so cloud is made before telemetry and freed after it.
  s.telemetry = std::make_unique<TelemetryPlatform>(s.cloud->Web(), base::Locator<DeploymentSettings>::Instance(),
                                                    platform::Files::DataRoot());
  s.identityRefresh = core::Runner::StartCoroutine(RefreshTelemetryIdentity(s.telemetry.get()));
}

GameLevelConfigs* BootLevels() { return Services().levels.get(); }

void UseLaunchLevels(std::unique_ptr<GameLevelConfigs> levels) {
  Owned& s = Services();
  // After registration the argument is simply freed on return; replacing the catalogue then would
  // leave the locator pointing at a freed one.
  if (!s.registered) s.launchLevels = std::move(levels);
}

bool BootLevelTablesRead() { return Services().levelTablesRead; }

void KeepBootRecords(std::unique_ptr<DataSystem> data) { Services().data = std::move(data); }
void KeepBootPopups(PopupSystem* popups) { Services().popups = popups; }

void ResetBootServices() {
  Owned& s = Services();
  // The tree first: its jobs unbind from records and services that go next.
  s.tree.reset();
  // Stopped before telemetry goes, because the refresh loop holds a raw pointer to it.
  if (s.identityRefresh) core::Runner::StopCoroutine(s.identityRefresh);
  s.identityRefresh = {};
  s.telemetry.reset();
  FirebaseInitializer::ResetForTests();
  DamagedRecordNotice::ResetForTests();
  // Messaging and cloud were both built on the preferences store, so they go before it; likewise
  // the helper goes before its configs.
  Forget<platform::IMessaging>(s.messaging);
  s.cloud.reset();
  Forget<platform::IPreferences>(s.preferences);
  Forget<VisualHelper>(s.visualHelper);
  Forget<VisualConfigs>(s.visualConfigs);
  Forget<GameLevelConfigs>(s.levels);
  s.launchLevels.reset();
  s.levelTablesRead = false;
  Forget<TutorialConfigs>(s.tutorials);
  Forget<DataSystem>(s.data);
  ForgetRef(s.fade, s.fade.Get());
  ForgetRef(s.popups, s.popups.Get());
  s.registered = false;
  Bootstrap::HasRun = false;
}

// --- LoadStartUpSceneJob

const char* LoadStartUpSceneJob::ChooseScene(DataSystem& data) {
  if (!data.Get<UserGameData>().HasSavedGame()) return kMainMenu;
  auto& settings = data.Get<UserSettingData>();
  // Saved only when the flag is off, so a player who has it on causes no write here.
  if (!settings.playTutorial) {
    settings.playTutorial = true;
    settings.Save();
  }
  return kMainGame;
}

void LoadStartUpSceneJob::Execute() {
  // open captures nothing and looks the records up when it is called, so the fade can call it
  // after this job has completed.
  auto open = [] {
    auto* data = base::Locator<DataSystem>::Instance();
    if (!data) {
      base::Log::Error("[Boot] No records; the main menu opens");
      engine::SceneManager::Load(kMainMenu);
      return;
    }
    const char* scene = ChooseScene(*data);
    base::Log::Info("[Boot] First screen: {0}", scene);
    engine::SceneManager::Load(scene);
  };
  if (auto* fade = base::Locator<FadeScreen>::Instance()) {
    fade->FadeIn(open, kFadeSeconds);
  } else {
    open();
  }
}

// --- Bootstrap

std::unique_ptr<core::SequenceJobs> Bootstrap::BuildTree(engine::ui::Button* acceptBtn,
                                                         engine::CanvasGroup* consentPanel,
                                                         engine::CanvasGroup* loadingGroup) {
  const LaunchOptions& options = LaunchOptions::Current();
  auto root = std::make_unique<core::SequenceJobs>();
  root->SetCustomName("Boot");
  // CriticalProgress counts on the order here: entries 0 to 3 are consent, records, loaders and
  // first screen, the wait is 4 and the services are 5. Adding or removing a job among the first
  // four means changing kCritical too.
  root->Add(std::make_unique<GDPRJob>(acceptBtn, consentPanel, loadingGroup), std::make_unique<BootDataJob>());

  auto& loaders = root->Emplace<core::ParallelJobs>();
  loaders.Add(std::make_unique<BootPopupSystemJob>(PopupConfig::Load(platform::AssetsRoot() / "config/popups.json"),
                                                   GamePopups()));
  LevelDataOptions levelOptions;
  levelOptions.authoring = options.authoring;
  if (GameLevelConfigs* levels = BootLevels()) {
    // The job works on the registered catalogue through this reference, so Owned has to keep that
    // object while the tree runs.
    if (!BootLevelTablesRead()) loaders.Add(std::make_unique<ParseLevelDataJob>(*levels, levelOptions));
  } else {
    base::Log::Error("[Boot] No catalogue registered; the level tables are not read");
  }
  loaders.Add(std::make_unique<RateJob>());

  root->Add(std::make_unique<LoadStartUpSceneJob>());
  root->Emplace<core::CoroutineJob>(
      []() -> engine::Routine { co_await engine::WaitRealSeconds{kServicesDelaySeconds}; });

  auto& services = root->Emplace<core::ParallelJobs>();
  // Records and popups are looked up when this job runs; with either absent, the notice is skipped
  // and the job just ends.
  services.Emplace<core::CoroutineJob>([]() -> engine::Routine {
    auto* data = base::Locator<DataSystem>::Instance();
    auto* popups = base::Locator<PopupSystem>::Instance();
    if (data && popups) DamagedRecordNotice::ShowIfNeeded(*data, *popups);
    co_return;
  });
  services.Add(std::make_unique<AdJob>(&ShowRatePrompt, options.authoring));
  services.Add(AudioJob::FromAssets(options.headless || platform::AppInfo::IsHeadless()));
  services.Add(std::make_unique<VibrationJob>());
  // A sequence inside the parallel group: sign-in has to end before SyncUserDataJob starts, while
  // the other services wait for neither.
  auto& cloud = services.Emplace<core::SequenceJobs>();
  cloud.Add(GetUserIdJob());
  cloud.Add(std::make_unique<SyncUserDataJob>());
  // These run in order, so FRCForceUpdateJob and FRCParseDataJob start only after FRCJob has
  // ended.
  auto& remoteConfig = services.Emplace<core::SequenceJobs>();
  remoteConfig.SetCustomName("RemoteConfig");
  remoteConfig.Add(std::make_unique<FRCJob>(), std::make_unique<FRCForceUpdateJob>(&ShowUpdateOffer),
                   std::make_unique<FRCParseDataJob>());
  services.Add(std::make_unique<AnalyticsJob>());
  services.Add(
      std::make_unique<FCMJob>([](std::function<void()> ready) { FirebaseInitializer::Init(std::move(ready)); }));
  return root;
}

void Bootstrap::Start() {
  HasRun = true;
  engine::Time::SetTargetFrameRate(kTargetFrameRate);
  RegisterBootServices();
  RegisterServicePlatforms();
  Owned& s = Services();
  s.tree = BuildTree(acceptBtn, consentPanel, loadingGroup);
  // Attached before Start, so a tree that finishes at once is still reported. The plus sign turns
  // the lambda into a plain function pointer for Delegate.
  s.tree->OnCompleted.Add(base::Delegate<void(core::Job&)>(
      +[](core::Job&) { base::Log::Info("[Boot] Completed: {0}", engine::Time::RealtimeSinceStartup()); }));
  base::Log::Info("[Boot] Start: {0}", engine::Time::RealtimeSinceStartup());
  s.tree->Start();
}

core::SequenceJobs* Bootstrap::Tree() { return Services().tree.get(); }

float Bootstrap::CriticalProgress() {
  const core::SequenceJobs* tree = Tree();
  if (!tree) return 0;
  // Consent, records, loaders and the first screen; the wait and the services come after it.
  constexpr std::size_t kCritical = 4;
  // With four equal weights, two jobs done and a third at half give 2.5 / 4 = 0.625. A finished
  // job counts in full whatever its Progress says.
  float weight = 0, done = 0;
  for (std::size_t i = 0; i < kCritical && i < tree->Count(); ++i) {
    const core::Job& job = tree->At(i);
    weight += job.Weight();
    done += job.Weight() * (job.IsComplete() ? 1.0f : job.Progress());
  }
  return weight > 0 ? done / weight : 0;
}

void Bootstrap::Update() {
  if (!progressText) return;
  // Rounded down, so 0.625 shows 62% and 99.9 stays at 99%.
  const int percent = static_cast<int>(std::floor(CriticalProgress() * 100));
  // _shownPercent starts at -1, so 0% is drawn too; after that the text is set only when the
  // number changes.
  if (percent == _shownPercent) return;
  _shownPercent = percent;
  progressText->SetText("Loading " + std::to_string(percent) + "%");
}

}  // namespace game
