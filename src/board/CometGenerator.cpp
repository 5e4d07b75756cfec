/*
 * Shows a halo that turns in small steps and launches a comet at random intervals. Create builds
 * the stretched node and its halo, and Start then runs two endless routines that do not depend on
 * each other. While decoration is not to play, both routines keep waiting, but the halo holds its
 * angle and no comet is launched. A comet is destroyed when its own tween completes, so the
 * generator keeps no list of those in flight.
 */
#include "board/CometGenerator.h"

#include <cmath>

#include "base/Locator.h"
#include "board/ResultArt.h"
#include "style/Style.h"
#include "board/VisualHelper.h"
#include "engine/Image.h"
#include "engine/Motion.h"
#include "engine/Time.h"

namespace game {
namespace {

// The art is white; on the light game screen the rays and comets need a colour of their own.
constexpr engine::Vec2 kHaloSize{1024, 1024};
constexpr engine::Vec2 kCometSize{256, 64};
// Random fractions are drawn in this many steps.
constexpr int kRandomSteps = 10000;

engine::Node* MakeComet(engine::Node* parent) {
  auto* comet = engine::Node::Create("Comet", parent);
  comet->Rect().sizeDelta = kCometSize;
  auto sprite = style::TryUiSprite("comet.png");
  auto* image = comet->AddComponent<engine::Image>(sprite ? sprite : result_art::Streak(), style::kComet);
  image->raycastTarget = false;
  return comet;
}

}  // namespace

// A source passed in is borrowed and must outlive the component; with null the component owns one.
// _random is set either way, so RandomRange uses it unchecked.
CometGenerator::CometGenerator(IRandomSource* random) : cometTemplate(&MakeComet), _random(random) {
  if (!_random) {
    _ownRandom = std::make_unique<StdRandomSource>();
    _random = _ownRandom.get();
  }
}

CometGenerator* CometGenerator::Create(engine::Node* parent, IRandomSource* random) {
  auto* root = engine::Node::Create("CometGenerator", parent);
  root->Rect().Stretch();
  auto* generator = root->AddComponent<CometGenerator>(random);
  generator->_tfHalo = engine::Node::Create("Halo", root);
  generator->_tfHalo->Rect().sizeDelta = kHaloSize;
  auto sprite = style::TryUiSprite("halo.png");
  auto* image =
      generator->_tfHalo->AddComponent<engine::Image>(sprite ? sprite : result_art::Rays(), style::kCometHalo);
  image->raycastTarget = false;
  return generator;
}

void CometGenerator::Start() {
  if (_tfHalo) StartRoutine(HaloRoutine());
  StartRoutine(CometRoutine());
}

engine::Routine CometGenerator::HaloRoutine() {
  // A routine, not a tween: between steps nothing on the screen moves, so a window with no comet
  // in flight sleeps until the next step instead of drawing twenty unchanged frames a second.
  const float start = _tfHalo->Rect().localRotation;
  double turning = 0;  // seconds the decoration has played since the start
  double last = engine::Time::TimeSinceStartup();
  for (;;) {
    co_await engine::WaitSeconds{kHaloStepSeconds};
    const double now = engine::Time::TimeSinceStartup();
    // last moves on even while decoration is off, so a pause is left out instead of being added as
    // one jump afterwards.
    if (engine::Motion::DecorationPlays()) turning += now - last;
    last = now;
    // The angle comes from the total playing time, so late wake-ups do not add up. After 1.05 s of
    // play, 1.05 / 0.2 = 5.25 rounds to 5 steps of 1.6 degrees: 8 degrees from the start.
    const double steps = std::round(turning / kHaloStepSeconds);
    _tfHalo->Rect().localRotation = start - static_cast<float>(steps) * kHaloStepDegrees;
  }
}

engine::Routine CometGenerator::CometRoutine() {
  for (;;) {
    co_await engine::WaitSeconds{RandomRange(kMinCometWait, kMaxCometWait)};
    if (engine::Motion::DecorationPlays()) LaunchComet();
  }
}

engine::Node* CometGenerator::LaunchComet() {
  const engine::Vec2 canvas = CanvasSize();
  const float w = canvas.x, h = canvas.y;
  engine::Node* comet = cometTemplate.Instantiate(Node());
  if (!comet) return nullptr;
  const float r = RandomRange(kMinCometScale, kMaxCometScale);
  const float x = RandomRange(-0.5f * w, w);
  auto& rt = comet->Rect();
  rt.anchorMin = rt.anchorMax = {0, 0};
  rt.pivot = {0.5f, 0.5f};
  rt.localScale = {r, r};
  rt.localRotation = kCometRotation;
  // With anchors at the bottom left, y = h is the top edge. x lies in [-0.5w, w], so the comet
  // starts between 0.5w and 2w and drifts left by 1.3h.
  const engine::Vec2 start{x + w, h};
  rt.anchoredPosition = start;
  // Dividing by the scale slows small comets: 6 s at scale 1, 12 s at 0.5.
  engine::Tweens::AnchorPos(comet, start + engine::Vec2{-kCometTravel * h, -kCometTravel * h}, kCometSeconds / r)
      .SetEase(engine::Ease::Linear)
      .SetAmbient()
      .OnComplete([handle = comet->Handle()] {
        if (engine::Node* n = handle.Get()) engine::Destroy(n);
      });
  return comet;
}

float CometGenerator::RandomRange(float min, float max) {
  const int step = _random->Range(0, kRandomSteps + 1);
  return min + (max - min) * static_cast<float>(step) / kRandomSteps;
}

engine::Vec2 CometGenerator::CanvasSize() const {
  if (const auto* helper = base::Locator<VisualHelper>::Instance(); helper && helper->CanvasSize.x > 0)
    return helper->CanvasSize;
  return Rect().Size();
}

}  // namespace game
