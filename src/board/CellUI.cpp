/*
 * Holds the small views of the board: a cell's image with an optional outline, the bubble shown
 * during a selection, and the numbers beside thick lines. A cell's outline is created hidden by
 * MakeEdge and switched by ShowEdge; NeedsEdge judges from the colours whether a fill stands out
 * enough without it. The bubble's animations share its node's scale, so each one stops the others
 * before it starts. Line numbers follow their line through a handle and are refreshed on zoom
 * changes.
 */
#include "board/CellUI.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Text.h"

namespace game {

namespace {

// Undoes the sRGB encoding, because luminance weights apply to linear light; the darkest values
// use the curve's straight section.
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float Luminance(const engine::Color& c) {
  return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

}  // namespace

// Looks the component up once and keeps it. A failed lookup is not remembered, so the next call
// tries again.
engine::Image* CellUI::GetImage() const {
  if (!_image) _image = Node()->GetComponent<engine::Image>();
  return _image;
}

void CellUI::SetSprite(const std::shared_ptr<engine::Sprite>& spr) {
  if (auto* image = GetImage(); image && image->sprite != spr) image->sprite = spr;
}

void CellUI::SetColor(const engine::Color& color) {
  if (auto* image = GetImage()) image->color = color;
}

// Works once per cell; later calls keep the first frame and width. A border of 12 pixels at 100
// pixels per unit with width 6 gives a multiplier of 2.
void CellUI::MakeEdge(const std::shared_ptr<engine::Sprite>& frame, float width) {
  if (_edge) return;
  engine::Node* node = engine::Node::Create("FillEdge", Node());
  node->Rect().Stretch();
  _edge = node->AddComponent<engine::Image>(frame);
  _edge->raycastTarget = false;
  _edge->type = engine::Image::Type::Sliced;
  _edge->fillCenter = false;
  // The frame sprite's border is its pixel width; this draws it `width` layout units wide.
  if (frame && width > 0)
    _edge->pixelsPerUnitMultiplier = frame->Border().left * frame->PixelsPerUnit() / 100.0f / width;
  node->SetActive(false);
}

void CellUI::ShowEdge(bool visible, const engine::Color& color) {
  if (!_edge) return;
  // The colour is left alone when hiding, and without a prior MakeEdge the whole call does
  // nothing.
  if (visible) _edge->color = color;
  if (_edge->Node()->ActiveSelf() != visible) _edge->Node()->SetActive(visible);
}

bool CellUI::EdgeVisible() const { return _edge && _edge->Node()->ActiveSelf(); }

bool CellUI::NeedsEdge(const engine::Color& fill, const engine::Color& empty) {
  const float a = std::clamp(fill.a, 0.0f, 1.0f);
  // Luminance ignores alpha, so the fill is first blended over the empty colour, as the player
  // sees it. The ratio runs from 1 for equal colours to 21 for black on white.
  const engine::Color shown{fill.r * a + empty.r * (1 - a), fill.g * a + empty.g * (1 - a),
                            fill.b * a + empty.b * (1 - a), 1};
  const float l1 = Luminance(shown), l2 = Luminance(empty);
  const float contrast = (std::max(l1, l2) + 0.05f) / (std::min(l1, l2) + 0.05f);
  return contrast < kMinFillContrast;
}

engine::Color CellUI::EdgeColor(const engine::Color& fill) {
  // Dark enough to read at a glance against an empty cell, still the fill's own hue.
  constexpr float kDarken = 0.6f;
  return {fill.r * kDarken, fill.g * kDarken, fill.b * kDarken, 1};
}

SelectingIndicatorUI::SelectingIndicatorUI(engine::Image* background, engine::ui::Text* text,
                                           std::shared_ptr<engine::Sprite> sprNormal,
                                           std::shared_ptr<engine::Sprite> sprCancel, float appearTime, float pulseTime,
                                           float pulseScale)
    : _background(background),
      _text(text),
      _sprNormal(std::move(sprNormal)),
      _sprCancel(std::move(sprCancel)),
      _appearTime(appearTime),
      _pulseTime(pulseTime),
      _pulseScale(pulseScale) {}

const std::string& SelectingIndicatorUI::CurrentText() const { return _text->GetText(); }

bool SelectingIndicatorUI::IsShowingNormal() const { return _background->sprite == _sprNormal; }

void SelectingIndicatorUI::Show(const std::string& text, bool isFillColor) {
  if (_text->GetText() != text) _text->SetText(text);
  _background->sprite = isFillColor ? _sprNormal : _sprCancel;
  // The appear animation plays only when the bubble was hidden, so updates during a drag change
  // text and sprite without restarting it.
  if (!Node()->ActiveSelf()) {
    Node()->SetActive(true);
    AppearAnim();
  }
}

void SelectingIndicatorUI::Hide() { Node()->SetActive(false); }

void SelectingIndicatorUI::StopAnims() { engine::Tweens::KillNode(Node()); }

void SelectingIndicatorUI::AppearAnim() {
  // A tween still running would fight the new one over the same scale.
  StopAnims();
  Rect().localScale = {0, 0};
  engine::Tweens::Scale(Node(), 1.0f, _appearTime).SetEase(engine::Ease::OutBack);
}

void SelectingIndicatorUI::PulseAnim() {
  StopAnims();
  auto seq = engine::Tweens::NewSequence();
  // Half the time goes to growing and half to returning: a pulse time of 0.2 is 0.1 each way.
  seq.Append(engine::Tweens::Scale(Node(), _pulseScale, _pulseTime / 2));
  seq.Append(engine::Tweens::Scale(Node(), 1.0f, _pulseTime / 2));
  seq.SetLink(Node());
}

void ZoomLineText::Setup(int value, bool isHorizontal, engine::Node* target) {
  _isHorizontal = isHorizontal;
  // The handle is resolved again on each update, and a null target leaves it empty, in which case
  // UpdateVisible skips the positioning.
  _target = target ? target->Handle() : engine::NodeHandle{};
  _text->SetText(std::to_string(value));
  Node()->SetActive(false);
}

bool ZoomLineText::Visible() const { return Node()->ActiveSelf(); }

// Only one axis follows the line; the other keeps the viewport edge set when the label was made.
// The position is updated even while hidden, so the number is in place when it appears.
void ZoomLineText::UpdateVisible(float scale, engine::Vec2 horizontalOffset, engine::Vec2 verticalOffset) {
  engine::Node* line = _target.Get();
  engine::Node* parent = Node()->Parent();
  if (line && parent) {
    // The line's pivot in the label's parent space: row labels track its y, column labels its x.
    engine::Vec2 at;
    if (parent->Rect().WorldToLocal(line->Rect().Position(), &at)) {
      engine::Vec2 local = Rect().LocalPosition();
      // Offsets are layout units; the parent's local space is too (the viewport is never scaled).
      if (_isHorizontal)
        local.y = at.y + horizontalOffset.y;
      else
        local.x = at.x + verticalOffset.x;
      Rect().SetLocalPosition(local);
    }
  }
  Node()->SetActive(scale >= kMinVisibleScale);
}

}  // namespace game
