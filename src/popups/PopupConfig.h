#pragma once
// Designer-set values of the popup system and the fade screen (assets/config/popups.json).
#include <filesystem>

#include "engine/Ease.h"
#include "engine/Math.h"

namespace game {

struct PopupConfig {
  float transitionDurationIn = 0.3f;
  float transitionDurationOut = 0.2f;
  float scaleFrom = 0.8f;
  engine::Ease easeIn = engine::Ease::OutBack;
  engine::Ease easeOut = engine::Ease::OutSine;
  float faderDurationIn = 0.2f;
  float faderDurationOut = 0.2f;
  engine::Color faderHiddenColor{0, 0, 0, 0};
  engine::Color faderShownColor{0.02f, 0.03f, 0.08f, 0.72f};
  float fadeScreenSeconds = 0.25f;

  // Missing file, bad JSON or bad values: logged, and the defaults above stand for what is wrong.
  static PopupConfig Load(const std::filesystem::path& file);
};

}  // namespace game
