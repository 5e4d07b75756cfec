#pragma once
// Views of the board: one cell, the floating count bubble that follows the finger during a selection,
// and a line-number label shown at the edge of a zoomed board.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Tween.h"

namespace engine::ui {
class Text;
}

namespace game {

class CellUI : public engine::Component {
 public:
  CellUI() = default;
  CellUI(const CellUI&) = default;

  void SetSprite(const std::shared_ptr<engine::Sprite>& spr);
  void SetColor(const engine::Color& color);
  engine::Image* GetImage() const;

  // The inner border that keeps a fill visible when its colour is close to an empty cell's. Made once
  // per cell (hidden) so showing it during play never allocates.
  void MakeEdge(const std::shared_ptr<engine::Sprite>& frame, float width);
  void ShowEdge(bool visible, const engine::Color& color);
  engine::Image* Edge() const { return _edge; }
  bool EdgeVisible() const;

  // Whether a fill of this colour would be hard to tell from an empty cell: their luminance contrast
  // (the fill laid over the empty colour) is below kMinFillContrast.
  static bool NeedsEdge(const engine::Color& fill, const engine::Color& empty);
  // The edge's colour: the fill's own colour, darker.
  static engine::Color EdgeColor(const engine::Color& fill);
  static constexpr float kMinFillContrast = 1.5f;

 private:
  mutable engine::Image* _image = nullptr;
  engine::Image* _edge = nullptr;
};

class SelectingIndicatorUI : public engine::Component {
 public:
  SelectingIndicatorUI(engine::Image* background, engine::ui::Text* text, std::shared_ptr<engine::Sprite> sprNormal,
                       std::shared_ptr<engine::Sprite> sprCancel, float appearTime, float pulseTime, float pulseScale);

  void Show(const std::string& text, bool isFillColor);
  void Hide();
  void AppearAnim();
  void PulseAnim();

  engine::RectTransform& GetRect() const { return Rect(); }
  engine::ui::Text* GetText() const { return _text; }
  const std::string& CurrentText() const;
  bool IsShowingNormal() const;

 private:
  void StopAnims();

  engine::Image* _background;
  engine::ui::Text* _text;
  std::shared_ptr<engine::Sprite> _sprNormal;
  std::shared_ptr<engine::Sprite> _sprCancel;
  float _appearTime, _pulseTime, _pulseScale;
};

class ZoomLineText : public engine::Component {
 public:
  explicit ZoomLineText(engine::ui::Text* text) : _text(text) {}

  // The text is the line index in decimal and starts hidden.
  void Setup(int value, bool isHorizontal, engine::Node* target);
  // Follows its line along the board (keeping its place across it) and shows from scale 1.25 on.
  void UpdateVisible(float scale, engine::Vec2 horizontalOffset, engine::Vec2 verticalOffset);

  bool IsHorizontal() const { return _isHorizontal; }
  bool Visible() const;
  engine::ui::Text* GetText() const { return _text; }

  static constexpr float kMinVisibleScale = 1.25f;

 private:
  engine::ui::Text* _text;
  bool _isHorizontal = false;
  engine::NodeHandle _target;
};

}  // namespace game
