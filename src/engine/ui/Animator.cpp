/*
 * Plays named clips by turning their tracks into tweens of one sequence, on the animator's own
 * node or nodes found by path from it. SetTrigger resolves a trigger to a clip name and hands it
 * to Play, which stops the current sequence, builds the new one and keeps it in _current. While
 * the component is not active and enabled, a trigger only fills _pending, which OnEnable then
 * plays in place of the default clip.
 */
#include "engine/ui/Animator.h"

#include "base/Log.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Node.h"

namespace engine::ui {

// An empty path makes Play use the animator's own node.
AnimationTrack AnimationTrack::Scale(Vec2 to, float duration, std::string path) {
  AnimationTrack t;
  t.property = Property::Scale;
  t.toVec = to;
  t.duration = duration;
  t.path = std::move(path);
  return t;
}

AnimationTrack AnimationTrack::AnchorPos(Vec2 to, float duration, std::string path) {
  // Both properties keep their target in toVec, so only the property differs; Alpha borrows from
  // Rotation in the same way through toValue.
  AnimationTrack t = Scale(to, duration, std::move(path));
  t.property = Property::AnchorPos;
  return t;
}

AnimationTrack AnimationTrack::Rotation(float degrees, float duration, std::string path) {
  AnimationTrack t;
  t.property = Property::Rotation;
  t.toValue = degrees;
  t.duration = duration;
  t.path = std::move(path);
  return t;
}

AnimationTrack AnimationTrack::Alpha(float to, float duration, std::string path) {
  AnimationTrack t = Rotation(to, duration, std::move(path));
  t.property = Property::Alpha;
  return t;
}

AnimationTrack AnimationTrack::Tint(engine::Color to, float duration, std::string path) {
  AnimationTrack t;
  t.property = Property::Color;
  t.toColor = to;
  t.duration = duration;
  t.path = std::move(path);
  return t;
}

// The running sequence, its name and a pending clip are left out, so a copy does not begin with
// the source's playback state.
Animator::Animator(const Animator& o)
    : Component(o),
      defaultClip(o.defaultClip),
      onClipFinished(o.onClipFinished),
      _clips(o._clips),
      _triggers(o._triggers) {}

void Animator::AddClip(AnimationClip clip) {
  // Copied before the move below empties the clip. A clip added under an existing name replaces
  // it.
  std::string name = clip.name;
  _clips[name] = std::move(clip);
}

void Animator::SetTrigger(const std::string& trigger) {
  auto mapped = _triggers.find(trigger);
  // A trigger without a mapping is taken as the clip name itself.
  const std::string& clip = mapped == _triggers.end() ? trigger : mapped->second;
  if (!IsActiveAndEnabled()) {
    // Only the latest trigger is remembered; an earlier one is overwritten.
    _pending = clip;
    return;
  }
  if (!Play(clip)) base::Log::Warning("[Animator] No clip for trigger {0} on {1}", trigger, Node()->Path());
}

bool Animator::Play(const std::string& name) {
  auto it = _clips.find(name);
  if (it == _clips.end()) return false;
  const AnimationClip& clip = it->second;
  // Comes after the lookup, so an unknown name leaves the current clip running, and before any
  // start value is written, so the old sequence is dropped first.
  Stop(false);
  engine::Node* self = Node();
  Sequence seq = Tweens::NewSequence();
  for (const AnimationTrack& track : clip.tracks) {
    engine::Node* target = track.path.empty() ? self : self->Find(track.path);
    if (!target) {
      base::Log::Warning("[Animator] Clip {0}: no node {1} under {2}", name, track.path, self->Path());
      continue;
    }
    Tween tween;
    RectTransform& rt = target->Rect();
    switch (track.property) {
      case AnimationTrack::Property::Scale:
        // Start values are written here, during Play, even for a track whose delay has not yet
        // passed.
        if (track.hasFrom) rt.localScale = track.fromVec;
        tween = Tweens::Scale(target, track.toVec, track.duration);
        break;
      case AnimationTrack::Property::AnchorPos:
        if (track.hasFrom) rt.anchoredPosition = track.fromVec;
        tween = Tweens::AnchorPos(target, track.toVec, track.duration);
        break;
      case AnimationTrack::Property::SizeDelta:
        if (track.hasFrom) rt.sizeDelta = track.fromVec;
        tween = Tweens::SizeDelta(target, track.toVec, track.duration);
        break;
      case AnimationTrack::Property::Rotation:
        if (track.hasFrom) rt.localRotation = track.fromValue;
        tween = Tweens::Rotate(target, track.toValue, track.duration);
        break;
      case AnimationTrack::Property::Alpha: {
        CanvasGroup* group = target->GetCanvasGroup();
        // The group is added on demand and stays on the node after the clip ends.
        if (!group) group = target->AddComponent<CanvasGroup>();
        if (track.hasFrom) group->alpha = track.fromValue;
        tween = Tweens::Fade(group, track.toValue, track.duration);
        break;
      }
      case AnimationTrack::Property::Color: {
        Graphic* g = target->GetGraphic();
        if (!g) {
          base::Log::Warning("[Animator] Clip {0}: {1} has no graphic to tint", name, target->Path());
          // Moves on to the next track, so no empty tween reaches the sequence; the other tracks
          // still play.
          continue;
        }
        if (track.hasFrom) g->color = track.fromColor;
        tween = Tweens::ColorTo(g, track.toColor, track.duration);
        break;
      }
    }
    tween.SetEase(track.ease);
    if (track.loops != 1) tween.SetLoops(track.loops, track.loopType);
    seq.Insert(track.delay, tween);
  }
  if (clip.custom) {
    // Runs after the tracks have written their start values, and may return an empty tween to add
    // nothing.
    if (Tween extra = clip.custom(self)) seq.Insert(0, extra);
  }
  if (clip.loop) seq.SetLoops(-1);
  seq.SetTarget(this).SetLink(self);
  // The callback runs later, when the caller's string may be gone, so it holds its own copy.
  const std::string finished = name;
  seq.OnComplete([this, finished] { onClipFinished.Invoke(finished); });
  _current = seq;
  _currentName = name;
  return true;
}

void Animator::Stop(bool complete) {
  if (_current.IsActive()) _current.Kill(complete);
  _current = Sequence();
}

void Animator::OnEnable() {
  if (!_pending.empty()) {
    // Taken out and cleared before playing, so the next enable does not play it again.
    std::string clip = std::move(_pending);
    _pending.clear();
    Play(clip);
  } else if (!defaultClip.empty()) {
    Play(defaultClip);
  }
}

// Playback is not resumed later: the next OnEnable builds a sequence anew from the pending or
// default clip.
void Animator::OnDisable() { Stop(false); }

}  // namespace engine::ui
