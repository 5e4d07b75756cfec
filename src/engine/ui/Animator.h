#pragma once
// Named clips made of tweens, started by named triggers: SetTrigger("Show") plays the clip the
// trigger maps to (by default the clip of the same name), replacing the clip that was playing.
// A trigger set while the node is inactive plays when it becomes active.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Ease.h"
#include "engine/Tween.h"
#include "engine/ui/Event.h"

namespace engine::ui {

struct AnimationTrack {
  enum class Property { Scale, AnchorPos, SizeDelta, Rotation, Alpha, Color };
  std::string path;  // target below the animator's node ("A/B"); empty: the node itself
  Property property = Property::Scale;
  bool hasFrom = false;              // set the start value when the clip starts (else the current value)
  Vec2 fromVec, toVec;               // Scale, AnchorPos, SizeDelta
  float fromValue = 0, toValue = 0;  // Rotation (degrees), Alpha (canvas group, added if missing)
  engine::Color fromColor, toColor;  // Color (of the target's graphic)
  float duration = 0.25f;
  float delay = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1: forever
  LoopType loopType = LoopType::Restart;

  static AnimationTrack Scale(Vec2 to, float duration, std::string path = {});
  static AnimationTrack AnchorPos(Vec2 to, float duration, std::string path = {});
  static AnimationTrack Rotation(float degrees, float duration, std::string path = {});
  static AnimationTrack Alpha(float to, float duration, std::string path = {});
  static AnimationTrack Tint(engine::Color to, float duration, std::string path = {});
  AnimationTrack& From(Vec2 v) {
    hasFrom = true;
    fromVec = v;
    return *this;
  }
  AnimationTrack& From(float v) {
    hasFrom = true;
    fromValue = v;
    return *this;
  }
  AnimationTrack& From(engine::Color c) {
    hasFrom = true;
    fromColor = c;
    return *this;
  }
  AnimationTrack& Delay(float s) {
    delay = s;
    return *this;
  }
  AnimationTrack& WithEase(Ease e) {
    ease = e;
    return *this;
  }
  AnimationTrack& Loops(int n, LoopType t = LoopType::Restart) {
    loops = n;
    loopType = t;
    return *this;
  }
};

struct AnimationClip {
  std::string name;
  std::vector<AnimationTrack> tracks;
  bool loop = false;
  // Extra tweens of the clip, built when it starts (inserted at time 0).
  std::function<Tween(engine::Node* node)> custom;
};

class Animator : public Component {
 public:
  // Played whenever the node becomes active without a pending trigger; empty: none.
  std::string defaultClip;
  Event<const std::string&> onClipFinished;

  Animator() = default;
  Animator(const Animator& o);

  void AddClip(AnimationClip clip);
  bool HasClip(const std::string& name) const { return _clips.count(name) != 0; }
  // Maps a trigger to a clip of another name.
  void MapTrigger(const std::string& trigger, const std::string& clip) { _triggers[trigger] = clip; }
  void SetTrigger(const std::string& trigger);
  void ResetTrigger() { _pending.clear(); }
  // Plays a clip now; false if there is no such clip.
  bool Play(const std::string& clip);
  void Stop(bool complete = false);

  bool IsPlaying() const { return _current.IsActive() && !_current.IsComplete(); }
  const std::string& CurrentClip() const { return _currentName; }
  // co_await animator.WaitForClip(): resumes when the clip that is playing ends.
  WaitCondition WaitForClip() const { return _current.WaitForCompletion(); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::unordered_map<std::string, AnimationClip> _clips;
  std::unordered_map<std::string, std::string> _triggers;
  std::string _pending;
  std::string _currentName;
  Sequence _current;
};

}  // namespace engine::ui
