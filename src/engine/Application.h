#pragma once
// The frame loop. One frame:
//   1. poll input (platform events or injected input), canvases fitted to the screen, pointer events;
//   2. update: pending Starts, components' Update, Update hooks, routine steps, tweens;
//   3. late update: components' LateUpdate, LateUpdate hooks;
//   4. draw: PreDraw hooks (layout), the canvases' draw list, rendering;
//   5. end of frame: routines waiting for the end of the frame, EndOfFrame hooks, a pending scene load.
// Destroyed nodes go after each of the phases 2, 3 and 5. Headless, every frame is exactly 1/60 s and
// is drawn. Only the rectangles whose quads changed since the frame before are drawn again; in a
// window a frame without any is neither drawn nor presented, and Run() sleeps until the next event
// while nothing is moving (no input, no touch held, no tween): up to 0.25 s, or 0.05 s while
// routines run (their waits may be on time).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/DelegateList.h"
#include "engine/DrawList.h"
#include "engine/FrameDamage.h"
#include "engine/Listeners.h"
#include "engine/Math.h"
#include "platform/Input.h"
#include "platform/Window.h"

namespace engine {

class Node;

struct AppConfig {
  bool headless = true;
  int width = 1080, height = 1920;
  std::optional<Rect> safeArea;  // pixels, y from the bottom
  float dpi = 440;
  std::string title = "Tessel";
  Color clearColor = Color::Black();
  double fixedDeltaTime = 1.0 / 60.0;  // headless frame length
};

enum class FramePhase { Update, LateUpdate, PreDraw, EndOfFrame };

// What one Step cost, for benchmarks.
struct FrameTiming {
  double wallSeconds = 0;
  double cpuSeconds = 0;  // of the calling thread
  bool drawn = true;      // rendered and presented
  bool changed = true;    // some pixels differ from the frame before (headless frames draw either way)
};

class Application {
 public:
  using HookId = int;

  explicit Application(AppConfig config = {});
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The running application (one at a time).
  static Application* Current();

  // Runs the start-up hooks, then loads the scene (if given).
  void Start(const std::string& firstScene = {});
  // One frame.
  void Step();
  void RunFrames(int frames);
  // Until Quit() or the window closes; returns the exit code given to Quit.
  int Run();
  void Quit(int exitCode = 0);
  bool QuitRequested() const { return _quit; }
  int ExitCode() const { return _exitCode; }

  bool Headless() const { return _config.headless; }
  const AppConfig& Config() const { return _config; }
  platform::Window& GetWindow() { return *_window; }

  // Per-frame hooks of other modules (the runner, batched signals, layout). Calling a hook allocates
  // nothing; hooks added during a phase run from the next frame.
  HookId AddHook(FramePhase phase, std::function<void()> hook);
  void RemoveHook(HookId id);

  // Application pause (sent to background) and resume.
  HookId AddPauseListener(std::function<void(bool paused)> listener);
  void RemovePauseListener(HookId id);
  void SetPaused(bool paused);  // the window layer and tests
  bool Paused() const { return _paused; }

  // Code to run once before the first scene loads (registered at static-initialisation time or in main).
  static void AddStartupHook(std::function<void()> hook);
  // Work that must be finished (saves reaching the disk) before the app is paused, a scene is
  // replaced, or the app quits or is destroyed. Hooks live for the process.
  static void AddPersistHook(std::function<void()> hook);
  static void RunPersistHooks();

  // Called after every Step with its cost (null: no timing is taken).
  void SetFrameObserver(std::function<void(const FrameTiming&)> observer) { _frameObserver = std::move(observer); }
  // Whether the last frame changed nothing on screen and nothing is moving: Run() then sleeps.
  bool Idle() const { return _idle; }
  // Whether the last frame moved nothing but ambient tweens (a window then paces frames slower).
  bool AmbientOnly() const { return _ambientOnly; }
  // Whether the last frame was rendered and presented.
  bool FrameDrawn() const { return _frameDrawn; }

  // The last frame.
  const DrawList& LastDrawList() const { return _drawList; }
  // What the last frame drew again (all of it, or rectangles).
  const FrameDamage& LastDamage() const { return _damage; }
  // Reads a pixel of the last frame, (0, 0) at the bottom-left like touches.
  Pixel ReadPixel(int x, int y);
  // Writes the last frame as PNG. With a real window the frame is read back while it is drawn, so
  // the file appears after the next frame (true means queued there).
  bool SaveFrame(const std::string& path);

 protected:
  void Poll();
  void Draw();
  void StepFrame();
  bool Moving() const;
  // Moving for anything but ambient tweens.
  bool Busy() const;

  AppConfig _config;
  std::unique_ptr<platform::Window> _window;
  DrawList _drawList;
  std::vector<std::uint8_t> _pixels;
  std::int64_t _pixelsFrame = -1;
  std::vector<std::string> _pendingCaptures;
  bool _quit = false;
  int _exitCode = 0;
  bool _paused = false;
  bool _started = false;
  double _lastFrameTime = 0;
  std::function<void(const FrameTiming&)> _frameObserver;
  // What changed since the frame on screen: a frame draws only that, a window skips a frame without.
  FrameDamage _damage;
  bool _frameDrawn = true;
  bool _idle = false;
  bool _ambientOnly = false;  // only slow decoration moves: the window draws at kAmbientFrameSeconds
  double _lastBusy = 0;       // when input or a busy tween last moved something

  // One list per phase; a hook's id is its delegate's key.
  std::array<base::DelegateList<void()>, 4> _hooks;
  ListenerList<bool> _pauseListeners{"[Application] Pause listener"};
  HookId _nextHook = 1;
  void RunHooks(FramePhase phase);
};

// An application for tests: headless, offscreen, deterministic frames, input injected directly.
//
//   engine::HeadlessApp app(540, 960);            // screen pixels; the canvas is 1080 × 1920 units
//   auto* canvas = engine::Node::Create("Canvas");
//   canvas->AddComponent<engine::Canvas>();
//   ... build nodes ...
//   app.Step();                                   // one frame of exactly 1/60 s
//   app.Tap(engine::HeadlessApp::ScreenCenterOf(button));
//   engine::Pixel p = app.ReadPixel(10, 10);     // from the bottom-left, like touches
//
// Only one application exists at a time; destroying it unloads every scene, routine and tween.
class HeadlessApp : public Application {
 public:
  explicit HeadlessApp(int width = 1080, int height = 1920, std::optional<Rect> safeArea = std::nullopt);
  explicit HeadlessApp(AppConfig config);

  void Step(int frames = 1);
  // Frames until at least `seconds` of (unscaled) time passed.
  void StepSeconds(double seconds);

  // Touches in screen pixels from the bottom-left, applied at the next frame.
  void TouchDown(int id, Vec2 position) { platform::Input::FingerDown(id, position); }
  void TouchMove(int id, Vec2 position) { platform::Input::FingerMove(id, position); }
  void TouchUp(int id, Vec2 position) { platform::Input::FingerUp(id, position); }
  // Down, one frame, up, one frame.
  void Tap(Vec2 position, int id = 0);
  // Down at `from`, `frames` frames of moves to `to`, up, one frame.
  void Drag(Vec2 from, Vec2 to, int frames = 10, int id = 0);
  void MouseMove(Vec2 position) { platform::Input::MouseMove(position); }
  void MouseButton(int button, bool down, Vec2 position) { platform::Input::MouseButtonEvent(button, down, position); }
  void Key(platform::Key key, bool down) { platform::Input::KeyEvent(key, down); }

  // Centre of a node's rect on the screen.
  static Vec2 ScreenCenterOf(const Node* node);
};

}  // namespace engine
