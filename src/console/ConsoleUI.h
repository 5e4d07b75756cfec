#pragma once
// The console's overlay: a panel over the top of the screen with the scrolling output and a one-line
// text field (history on Up/Down, command names completed by Tab). Back-quote opens and closes it on
// desktops, a four-finger tap on touch screens, Escape closes it. Closed, it reads nothing but its
// opening gesture; open, a full-screen blocker keeps touches from the game below.
//
//   auto* ui = game::ConsoleUI::Create(console);   // kept across scene loads
#include <cstddef>
#include <span>
#include <string>

#include "engine/Component.h"
#include "platform/Input.h"

namespace engine {
class Node;
namespace ui {
class Text;
}
}  // namespace engine

namespace game {

class DevConsole;

// Four fingers down together and all lifted within kSeconds, without sliding: one tap.
class FourFingerTap {
 public:
  static constexpr int kFingers = 4;
  static constexpr double kSeconds = 0.6;
  static constexpr float kSlopPixels = 60;

  // This frame's touches; true on the frame the tap completes.
  bool Feed(std::span<const platform::Touch> touches, double now);

 private:
  bool _tracking = false;
  bool _spoiled = false;
  double _start = 0;
  float _travel = 0;
};

class ConsoleUI : public engine::Component {
 public:
  static constexpr int kSortingOrder = 32000;  // above every popup, fade and ad overlay
  static constexpr int kVisibleLines = 22;

  static ConsoleUI* Create(DevConsole& console);

  bool IsOpen() const { return _open; }
  void SetOpen(bool open);
  const std::string& Typing() const { return _typing; }
  // Lines scrolled back from the newest.
  std::size_t ScrollBack() const { return _scrollBack; }

  void Update() override;

 private:
  void ReadKeys();
  void Submit();
  void Scroll(int lines);
  void Refresh();

  DevConsole* _console = nullptr;
  engine::Node* _panel = nullptr;
  engine::ui::Text* _output = nullptr;
  engine::ui::Text* _input = nullptr;
  FourFingerTap _tap;
  bool _open = false;
  std::string _typing;
  std::size_t _scrollBack = 0;
  std::size_t _shownVersion = static_cast<std::size_t>(-1);
  std::size_t _shownScroll = 0;
  std::string _shownTyping;
  std::string _buffer;  // the output text, rebuilt only when something changed
};

}  // namespace game
