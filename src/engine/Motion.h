#pragma once
// Whether looping decoration (turning rays, a breathing glow, comets) plays. It sleeps once nobody has
// touched the screen for kSleepSeconds, so a phone left with the menu open draws nothing, and wakes on
// the next touch; the player's "reduce motion" setting stops it for good. While it does not play,
// ambient tweens stand still where they are.
namespace engine {

struct Motion {
  static constexpr double kSleepSeconds = 10;

  // The game's setting.
  static void SetReduced(bool reduced);
  static bool Reduced();
  // Not reduced, and input within the last kSleepSeconds (real time).
  static bool DecorationPlays();

  // The frame loop: whether this frame had input.
  static void FrameInput(bool hadInput);
  // A new application: awake, with the setting kept.
  static void Restart();
};

}  // namespace engine
