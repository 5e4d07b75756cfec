/*
 * Builds the splash screen entirely in code, with the logo and the loading dots painted into pixel
 * buffers rather than loaded from image files. The registered scene builder calls BuildSplashView,
 * which creates the node tree and collects in SplashParts the handles that are then copied to
 * Bootstrap. From there LoadingIndicator animates itself each frame, while the consent panel stays
 * hidden until its opacity group is changed from outside.
 */
#include "scenes/SplashScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "BuildInfo.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "base/Locator.h"
#include "base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Url.h"
#include "scenes/Bootstrap.h"
#include "services/DeploymentSettings.h"
#include "style/Style.h"

namespace game {

namespace {

using engine::Color;
using engine::Node;
using engine::Vec2;

// What the player agrees to: only what the game really does with data.
constexpr const char* kConsentText =
    "Your progress and settings are saved on this device, and in our cloud save when you sign in. "
    "Optional video ads may use your device's advertising ID. The privacy policy below has the details.";

// The logo: a small solved nonogram, a mosaic tile in the game's colours ('.' empty).
constexpr const char* kLogo[] = {
    "..aaaa..", ".abbbba.", "abccccba", "abcddcba", "abcddcba", "abccccba", ".abbbba.", "..aaaa..",
};

// Any letter without a case, '.' included, comes out fully transparent, so the background shows
// through the logo's corners.
Color LogoColor(char c) {
  switch (c) {
    case 'a': return {0.16f, 0.62f, 0.60f, 1};
    case 'b': return {0.98f, 0.75f, 0.30f, 1};
    case 'c': return {0.93f, 0.38f, 0.36f, 1};
    case 'd': return {0.99f, 0.96f, 0.88f, 1};
    default: return {0, 0, 0, 0};
  }
}

// Paints 8 by 8 tiles of 8 pixels each into a 64 by 64 image. Pixel (17, 3) falls in column 2, row
// 0, an 'a' tile, and is coloured; pixel (23, 3) is in the same tile, but 23 % 8 = 7 is the
// gutter, so it keeps the buffer's initial zero alpha.
std::shared_ptr<engine::Sprite> LogoSprite() {
  constexpr int kCells = 8, kCell = 8, kGap = 1;
  constexpr int kSize = kCells * kCell;
  std::vector<std::uint8_t> rgba(static_cast<size_t>(kSize * kSize * 4), 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int cx = x / kCell, cy = y / kCell;
      // A one-pixel gutter between tiles keeps the grid visible when scaled up.
      if (x % kCell >= kCell - kGap || y % kCell >= kCell - kGap) continue;
      const Color c = LogoColor(kLogo[cy][cx]);
      std::uint8_t* p = &rgba[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<std::uint8_t>(c.r * 255);
      p[1] = static_cast<std::uint8_t>(c.g * 255);
      p[2] = static_cast<std::uint8_t>(c.b * 255);
      p[3] = static_cast<std::uint8_t>(c.a * 255);
    }
  }
  auto tex = engine::Texture::FromRgba(kSize, kSize, rgba.data(), "splash_logo");
  // The 64-pixel image is stretched to 400 units, and smooth filtering would blur the tile edges
  // and the thin gutters.
  tex->SetFilter(engine::FilterMode::Point);
  return engine::Sprite::Create(tex, {}, "splash_logo");
}

// A soft round dot, white, for tinting.
std::shared_ptr<engine::Sprite> DotSprite() {
  constexpr int kSize = 32;
  // Every byte starts at 255, so the loop has only alpha to write and the colour stays white even
  // where the dot is transparent.
  std::vector<std::uint8_t> rgba(static_cast<size_t>(kSize * kSize * 4), 255);
  const float r = kSize / 2.0f;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Distances are measured from pixel centres, hence the half. With r = 16, pixel (0, 16) lies
      // about 15.51 from the middle, which leaves an edge of 0.49 and an alpha of 125; corners go
      // negative and clamp to 0, and the inside clamps to 1.
      const float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
      const float edge = r - std::sqrt(dx * dx + dy * dy);
      rgba[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4 + 3] =
          static_cast<std::uint8_t>(std::clamp(edge, 0.0f, 1.0f) * 255);
    }
  }
  return engine::Sprite::Create(engine::Texture::FromRgba(kSize, kSize, rgba.data(), "splash_dot"), {}, "splash_dot");
}

// Both anchors are the same point of the parent, so sizeDelta is the node's actual size and does
// not change with the parent's.
Node* Child(const char* name, Node* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  Node* n = Node::Create(name, parent);
  auto& rt = n->Rect();
  rt.anchorMin = anchor;
  rt.anchorMax = anchor;
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
  return n;
}

}  // namespace

void SplashSceneUI::OpenWeb() {
  const auto* settings = base::Locator<DeploymentSettings>::Instance();
  // A missing settings service and an empty address end the same way: the link stays on screen,
  // and a press only logs a warning.
  if (!settings || settings->privacyUrl.empty()) {
    base::Log::Warning("[Splash] no privacy-policy page is configured");
    return;
  }
  platform::Url::Open(settings->privacyUrl);
}

void LoadingIndicator::Update() {
  _time += engine::Time::UnscaledDeltaTime();
  if (_dots.empty()) return;
  // The fraction of the current turn, from 0 up to but not including 1. secondsPerTurn must not be
  // zero. At 1.2 seconds and eight dots the head passes a dot every 0.15 seconds.
  const double turn = std::fmod(_time / secondsPerTurn, 1.0);
  const int n = static_cast<int>(_dots.size());
  const double head = turn * n;
  for (int i = 0; i < n; ++i) {
    // Distance behind the head, 0..n: the trail fades out behind it.
    double behind = head - i;
    // Dots ahead of the head count as the far end of the trail. With eight dots and the head at
    // 2.5, dot 2 is 0.5 behind and gets alpha 0.95, while dot 3 is at -0.5, wraps to 7.5 and gets
    // 0.25.
    if (behind < 0) behind += n;
    const float a = static_cast<float>(1.0 - 0.8 * (behind / n));
    _dots[static_cast<size_t>(i)]->color.a = a;
  }
  // The whole ring breathes slowly.
  const float pulse = 1.0f + 0.06f * static_cast<float>(std::sin(_time * 2 * 3.14159265358979));
  // One breath takes a second, between 0.94 and 1.06 of full size, whatever secondsPerTurn is.
  Node()->Rect().localScale = {pulse, pulse};
}

void BuildConsentPanel(Node* root, SplashParts& parts) {
  // Sits between the title and the privacy link, so the link below stays in reach while it is up.
  Node* panel = style::MakePanel(root, {960, 560});
  panel->SetName("ConsentPanel");
  auto& rt = panel->Rect();
  rt.anchorMin = rt.anchorMax = {0.5f, 0};
  rt.pivot = {0.5f, 0};
  // The panel reaches from 210 to 770 above the lower edge, over the places of the loading ring
  // and the progress line.
  rt.anchoredPosition = {0, 210};
  auto* group = panel->AddComponent<engine::CanvasGroup>();
  parts.consentPanel = group;
  // Hidden until the consent job shows it; touches pass through meanwhile.
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;

  auto* title = style::MakeText(panel, "txt_consent_title", "Before you play", 56);
  title->bold = true;
  title->alignment = engine::ui::TextAnchor::MiddleCenter;
  auto& tr = title->Node()->Rect();
  tr.anchorMin = {0, 1};
  tr.anchorMax = {1, 1};
  tr.pivot = {0.5f, 1};
  tr.anchoredPosition = {0, -40};
  // The anchors span the panel's width, so -80 means 80 units narrower than the panel, 880 in all,
  // while 70 is a plain height.
  tr.sizeDelta = {-80, 70};

  auto* body = style::MakeText(panel, "txt_consent", kConsentText, 38);
  body->alignment = engine::ui::TextAnchor::MiddleCenter;
  body->Node()->Rect().Stretch();
  // The insets keep the text clear of its neighbours: the button ends 165 above the bottom, and
  // the title ends 110 below the top. That leaves 840 by 240 for the text, so longer wording needs
  // a taller panel.
  body->Node()->Rect().SetOffsetMin({60, 190});
  body->Node()->Rect().SetOffsetMax({-60, -130});

  auto* accept = style::MakeButton(panel, "btn_accept", "txt_accept", "Accept", style::kPrimary, {480, 120});
  auto& ar = accept->Node()->Rect();
  ar.anchorMin = ar.anchorMax = {0.5f, 0};
  ar.pivot = {0.5f, 0};
  ar.anchoredPosition = {0, 45};
  parts.accept = accept;
}

SplashParts BuildSplashView() {
  SplashParts parts;
  Node* root = Node::Create("SplashCanvas");
  parts.root = root;
  root->AddComponent<engine::Canvas>();
  root->AddComponent<SplashSceneUI>();

  Node* bg = Node::Create("Background", root);
  bg->Rect().Stretch();
  bg->AddComponent<engine::SolidRect>(style::kSplashBackground);

  Node* logo = Child("Logo", root, {0.5f, 0.5f}, {0, 330}, {400, 400});
  logo->AddComponent<engine::Image>(LogoSprite());

  Node* title = Child("Title", root, {0.5f, 0.5f}, {0, -20}, {900, 200});
  auto* text = title->AddComponent<engine::ui::Text>("Tessel", 150, style::kSplashInk);
  text->bold = true;
  text->alignment = engine::ui::TextAnchor::MiddleCenter;

  Node* tagline = Child("Tagline", root, {0.5f, 0.5f}, {0, -140}, {900, 70});
  auto* tag =
      tagline->AddComponent<engine::ui::Text>("Every puzzle hides a picture", 44, style::kSplashInk.WithAlpha(0.7f));
  tag->alignment = engine::ui::TextAnchor::MiddleCenter;

  // The loading indicator and the progress line fade as one while the consent panel is up.
  Node* loading = Node::Create("Loading", root);
  loading->Rect().Stretch();
  parts.loading = loading->AddComponent<engine::CanvasGroup>();
  Node* loader = Child("LoadingIndicator", loading, {0.5f, 0}, {0, 420}, {160, 160});
  auto* spinner = loader->AddComponent<LoadingIndicator>();
  // All the dots share this one sprite; each has its own Image, so their alphas can differ.
  auto dot = DotSprite();
  constexpr int kDots = 8;
  for (int i = 0; i < kDots; ++i) {
    // Clockwise from the top.
    const double angle = 3.14159265358979 / 2 - i * 2 * 3.14159265358979 / kDots;
    // Dot 0 is at 90 degrees, position (0, 60), and dot 2 at 0 degrees, position (60, 0).
    Node* d = Child("Dot", loader, {0.5f, 0.5f},
                    {static_cast<float>(60 * std::cos(angle)), static_cast<float>(60 * std::sin(angle))}, {30, 30});
    d->SetName("Dot" + std::to_string(i));
    // The order of adding is the order the head travels in, so adding the dots clockwise makes the
    // glow run clockwise.
    spinner->Add(d->AddComponent<engine::Image>(dot, style::kGold));
  }

  Node* loadingText = Child("txt_loading", loading, {0.5f, 0}, {0, 300}, {600, 60});
  auto* lt = loadingText->AddComponent<engine::ui::Text>("Loading", 40, style::kSplashInk.WithAlpha(0.6f));
  lt->alignment = engine::ui::TextAnchor::MiddleCenter;
  parts.progress = lt;

  // Built after the loading group so that the panel lies over it.
  BuildConsentPanel(root, parts);

  Node* version = Child("txt_version", root, {0.5f, 0}, {0, 80}, {600, 50});
  auto* vt = version->AddComponent<engine::ui::Text>(std::string("v") + tessel::build::kVersionText, 32,
                                                     style::kSplashInk.WithAlpha(0.35f));
  vt->alignment = engine::ui::TextAnchor::MiddleCenter;

  Node* privacy = Child("btn_privacy", root, {0.5f, 0}, {0, 150}, {600, 60});
  auto* pt = privacy->AddComponent<engine::ui::Text>("Privacy policy", 34, style::kSplashInk.WithAlpha(0.55f));
  pt->alignment = engine::ui::TextAnchor::MiddleCenter;
  // The text is the only graphic on this node, so it has to take touches for the button to be
  // pressed.
  pt->raycastTarget = true;
  auto* ui = root->GetComponent<SplashSceneUI>();
  privacy->AddComponent<engine::ui::Button>()->onClick.AddListener([ui] { ui->OpenWeb(); });
  return parts;
}

void RegisterSplashScene() {
  engine::SceneManager::Register(kSplashSceneName, [] {
    const SplashParts view = BuildSplashView();
    // The handles are assigned after AddComponent returns, so nothing Bootstrap runs during that
    // call can rely on them.
    auto* boot = view.root->AddComponent<Bootstrap>();
    boot->acceptBtn = view.accept;
    boot->consentPanel = view.consentPanel;
    boot->loadingGroup = view.loading;
    boot->progressText = view.progress;
  });
}

}  // namespace game
