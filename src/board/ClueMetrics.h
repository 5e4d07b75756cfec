#pragma once
// The arithmetic of a clue's numbers, shared by the layout (which sizes the strips and the opening
// zoom from it) and by the clue view (which lays the numbers out by it), so the two always agree.
// Sizes are layout units; font sizes are those of a bold DejaVu Sans digit.
#include <algorithm>
#include <cmath>

namespace game::clue_metrics {

// Advance of a bold digit and line height, as fractions of the font size.
constexpr float kDigitWidth = 0.70f;
constexpr float kLineHeight = 1.08f;
// Least room between two numbers of a row clue, as a fraction of the font size: runs read apart.
constexpr float kRunGap = 0.3f;
// Air a clue strip keeps towards the screen edge and towards the board.
constexpr float kStripOuterInset = 8;
constexpr float kStripInnerInset = 4;

inline int Digits(int value) {
  int d = 1;
  while (value >= 10) {
    value /= 10;
    ++d;
  }
  return d;
}

// Space left free at both ends of a clue.
inline float Padding(float font) { return std::max(2.0f, font * 0.1f); }

// Spacing of a row clue's numbers: the configured one, at least kRunGap of the font, whole units.
inline float RowSpacing(int configured, float font) {
  return std::max(static_cast<float>(configured), std::round(font * kRunGap));
}

// Width of a row clue of `numbers` runs with `digits` digits in all, numbers side by side.
inline float RowWidth(int numbers, int digits, float font, float spacing) {
  if (numbers <= 0) return 0;
  return 2 * Padding(font) + font * kDigitWidth * static_cast<float>(digits) + 2 +
         spacing * static_cast<float>(numbers - 1);
}

// Height of a column clue of `numbers` runs stacked.
inline float ColumnHeight(int numbers, float font, float spacing) {
  if (numbers <= 0) return 0;
  return 2 * Padding(font) + static_cast<float>(numbers) * font * kLineHeight +
         spacing * static_cast<float>(numbers - 1);
}

// Side of a cell whose clues show numbers of this font size with room between neighbouring lines:
// a row clue is a little taller than a digit, a column clue wider than its widest number.
inline float CellFor(float font, int columnDigits, float hintSpace) {
  return font * std::max(1.15f, kDigitWidth * static_cast<float>(columnDigits) + 0.2f) + 2 * hintSpace;
}

// The largest font whose clues fit a cell of this side.
inline float FontFor(float cell, int columnDigits, float hintSpace) {
  return (cell - 2 * hintSpace) / std::max(1.15f, kDigitWidth * static_cast<float>(columnDigits) + 0.2f);
}

}  // namespace game::clue_metrics
