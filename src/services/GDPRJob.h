#pragma once
// The first boot step: holds the boot until the player has accepted the data-use panel once, and
// passes a consent given at an earlier start on to the ad layer. The accepted consent is kept in the
// preferences store ("GDPR_Consent" = 1) and never asked again.
//
//   auto job = std::make_unique<GDPRJob>(acceptButton, consentPanelGroup, loadingGroup);
//   sequence.Add(std::move(job));   // completes once the consent is settled
#include "core/CoroutineJob.h"
#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/ui/Button.h"

namespace game {

class GDPRJob : public core::CoroutineJob {
 public:
  static constexpr const char* kConsentKey = "GDPR_Consent";
  static constexpr float kShowSeconds = 0.5f;
  static constexpr float kHideSeconds = 0.25f;

  // Scene objects of the splash; any may be missing (logged): without a button nobody can accept.
  GDPRJob(engine::ui::Button* acceptBtn, engine::CanvasGroup* canvasGroup, engine::CanvasGroup* loadingImage)
      : acceptBtn(acceptBtn), canvasGroup(canvasGroup), loadingImage(loadingImage) {}

  std::string Name() const override { return "GDPRJob"; }

  // Whether the stored preferences hold an accepted consent.
  static bool HasConsent();

  engine::Ref<engine::ui::Button> acceptBtn;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::CanvasGroup> loadingImage;

  bool IsConsentGiven() const { return _isConsentGiven; }
  // The accept button's handler.
  void Accept();

 protected:
  engine::Routine ExecuteCoroutine() override;

 private:
  bool _isConsentGiven = false;
};

}  // namespace game
