#pragma once
// Tweens: values animated over time with an easing curve, delay, loops and callbacks; sequences of
// tweens. A tween is advanced by the frame loop (update phase) from the frame after it was made,
// captures its start value when it starts (after its delay), and never outlives the node it is linked
// to (the typed helpers link to their target's node): such a tween is dropped silently.
//
//   Tweens::Fade(group, 0, 0.25f).SetEase(Ease::OutSine).OnComplete([] { ... });
//   co_await Tweens::Scale(node, 1.2f, 0.3f).SetLoops(2, LoopType::Yoyo).WaitForCompletion();
#include <cstdint>
#include <functional>

#include "engine/Ease.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {

class Node;
class Graphic;
class CanvasGroup;
class Image;

enum class LoopType { Restart, Yoyo, Incremental };

// A handle to a tween or a sequence; all setters return the handle for chaining. A handle of a killed
// tween is inert.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::uint64_t id) : _id(id) {}
  std::uint64_t Id() const { return _id; }

  bool IsActive() const;   // not killed
  bool IsPlaying() const;  // active, not paused, not complete
  bool IsComplete() const;
  float Duration(bool includeLoops = true) const;  // without the delay; -1 for infinite loops
  float Elapsed() const;                           // time since the start, delay included

  Tween& SetEase(Ease ease, float overshoot = kDefaultOvershoot);
  Tween& SetDelay(float seconds);
  // loops = -1: forever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: unscaled (real) time, not slowed by Time::TimeScale.
  Tween& SetUpdate(bool unscaledTime);
  Tween& SetTarget(const void* target);
  // Dies with this node.
  Tween& SetLink(const Node* node);
  // false: stays alive (paused at the end) after completing, for Restart.
  Tween& SetAutoKill(bool autoKill);
  // Slow decoration (turning rays, a breathing glow): when nothing else moves, a window draws it
  // at a lower frame rate.
  Tween& SetAmbient(bool ambient = true);
  Tween& OnStart(std::function<void()> f);
  Tween& OnUpdate(std::function<void()> f);
  Tween& OnStepComplete(std::function<void()> f);  // each loop
  Tween& OnComplete(std::function<void()> f);
  Tween& OnKill(std::function<void()> f);

  // complete = true jumps to the end value and calls OnComplete first.
  void Kill(bool complete = false);
  void Complete();
  void Pause();
  void Play();
  void Restart();

  // co_await tween.WaitForCompletion(): resumes once the tween completed or was killed.
  WaitCondition WaitForCompletion() const;

  explicit operator bool() const { return IsActive(); }
  friend bool operator==(const Tween&, const Tween&) = default;

 protected:
  std::uint64_t _id = 0;
};

class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::uint64_t id) : Tween(id) {}
  // Tweens added to a sequence are played by it (their own delay and loops included).
  Sequence& Append(Tween t);
  Sequence& Join(Tween t);  // at the start of the last appended tween
  Sequence& Prepend(Tween t);
  Sequence& Insert(float at, Tween t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> f);
  Sequence& InsertCallback(float at, std::function<void()> f);
};

struct Tweens {
  // Generic tweens of a value read with getter and written with setter.
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  static Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration);
  static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
  // A plain timer: calls OnComplete after `seconds`.
  static Tween Delay(float seconds);

  // Typed tweens: target and link are the node (rect tweens) or the component.
  static Tween AnchorPos(Node* node, Vec2 to, float duration);
  static Tween AnchorPosX(Node* node, float to, float duration);
  static Tween AnchorPosY(Node* node, float to, float duration);
  static Tween SizeDelta(Node* node, Vec2 to, float duration);
  static Tween Scale(Node* node, Vec2 to, float duration);
  static Tween Scale(Node* node, float to, float duration) { return Scale(node, Vec2{to, to}, duration); }
  static Tween Rotate(Node* node, float degrees, float duration);
  static Tween Fade(CanvasGroup* group, float to, float duration);
  static Tween Fade(Graphic* graphic, float to, float duration);
  static Tween ColorTo(Graphic* graphic, Color to, float duration);
  static Tween FillAmount(Image* image, float to, float duration);

  static Sequence NewSequence();

  // Kill by target ("stop its running animations"): returns how many were killed.
  static int Kill(const void* target, bool complete = false);
  // Every tween linked to the node or targeting it or one of its components.
  static int KillNode(const Node* node, bool complete = false);
  static int KillAll();
  static bool IsTweening(const void* target);
  static int ActiveCount();
  // Alive, playing and not ambient: what needs every frame.
  static int BusyCount();

  // Frame loop.
  static void Update(float deltaTime, float unscaledDeltaTime);
};

}  // namespace engine
