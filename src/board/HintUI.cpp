/*
 * Lays out one clue's run lengths as text nodes and afterwards changes how they look. Setup has to
 * run first, because it picks the background graphic and keeps the configs that SetState,
 * SetTextState and DisableText read. From then on the background colour goes through SetState and
 * the numbers' opacity through SetAlpha, so the two can change independently. A disabled clue
 * stays latched in _isDisable until Revive or another Setup.
 */
#include "board/HintUI.h"

#include <algorithm>
#include <string>

#include "board/ClueMetrics.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"

namespace game {

namespace {

using clue_metrics::Digits;
using clue_metrics::kDigitWidth;
using clue_metrics::kLineHeight;

}  // namespace

// visualConfigs is kept by address and read on later state changes, so it must outlive this
// component.
void HintUI::Setup(std::span<const HintData> hintData, const HintUIConfig& config, const VisualConfigs& visualConfigs,
                   engine::Graphic* background) {
  _visualConfigs = &visualConfigs;
  _image = background ? background : Node()->GetGraphic();
  if (!_image) _image = Node()->AddComponent<engine::SolidRect>();
  _image->raycastTarget = false;
  _image->color = visualConfigs.hintColorNormal;

  const engine::Vec2 size = Rect().Size();
  const int n = static_cast<int>(hintData.size());
  const float spacing = static_cast<float>(_isVertical ? config.vSpace : config.hSpace);
  const float pad = clue_metrics::Padding(static_cast<float>(config.fontSize));
  int totalDigits = 0, maxDigits = 1;
  for (const auto& run : hintData) {
    // The digit total sizes a row, where numbers stand side by side. A stacked column depends on
    // its widest number instead.
    totalDigits += Digits(run.length);
    maxDigits = std::max(maxDigits, Digits(run.length));
  }
  // Best fit: the configured size unless the numbers would not fit the clue.
  float f = static_cast<float>(config.fontSize);
  // Without runs the divisors below would be zero.
  if (n > 0) {
    if (_isVertical) {
      f = std::min(f, (size.y - 2 * pad - spacing * (n - 1)) / (kLineHeight * n));
      f = std::min(f, size.x * 0.96f / (kDigitWidth * maxDigits));
    } else {
      f = std::min(f, (size.x - 2 * pad - spacing * (n - 1)) / (kDigitWidth * totalDigits));
      f = std::min(f, size.y * 0.92f);
    }
  }
  // The floor is applied last and wins over the fit, also when padding and spacing leave a
  // negative size. Such numbers may stick out of the clue.
  _fontSize = f = std::max(f, 6.0f);

  // Sized up front because the loop fills from the last run down, and _texts[k] must belong to run
  // k.
  _texts.assign(hintData.size(), nullptr);
  _disableTextIndice.assign(hintData.size(), false);
  float offset = pad;
  // Laid out from the board side outwards, so the last run sits next to the board.
  for (int k = n - 1; k >= 0; --k) {
    const int length = hintData[k].length;
    auto* node = engine::Node::Create("Number_" + std::to_string(k), Node());
    auto& rt = node->Rect();
    auto* text = node->AddComponent<engine::ui::Text>(
        std::to_string(length), f,
        length <= 9 ? visualConfigs.hintNumberColorNormal : visualConfigs.hintBigNumberColorNormal);
    text->bold = true;
    text->raycastTarget = false;
    text->alignment = engine::ui::TextAnchor::MiddleCenter;
    text->horizontalOverflow = engine::ui::HorizontalWrap::Overflow;
    text->verticalOverflow = engine::ui::VerticalOverflow::Overflow;
    if (_isVertical) {
      const float h = f * kLineHeight;
      // Fixed sizes on a point anchor: when the zoom resizes the clue the numbers move with it but
      // are never laid out again.
      rt.anchorMin = rt.anchorMax = {0.5f, 0};
      rt.pivot = {0.5f, 0};
      rt.sizeDelta = {size.x, h};
      rt.anchoredPosition = {0, offset};
      offset += h + spacing;
    } else {
      // The 2 extra units only widen the text's rect. They are taken off again below, so numbers
      // advance by digit width plus spacing, as the fit above assumed.
      const float w = f * kDigitWidth * Digits(length) + 2;
      rt.anchorMin = rt.anchorMax = {1, 0.5f};
      rt.pivot = {1, 0.5f};
      rt.sizeDelta = {w, size.y};
      rt.anchoredPosition = {-offset, 0};
      offset += w + spacing - 2;
    }
    _texts[k] = text;
  }
  _lastState = HintUIState::Normal;
  _isDisable = false;
}

// Does nothing before Setup. On a disabled clue, Normal still updates _lastState but leaves the
// disabled colour alone.
void HintUI::SetState(HintUIState state) {
  if (!_image || !_visualConfigs) return;
  switch (state) {
    case HintUIState::Normal:
      if (!_isDisable) _image->color = _visualConfigs->hintColorNormal;
      _lastState = HintUIState::Normal;
      break;
    case HintUIState::Selecting:
      // Transient: _lastState is kept so the selection can be undone.
      if (!_isDisable) _image->color = _visualConfigs->hintColorSelected;
      break;
    case HintUIState::Disable:
      _isDisable = true;
      _image->color = _visualConfigs->hintColorDisabled;
      _lastState = HintUIState::Disable;
      break;
    case HintUIState::Wrong:
      _image->color = _visualConfigs->hintColorWrong;
      _lastState = HintUIState::Wrong;
      break;
  }
}

// Changes alpha only, so the small or big number colour chosen in Setup survives. The index is not
// checked here; callers keep it in range.
void HintUI::SetAlpha(int index, float alpha) {
  engine::Color& c = _texts[index]->color;
  c.a = alpha;
}

void HintUI::SetTextState(bool completion) {
  if (!_visualConfigs) return;
  const float alpha = completion ? _visualConfigs->hintNumberColorDisabled.a : 1.0f;
  for (int k = 0; k < NumberCount(); ++k) SetAlpha(k, alpha);
}

// A repeated call for the same index returns early until Reset or Setup clears its flag.
void HintUI::DisableText(int index) {
  if (!_visualConfigs || index < 0 || index >= NumberCount() || _disableTextIndice[index]) return;
  _disableTextIndice[index] = true;
  SetAlpha(index, _visualConfigs->hintNumberColorDisabled.a);
}

void HintUI::Reset() {
  std::fill(_disableTextIndice.begin(), _disableTextIndice.end(), false);
  for (int k = 0; k < NumberCount(); ++k) SetAlpha(k, 1.0f);
}

// _isDisable has to be cleared before SetState, which would otherwise skip the normal colour.
void HintUI::Revive() {
  _isDisable = false;
  Reset();
  SetState(HintUIState::Normal);
}

engine::Color HintUI::BackgroundColor() const { return _image ? _image->color : engine::Color::Clear(); }

float HintUI::NumberAlpha(int index) const { return _texts[index]->color.a; }

}  // namespace game
