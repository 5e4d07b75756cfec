#include "services/ads/RewardedVideoOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "style/Style.h"

namespace game {
namespace {

// A white ring (a disc with a hole), for the countdown drawn as a radial fill; kInner < 0: a disc.
template <int kInnerRadius>
std::shared_ptr<engine::Sprite> CircleSprite(const char* name) {
  static std::shared_ptr<engine::Sprite> sprite = [name] {
    constexpr int kSize = 128;
    constexpr float kOuter = 62, kInner = static_cast<float>(kInnerRadius);
    std::vector<std::uint8_t> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const float d = std::hypot(x + 0.5f - kSize / 2.0f, y + 0.5f - kSize / 2.0f);
        // Opacity is the distance to the nearer edge plus a half, clamped, which gives an edge one
        // pixel soft. For the ring, d = 56 lies 6 inside both edges and is opaque, and d = 62
        // gives 0.5, stored as 128. With an inner radius of -100 the second term is at least 100
        // and never the smaller one, so only the outer edge is left.
        const float a = std::clamp(std::min(kOuter - d, d - kInner) + 0.5f, 0.0f, 1.0f);
        std::uint8_t* p = &rgba[(y * kSize + x) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
      }
    }
    return engine::Sprite::Create(engine::Texture::FromRgba(kSize, kSize, rgba.data(), name), {}, name);
  }();
  return sprite;
}

std::shared_ptr<engine::Sprite> RingSprite() { return CircleSprite<50>("ad_ring"); }
std::shared_ptr<engine::Sprite> DiscSprite() { return CircleSprite<-100>("ad_disc"); }

engine::Node* Make(const char* name, engine::Node* parent, engine::Vec2 anchor, engine::Vec2 position,
                   engine::Vec2 size) {
  auto* node = engine::Node::Create(name, parent);
  // One point serves as both anchors. The ring, its dim back and the countdown all pass {1, 1} and
  // {-120, -130}, which is what keeps them stacked in one place.
  node->Rect().anchorMin = node->Rect().anchorMax = anchor;
  node->Rect().anchoredPosition = position;
  node->Rect().sizeDelta = size;
  return node;
}

engine::Image* Rounded(engine::Node* node, engine::Color color) {
  auto* img = node->AddComponent<engine::Image>(style::RoundedSprite(), color);
  img->type = engine::Image::Type::Sliced;
  img->raycastTarget = false;
  return img;
}

engine::ui::Text* Label(engine::Node* parent, const char* name, const std::string& text, float size,
                        engine::Color color, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 box) {
  auto* t = style::MakeText(parent, name, text, size, color);
  t->Node()->Rect().anchorMin = t->Node()->Rect().anchorMax = anchor;
  t->Node()->Rect().anchoredPosition = position;
  t->Node()->Rect().sizeDelta = box;
  return t;
}

}  // namespace

double RewardedVideoOverlay::SkipDelay(double videoSeconds) {
  // A third of the video, at most 5 seconds: 9 seconds give 3, 30 give 5, and a negative length
  // counts as 0.
  return std::min(kSkipDelaySeconds, std::max(0.0, videoSeconds) / 3.0);
}

void RewardedVideoOverlay::Show(double seconds, std::function<void()> skip) {
  if (!engine::Application::Current()) return;
  // A reward card still up from the last video gives way to the new one.
  Hide();
  auto* root = engine::Node::Create(kNodeName);
  engine::SceneManager::DontDestroyOnLoad(root);
  root->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
  auto* overlay = root->AddComponent<RewardedVideoOverlay>();
  // The length must be set before Build, which reads it for the skip button and runs the first
  // Update.
  overlay->_seconds = std::max(0.0, seconds);
  overlay->_remaining = overlay->_seconds;
  overlay->_skip = std::move(skip);
  overlay->Build();
  _root = root->Handle();
}

void RewardedVideoOverlay::Build() {
  engine::Node* root = Node();
  auto* panel = engine::Node::Create("img_video", root);
  panel->Rect().Stretch();
  // The backdrop takes every touch: the game under the video gets none.
  panel->AddComponent<engine::Image>()->color = style::kAdBackdrop;

  // What belongs to the video hangs under this node, so ShowEndCard can hide it in one step.
  _videoParts = engine::Node::Create("video", root);
  _videoParts->Rect().Stretch();

  auto* badge = Make("img_ad_badge", _videoParts, {0, 1}, {110, -130}, {120, 70});
  Rounded(badge, style::kAdAccent);
  Label(badge, "txt_ad", "Ad", 42, style::kInk, {0.5f, 0.5f}, {0, 0}, {110, 64})->bold = true;
  Label(_videoParts, "txt_reward_in", "Watch to the end to earn your reward", 40, engine::Color{1, 1, 1, 0.68f}, {0, 1},
        {510, -130}, {620, 64})
      ->alignment = engine::ui::TextAnchor::MiddleLeft;

  auto* ringBack = Make("img_ring_back", _videoParts, {1, 1}, {-120, -130}, {130, 130});
  ringBack->AddComponent<engine::Image>(RingSprite(), style::kAdDim)->raycastTarget = false;
  auto* ring = Make("img_ring", _videoParts, {1, 1}, {-120, -130}, {130, 130});
  _ring = ring->AddComponent<engine::Image>(RingSprite(), style::kAdAccent);
  _ring->raycastTarget = false;
  _ring->type = engine::Image::Type::Filled;
  _ring->fillMethod = engine::Image::FillMethod::Radial360;
  _ring->fillOrigin = 2;  // from the top, like a clock
  _ring->fillClockwise = false;
  _countdown = Label(_videoParts, "txt_countdown", "", 54, engine::Color::White(), {1, 1}, {-120, -130}, {110, 80});
  _countdown->bold = true;

  // The "video": a little puzzle solving itself on a screen whose colours drift, a heart coming out
  // of a 7 × 6 grid cell by cell, as a trailer of the game would show it.
  _screen = Make("img_screen", _videoParts, {0.5f, 0.5f}, {0, 60}, {1000, 562});
  auto* screenImg = Rounded(_screen, style::kAdScreenA);
  engine::Tweens::ColorTo(screenImg, style::kAdScreenB, 1.6f).SetLoops(-1, engine::LoopType::Yoyo).SetUpdate(true);
  Label(_screen, "txt_video", "Every puzzle hides a picture", 56, engine::Color::White(), {0.5f, 1}, {0, -70},
        {900, 90})
      ->bold = true;
  static constexpr const char* kHeart[] = {".##.##.", "#######", "#######", ".#####.", "..###..", "...#..."};
  constexpr float kTile = 56, kGap = 8;
  auto* grid = Make("img_video_grid", _screen, {0.5f, 0.5f}, {0, -40}, {7 * (kTile + kGap), 6 * (kTile + kGap)});
  // Counts heart cells only, so the blank ones leave no pause in the filling. There are 27 of
  // them: the last starts after 26 × 0.07 = 1.82 seconds and is full at about 2.
  int order = 0;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 7; ++x) {
      // Cells sit 64 apart around the grid's middle: column 3 is at x = 0, and the first cell of
      // the first row is at (-192, 160).
      const engine::Vec2 at{(x - 3) * (kTile + kGap), (2.5f - y) * (kTile + kGap)};
      auto* cell = Make("img_video_cell", grid, {0.5f, 0.5f}, at, {kTile, kTile});
      auto* img = Rounded(cell, style::kAdDim);
      if (kHeart[y][x] != '#') continue;
      // Filled in reading order over the first seconds; the picture then stays.
      engine::Tweens::ColorTo(img, style::kAdAccent, 0.2f)
          .SetDelay(0.07f * static_cast<float>(order++))
          .SetUpdate(true);
    }
  }

  auto* barBack = Make("img_progress_back", _videoParts, {0.5f, 0.5f}, {0, -250}, {1000, 16});
  auto* barBackImg = barBack->AddComponent<engine::Image>();
  barBackImg->color = style::kAdDim;
  barBackImg->raycastTarget = false;
  auto* bar = Make("img_progress", _videoParts, {0.5f, 0.5f}, {0, -250}, {1000, 16});
  _progress = bar->AddComponent<engine::Image>();
  _progress->color = style::kAdAccent;
  _progress->raycastTarget = false;
  _progress->type = engine::Image::Type::Filled;
  _progress->fillMethod = engine::Image::FillMethod::Horizontal;
  _progress->fillAmount = 0;

  auto* skip = style::MakeButton(_videoParts, "btn_skip", "txt_skip", "Skip", style::kAdSkip, {300, 120});
  skip->Node()->Rect().anchorMin = skip->Node()->Rect().anchorMax = {1, 0};
  skip->Node()->Rect().anchoredPosition = {-220, 260};
  skip->onClick.AddListener([this] { Skip(); });
  Label(skip->Node(), "txt_skip_note", "No reward if you skip", 34, engine::Color{1, 1, 1, 0.55f}, {0.5f, 0}, {0, -50},
        {420, 50});
  _skipButton = skip->Node();
  // Hidden at first unless the delay is 0, as for a video of no length; Update shows it when the
  // time comes.
  _skipButton->SetActive(SkipDelay(_seconds) <= 0);

  _endCardNode = engine::Node::Create("end_card", root);
  _endCardNode->Rect().Stretch();
  auto* card = style::MakePanel(_endCardNode, {860, 760});
  auto* badgeBack = Make("img_reward_badge", card, {0.5f, 1}, {0, -190}, {200, 200});
  Rounded(badgeBack, style::kAdAccent);
  // A tick from two bars meeting at its bottom corner.
  auto* shortBar = Make("img_tick_short", badgeBack, {0.5f, 0.5f}, {-24, -24}, {26, 71});
  shortBar->AddComponent<engine::Image>()->color = engine::Color::White();
  shortBar->Rect().localRotation = 46.4f;
  auto* longBar = Make("img_tick_long", badgeBack, {0.5f, 0.5f}, {17, 0}, {26, 120});
  longBar->AddComponent<engine::Image>()->color = engine::Color::White();
  longBar->Rect().localRotation = -32.8f;
  Label(card, "txt_reward_title", "Reward earned!", 80, style::kInk, {0.5f, 1}, {0, -375}, {780, 110})->bold = true;
  Label(card, "txt_reward_body", "Thanks for watching. Your reward is ready in the game.", 44, style::kSecondary,
        {0.5f, 1}, {0, -500}, {760, 110});
  auto* close = style::MakeButton(card, "btn_close", "txt_close", "Close", style::kPrimary, {380, 130});
  close->Node()->Rect().anchorMin = close->Node()->Rect().anchorMax = {0.5f, 0};
  close->Node()->Rect().anchoredPosition = {0, 110};
  close->onClick.AddListener([] { Hide(); });
  _endCardNode->SetActive(false);
  // Sets the bar, ring and label right away instead of on the next frame: a 15-second video starts
  // with an empty bar, a full ring and the label 15.
  Update();
}

void RewardedVideoOverlay::Update() {
  const double dt = engine::Time::UnscaledDeltaTime();
  if (_endCard) {
    _endCardElapsed += dt;
    // Hide destroys the node this component sits on, so nothing here may be touched after it; the
    // return below sees to that.
    if (_endCardElapsed >= kEndCardSeconds) Hide();
    return;
  }
  // _shownSecond is still -1 in the Update that Build runs, so that frame's time, spent before the
  // video began, is not charged to it. The cap keeps the remaining time from going below 0.
  _elapsed = std::min(_seconds, _elapsed + (_shownSecond < 0 ? 0.0 : dt));
  _remaining = _seconds - _elapsed;
  const float done = _seconds > 0 ? static_cast<float>(_elapsed / _seconds) : 1.0f;
  if (_progress) _progress->fillAmount = done;
  if (_ring) _ring->fillAmount = 1.0f - done;
  // Rounded up, so 14.2 left shows 15, and 0 comes only at the end. The small allowance keeps a
  // rounding leftover such as 14.0000000001 from showing 15.
  const int second = static_cast<int>(std::ceil(_remaining - 1e-6));
  // The label changes once a second, not every frame.
  if (second != _shownSecond && _countdown) {
    _shownSecond = second;
    _countdown->SetText(std::to_string(second));
  }
  if (_skipButton && !_skipButton->ActiveSelf() && _elapsed >= SkipDelay(_seconds)) _skipButton->SetActive(true);
}

// Asks about the whole hierarchy: under the reward card the button itself may still be active, but
// its parent is not.
bool RewardedVideoOverlay::IsSkipShown() const { return _skipButton && _skipButton->ActiveInHierarchy(); }

// Calls a copy of the callback, because the SDK's answer can reach Hide and destroy this overlay,
// and the stored function with it, while the call is still running. Without a callback nobody
// would end the video, so the overlay removes itself.
void RewardedVideoOverlay::Skip() {
  if (_endCard) return;
  // The SDK answers with its end of the video (no reward), which removes the overlay.
  std::function<void()> skip = _skip;
  if (skip) {
    skip();
  } else {
    Hide();
  }
}

void RewardedVideoOverlay::ShowEndCard() {
  _endCard = true;
  _endCardElapsed = 0;
  if (_videoParts) _videoParts->SetActive(false);
  if (_endCardNode) {
    _endCardNode->SetActive(true);
    if (auto* card = _endCardNode->Find("panel")) {
      card->Rect().localScale = {0.85f, 0.85f};
      engine::Tweens::Scale(card, 1, 0.25f).SetEase(engine::Ease::OutBack).SetUpdate(true);
    }
  }
}

void RewardedVideoOverlay::OnVideoEnded(bool rewarded) {
  RewardedVideoOverlay* overlay = Current();
  if (!overlay) return;
  if (rewarded) {
    overlay->ShowEndCard();
  } else {
    Hide();
  }
}

void RewardedVideoOverlay::Hide() {
  if (engine::Node* root = _root.Get()) engine::Destroy(root);
  // Cleared at once, so IsShown is false and a second Hide has nothing to destroy, whenever the
  // node itself goes.
  _root = {};
}

bool RewardedVideoOverlay::IsShown() { return _root.Get() != nullptr; }

RewardedVideoOverlay* RewardedVideoOverlay::Current() {
  engine::Node* root = _root.Get();
  return root ? root->GetComponent<RewardedVideoOverlay>() : nullptr;
}

}  // namespace game
