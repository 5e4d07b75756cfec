#pragma once
// A decorative backdrop: a halo of soft rays turning slowly, and now and then a comet falling
// diagonally across the screen. Put it first under the screen it decorates so it draws behind.
//
//   auto* backdrop = game::CometGenerator::Create(screenRoot);   // stretched over the layout space
//   backdrop->Halo()->Rect().anchoredPosition = {...};           // where the rays should centre
//
// Both start when the node first runs (Start) and go on for as long as it exists.
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "puzzle/RandomSource.h"

namespace game {

class CometGenerator : public engine::Component {
 public:
  static constexpr float kHaloTurnSeconds = 45;  // one full turn
  // The halo moves in steps, five a second: it covers the whole screen, so each step redraws all of
  // it, and soft rays turning this slowly look the same at a lower rate.
  static constexpr float kHaloStepSeconds = 0.2f;
  static constexpr float kHaloStepDegrees = 360 / kHaloTurnSeconds * kHaloStepSeconds;
  static constexpr float kMinCometWait = 10, kMaxCometWait = 20;
  static constexpr float kMinCometScale = 0.5f, kMaxCometScale = 1;
  static constexpr float kCometTravel = 1.3f;   // of the layout height, on both axes
  static constexpr float kCometSeconds = 6;     // at full scale; smaller comets are slower
  static constexpr float kCometRotation = 225;  // the sprite's head points right; fall down-left

  // A generator node stretched over parent (which should cover the layout space), with its halo
  // centred. random: where comet times, places and sizes come from (null: a seeded engine).
  static CometGenerator* Create(engine::Node* parent, IRandomSource* random = nullptr);

  explicit CometGenerator(IRandomSource* random = nullptr);

  // Launches one comet now (the routine calls it; tests and tools may too).
  engine::Node* LaunchComet();

  engine::Node* Halo() const { return _tfHalo; }
  // What a comet is made from; the default is the comet sprite (or a drawn streak without it).
  engine::Template cometTemplate;

 protected:
  void Start() override;

 private:
  engine::Routine HaloRoutine();
  engine::Routine CometRoutine();
  // Uniform in [min, max] through the integer random source.
  float RandomRange(float min, float max);
  // W × H of the layout space: the layout helper's canvas size, else this node's own rect.
  engine::Vec2 CanvasSize() const;

  engine::Node* _tfHalo = nullptr;
  IRandomSource* _random;
  std::unique_ptr<StdRandomSource> _ownRandom;
};

}  // namespace game
