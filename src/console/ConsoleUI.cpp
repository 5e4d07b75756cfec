/*
 * Shows the developer console as an overlay and turns keyboard, wheel and touch input into edits,
 * scrolling and commands. Create builds the node tree once and leaves the panel hidden. Each
 * Update first looks for the toggle key or the multi-finger tap, and only an open console goes on
 * to read keys, scroll and refresh. The DevConsole holds the output lines, history and completion;
 * this side keeps the line being typed and how far the view is scrolled back. Refresh compares
 * those with what was last shown and rebuilds a text only when it differs.
 */
#include "console/ConsoleUI.h"

#include <algorithm>
#include <cmath>

#include "console/DevConsole.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Node.h"
#include "engine/RectMask.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "style/Style.h"

namespace game {
namespace {

using platform::Input;
using platform::Key;

// ConsoleKeys fills these by position, so the order here and the order of its initialisers must
// change together.
struct Keys {
  Key toggle, enter, keypadEnter, backspace, tab, up, down, escape, pageUp, pageDown, leftShift, rightShift;
};

// Looked up once: names go through SDL's table.
const Keys& ConsoleKeys() {
  static const Keys keys{
      Input::KeyFromName("`"),         Input::KeyFromName("Return"),     Input::KeyFromName("Keypad Enter"),
      Input::KeyFromName("Backspace"), Input::KeyFromName("Tab"),        Input::KeyFromName("Up"),
      Input::KeyFromName("Down"),      Input::KeyFromName("Escape"),     Input::KeyFromName("PageUp"),
      Input::KeyFromName("PageDown"),  Input::KeyFromName("Left Shift"), Input::KeyFromName("Right Shift")};
  return keys;
}

// A US keyboard's shifted characters; the console's commands need no more.
char Shifted(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  // The two strings pair up by index and must stay equally long: '2' is at index 1 in the first,
  // and index 1 of the second is '@'. Characters found in neither rule, such as a space, come back
  // unchanged.
  static constexpr std::string_view kPlain = "1234567890-=[];',./\\";
  static constexpr std::string_view kShift = "!@#$%^&*()_+{}:\"<>?|";
  const std::size_t at = kPlain.find(c);
  return at == std::string_view::npos ? c : kShift[at];
}

constexpr engine::Color kShade{0.06f, 0.07f, 0.10f, 0.88f};
constexpr engine::Color kField{0.14f, 0.15f, 0.20f, 1};
constexpr engine::Color kOutputInk{0.85f, 0.88f, 0.92f, 1};
constexpr float kFontSize = 30;

}  // namespace

// Expects the touches of each frame in turn and returns true once, on the frame the last finger of
// a valid tap lifts.
bool FourFingerTap::Feed(std::span<const platform::Touch> touches, double now) {
  int down = 0;
  for (const auto& t : touches) {
    // A touch that has just ended is still in the list, so it is left out of the count by its
    // phase.
    if (t.phase != platform::TouchPhase::Ended && t.phase != platform::TouchPhase::Canceled) ++down;
    if (_tracking) _travel = std::max(_travel, std::hypot(t.deltaPosition.x, t.deltaPosition.y));
  }
  if (!_tracking) {
    if (down < kFingers) return false;
    _tracking = true;
    _spoiled = false;
    _start = now;
    _travel = 0;
    return false;
  }
  // A spoiled gesture stays tracked until no finger is down, so the same touch cannot start over
  // as a new tap. Having fewer fingers down does not spoil it, which lets them lift one after
  // another.
  if (_travel > kSlopPixels || now - _start > kSeconds || down > kFingers) _spoiled = true;
  if (down > 0) return false;
  _tracking = false;
  return !_spoiled;
}

// The component sits on the root and only the panel below it is switched off, so Update can still
// notice the toggle while the console is closed. The console is kept by pointer and must outlive
// this component.
ConsoleUI* ConsoleUI::Create(DevConsole& console) {
  auto* root = engine::Node::Create("console");
  engine::SceneManager::DontDestroyOnLoad(root);
  root->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
  auto* ui = root->AddComponent<ConsoleUI>();
  ui->_console = &console;

  auto* panel = engine::Node::Create("pnl_console", root);
  panel->Rect().Stretch();
  // The blocker: while open, touches stop here instead of reaching the game.
  panel->AddComponent<engine::SolidRect>(engine::Color{0, 0, 0, 0.2f});

  auto* shade = engine::Node::Create("img_console", panel);
  shade->Rect().SetAnchors({0, 0.45f}, {1, 1});
  shade->Rect().SetOffsetMin({0, 0});
  shade->Rect().SetOffsetMax({0, 0});
  shade->AddComponent<engine::SolidRect>(kShade);
  shade->AddComponent<engine::RectMask>();

  auto* output = style::MakeText(shade, "txt_console_output", "", kFontSize, kOutputInk);
  output->Node()->Rect().Stretch();
  // The bottom inset of 96 clears the input field, which starts at 16 and is 64 high, ending at
  // 80.
  output->Node()->Rect().SetOffsetMin({24, 96});
  output->Node()->Rect().SetOffsetMax({-24, -24});
  // Anchored at the bottom and free to overflow, the text keeps its newest line just above the
  // input field while surplus lines run off the top, where the shade's mask cuts them.
  output->alignment = engine::ui::TextAnchor::LowerLeft;
  output->horizontalOverflow = engine::ui::HorizontalWrap::Overflow;
  output->verticalOverflow = engine::ui::VerticalOverflow::Overflow;
  // Output may contain markup characters, which should appear as they are.
  output->richText = false;
  ui->_output = output;

  auto* field = engine::Node::Create("pnl_input_console", shade);
  field->Rect().SetAnchors({0, 0}, {1, 0});
  field->Rect().pivot = {0.5f, 0};
  field->Rect().anchoredPosition = {0, 16};
  field->Rect().sizeDelta = {-32, 64};
  field->AddComponent<engine::SolidRect>(kField);
  auto* input = style::MakeText(field, "input_console", "> _", kFontSize, style::kOnButton);
  input->Node()->Rect().Stretch();
  input->Node()->Rect().SetOffsetMin({16, 0});
  input->Node()->Rect().SetOffsetMax({-16, 0});
  input->alignment = engine::ui::TextAnchor::MiddleLeft;
  input->horizontalOverflow = engine::ui::HorizontalWrap::Overflow;
  input->richText = false;
  ui->_input = input;

  ui->_panel = panel;
  panel->SetActive(false);
  return ui;
}

// Opening jumps to the newest lines and draws at once, since Update returns right after toggling.
// Closing leaves _typing alone, so a half-written line is there on the next opening.
void ConsoleUI::SetOpen(bool open) {
  if (_open == open) return;
  _open = open;
  if (_panel) _panel->SetActive(open);
  if (open) {
    _scrollBack = 0;
    Refresh();
  }
}

void ConsoleUI::Update() {
  const Keys& keys = ConsoleKeys();
  // Fed before the key test and outside its condition, because a short-circuited call would make
  // the detector miss a frame of touches.
  const bool tapped = _tap.Feed(Input::Touches(), engine::Time::RealtimeSinceStartup());
  if (Input::GetKeyDown(keys.toggle) || tapped) {
    SetOpen(!_open);
    return;
  }
  if (!_open) return;
  ReadKeys();
  const float wheel = Input::MouseScrollDelta().y;
  if (wheel != 0) Scroll(wheel > 0 ? 3 : -3);
  Refresh();
}

void ConsoleUI::ReadKeys() {
  const Keys& keys = ConsoleKeys();
  if (Input::GetKeyDown(keys.escape)) {
    SetOpen(false);
    return;
  }
  // Returning here drops other keys pressed in the same frame, so none of them lands in the
  // freshly emptied line.
  if (Input::GetKeyDown(keys.enter) || Input::GetKeyDown(keys.keypadEnter)) {
    Submit();
    return;
  }
  if (Input::GetKeyDown(keys.backspace) && !_typing.empty()) _typing.pop_back();
  if (Input::GetKeyDown(keys.tab)) _typing = _console->Complete(_typing);
  if (Input::GetKeyDown(keys.up)) _typing = _console->Older(_typing);
  if (Input::GetKeyDown(keys.down)) _typing = _console->Newer();
  // A page is one line less than the view, so one line stays visible as a point of reference.
  if (Input::GetKeyDown(keys.pageUp)) Scroll(kVisibleLines - 1);
  if (Input::GetKeyDown(keys.pageDown)) Scroll(-(kVisibleLines - 1));
  const bool shift = Input::GetKey(keys.leftShift) || Input::GetKey(keys.rightShift);
  // Printable keys have their ASCII character as key code, so the code itself is what gets typed.
  // The toggle key is skipped and can never be part of a command.
  for (Key k = ' '; k <= '~'; ++k) {
    if (k == keys.toggle || !Input::GetKeyDown(k)) continue;
    if (_typing.size() >= DevConsole::kMaxLineLength) break;
    const char c = static_cast<char>(k);
    _typing += shift ? Shifted(c) : c;
  }
}

void ConsoleUI::Submit() {
  // The line is taken out and the view reset before Execute, so the command runs with an empty
  // input and its output is in view. The clear is needed because a moved-from string has no
  // guaranteed content.
  const std::string line = std::move(_typing);
  _typing.clear();
  _scrollBack = 0;
  _console->Execute(line);
}

void ConsoleUI::Scroll(int lines) {
  const std::size_t total = _console->Lines().size();
  const std::size_t most = total > kVisibleLines ? total - kVisibleLines : 0;
  // Computed in signed arithmetic, since a negative step on the unsigned _scrollBack would wrap
  // around. Positive steps go towards older lines, and the limit stops with the oldest line at the
  // top.
  const long next = static_cast<long>(_scrollBack) + lines;
  _scrollBack = static_cast<std::size_t>(std::clamp<long>(next, 0, static_cast<long>(most)));
}

void ConsoleUI::Refresh() {
  // The -1 version means no output has been shown yet, which forces the first drawing of the
  // prompt even though both strings are empty.
  if (_typing != _shownTyping || _shownVersion == static_cast<std::size_t>(-1)) {
    _shownTyping = _typing;
    _input->SetText("> " + _typing + "_");
  }
  if (_console->Version() == _shownVersion && _scrollBack == _shownScroll) return;
  _shownVersion = _console->Version();
  _shownScroll = _scrollBack;
  const auto& lines = _console->Lines();
  // The offset counts back from the newest line and is capped, because the list may have become
  // shorter since the last scroll. If the view held 20 lines, 50 lines scrolled back by 5 would
  // show indices 25 to 44.
  const std::size_t end = lines.size() - std::min(_scrollBack, lines.size());
  const std::size_t begin = end > kVisibleLines ? end - kVisibleLines : 0;
  _buffer.clear();
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin) _buffer += '\n';
    _buffer += lines[i];
  }
  _output->SetText(_buffer);
}

}  // namespace game
