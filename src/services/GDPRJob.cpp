#include "services/GDPRJob.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "engine/Tween.h"
#include "platform/Preferences.h"
#include "services/ads/Orbi.h"

namespace game {
namespace {

platform::IPreferences* Preferences() { return base::Locator<platform::IPreferences>::Instance(); }

// Without a store the consent holds for this run only.
bool& MemoryConsent() {
  static bool given = false;
  return given;
}

// Visibility is faded separately; this switches input, so that a transparent panel does not catch
// taps meant for what lies behind it.
void SetShown(engine::CanvasGroup* group, bool shown) {
  if (!group) return;
  group->interactable = shown;
  group->blocksRaycasts = shown;
}

}  // namespace

bool GDPRJob::HasConsent() {
  // A missing key reads as 0 and so counts as not accepted.
  if (auto* prefs = Preferences()) return prefs->GetInt(kConsentKey, 0) == 1;
  return MemoryConsent();
}

void GDPRJob::Accept() {
  // Further presses while the panel fades out change nothing.
  if (_isConsentGiven) return;
  _isConsentGiven = true;
  if (auto* prefs = Preferences()) {
    prefs->SetInt(kConsentKey, 1);
    // Flushed at once, so the answer does not wait for a later write.
    prefs->Flush();
  } else {
    base::Log::Warning("[GDPR] No preferences store; the consent holds for this run only");
    MemoryConsent() = true;
  }
  base::Log::Info("Accept gdpr");
}

engine::Routine GDPRJob::ExecuteCoroutine() {
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  if (Orbi::ShouldShowIDFAConsent()) Orbi::ShowIDFAConsent();
  _isConsentGiven = HasConsent();
  if (_isConsentGiven) {
    if (!Orbi::HasGDPRConsent()) Orbi::SetHasGDPRConsent(true);
  } else {
    if (loadingImage) engine::Tweens::Fade(loadingImage.Get(), 0, kShowSeconds);
    // The panel takes taps from the moment it starts to appear: a player who taps Accept as soon as
    // they see it must not have the tap ignored.
    if (acceptBtn) {
      acceptBtn->onClick.AddListener([this] { Accept(); });
    } else {
      base::Log::Error("[GDPR] No accept button in the scene: the boot can not go on");
    }
    if (canvasGroup) {
      SetShown(canvasGroup.Get(), true);
      engine::Tweens::Fade(canvasGroup.Get(), 1, kShowSeconds);
    } else {
      base::Log::Error("[GDPR] No consent panel in the scene");
    }
    while (!_isConsentGiven) co_await engine::NextFrame{};
  }
  if (canvasGroup) {
    SetShown(canvasGroup.Get(), false);
    // An accept during the fade-in stops it before fading out.
    engine::Tweens::Kill(canvasGroup.Get());
    engine::Tweens::Fade(canvasGroup.Get(), 0, kHideSeconds);
  }
  // The loading indicator comes back for the rest of the boot, which shows its progress.
  if (loadingImage && loadingImage->alpha < 1) engine::Tweens::Fade(loadingImage.Get(), 1, kHideSeconds);
}

}  // namespace game
