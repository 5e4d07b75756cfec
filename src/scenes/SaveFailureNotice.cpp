/*
 * A warning banner that is built once, kept hidden, and switched on by a signal. Install makes the
 * node tree and remembers the component, Awake subscribes it to the save-failure signal,
 * OnSaveFailed starts a countdown in _left, and Update hides the banner when that runs out.
 */
#include "scenes/SaveFailureNotice.h"

#include "base/Log.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "style/Style.h"

namespace game {
namespace {

engine::Ref<SaveFailureNotice>& Installed() {
  static engine::Ref<SaveFailureNotice> notice;
  return notice;
}

}  // namespace

SaveFailureNotice* SaveFailureNotice::Install() {
  // Keeps Install to one notice: a second canvas is built only when the stored reference yields
  // null, as it does before the first call.
  if (auto* existing = Installed().Get()) return existing;
  auto* root = engine::Node::Create("SaveFailureNotice");
  engine::SceneManager::DontDestroyOnLoad(root);
  root->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
  // Touches go through to whatever is below.
  auto* group = root->AddComponent<engine::CanvasGroup>();
  group->blocksRaycasts = false;
  group->interactable = false;

  auto* banner = engine::Node::Create("pnl_save_failed", root);
  // Anchor and pivot are both bottom centre, so the banner covers 260 to 410 units above the
  // canvas's lower edge at any screen height.
  banner->Rect().SetAnchors({0.5f, 0}, {0.5f, 0});
  banner->Rect().pivot = {0.5f, 0};
  banner->Rect().anchoredPosition = {0, 260};
  banner->Rect().sizeDelta = {960, 150};
  auto* panel = banner->AddComponent<engine::Image>(style::RoundedSprite(), style::kInk);
  panel->type = engine::Image::Type::Sliced;
  panel->raycastTarget = false;
  auto* text = style::MakeText(banner, "txt_save_failed", kMessage, 44, style::kOnButton);
  text->Node()->Rect().Stretch();
  text->Node()->Rect().SetOffsetMin({40, 16});
  text->Node()->Rect().SetOffsetMax({-40, -16});
  banner->SetActive(false);

  auto* notice = root->AddComponent<SaveFailureNotice>();
  // Until this assignment the component has no banner; the null tests in its methods cover that
  // gap.
  notice->_banner = banner;
  Installed() = notice;
  return notice;
}

void SaveFailureNotice::Awake() {
  _saveFailed = core::SignalHub::Bind<RecordSaveFailedSignal>(this, &SaveFailureNotice::OnSaveFailed);
}

bool SaveFailureNotice::Showing() const { return _banner && _banner->ActiveSelf(); }

void SaveFailureNotice::OnSaveFailed(const RecordSaveFailedSignal& signal) {
  // Once a session: the storage rarely recovers by itself, and repeating it would only nag.
  if (_timesShown > 0 || !_banner) return;
  ++_timesShown;
  base::Log::Warning("[SaveFailureNotice] Told the player that {0} can not be saved", signal.fileName);
  _left = kSeconds;
  _banner->SetActive(true);
}

void SaveFailureNotice::Update() {
  if (_left <= 0) return;
  // Unscaled time keeps the countdown running when game time is slowed or stopped. The banner is
  // hidden in the frame that crosses zero, and later frames leave at the test above.
  _left -= engine::Time::UnscaledDeltaTime();
  if (_left <= 0 && _banner) _banner->SetActive(false);
}

}  // namespace game
