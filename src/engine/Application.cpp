#include "engine/Application.h"

#include <SDL.h>
#include <SDL_image.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Failure.h"
#include "base/Log.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Lifecycle.h"
#include "engine/Motion.h"
#include "engine/Node.h"
#include "engine/RectMask.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "platform/Clock.h"
#include "platform/Screen.h"

namespace engine {
namespace {
Application* gCurrent = nullptr;

// A static inside the function is created on first use, so hooks can be added during static
// initialisation whatever order the source files are initialised in.
base::DelegateList<void()>& StartupHooks() {
  static base::DelegateList<void()> hooks;
  return hooks;
}

base::DelegateList<void()>& PersistHooks() {
  static base::DelegateList<void()> hooks;
  return hooks;
}

// The id itself serves as the delegate's key and is never dereferenced. Ids start at 1, so the
// first keys are not null.
const void* HookKey(Application::HookId id) {
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(static_cast<unsigned>(id)));
}

// The longest frame the game sees after a stall (a breakpoint, a slow load).
constexpr double kMaximumDeltaTime = 1.0 / 3.0;
// An idle window still wakes this often, for clocks that change their text now and then; sooner
// when a routine's wait ends before.
constexpr double kIdleWakeSeconds = 0.25;
constexpr double kIdlePollSeconds = 0.05;  // routines waiting on a condition
// The frame time when only ambient tweens move (20 frames a second: slow turns stay smooth).
constexpr double kAmbientFrameSeconds = 1.0 / 20.0;
// How long input and busy tweens must have been quiet before that.
constexpr double kAmbientSettleSeconds = 1.5;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Root canvases in drawing order; reused every frame.
std::vector<Canvas*>& CanvasList() {
  static std::vector<Canvas*> list = [] {
    std::vector<Canvas*> v;
    v.reserve(16);
    return v;
  }();
  return list;
}

// Takes the box around all four transformed corners, as rotation can make any of them the
// outermost. The y axis is flipped to count from the top: on a screen 1920 high, y from 100 to 300
// becomes top 1620 and height 200.
IntRect ToClip(const Affine2D& world, const Rect& local, int screenHeight) {
  const Vec2 p[4] = {world.Apply({local.xMin(), local.yMin()}), world.Apply({local.xMin(), local.yMax()}),
                     world.Apply({local.xMax(), local.yMax()}), world.Apply({local.xMax(), local.yMin()})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  // Far-off or degenerate masks clip to nothing rather than overflow.
  auto px = [](float v) {
    // Only NaN differs from itself; clamp would let it through to lround.
    if (!(v == v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1e6f, 1e6f)));
  };
  const int ix0 = px(x0), ix1 = px(x1);
  const int top = px(screenHeight - y1), bottom = px(screenHeight - y0);
  return {ix0, top, std::max(0, ix1 - ix0), std::max(0, bottom - top)};
}

IntRect Intersect(const IntRect& a, const IntRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Areas that do not overlap get size 0 instead of a negative one: x ranges 0 to 10 and 20 to 30
  // give a width of max(0, 10 - 20).
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

struct DrawState {
  DrawList* list;
  int screenHeight;
};

void DrawNode(const DrawState& st, Node* n, const Affine2D& parentWorld, const Rect& parentRect, float alpha, bool clip,
              IntRect clipRect) {
  if (!n->ActiveSelf()) return;
  const RectTransform& rt = n->Rect();
  const Rect r = RectTransform::ComputeRect(rt, parentRect);
  const Affine2D world = parentWorld * RectTransform::ComputeLocalMatrix(rt, parentRect);
  if (const CanvasGroup* g = n->GetCanvasGroup(); g && g->Enabled())
    alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
  // Under a fully transparent group nothing shows: no quads, so an animation there (a loading
  // indicator behind a panel) does not make an idle window draw. Children may ignore the group.
  if (Graphic* gr = n->GetGraphic(); gr && alpha > 0 && gr->IsActiveAndEnabled()) {
    st.list->SetClip(clip, clipRect);
    DrawContext ctx;
    ctx.list = st.list;
    ctx.world = world;
    ctx.rect = r;
    ctx.alpha = alpha;
    try {
      gr->Populate(ctx);
    } catch (...) {
      // Switched off so one broken widget does not fail (and log) every frame.
      base::Log::CurrentException("[Renderer] Drawing " + n->Path() + " failed; it is hidden");
      gr->SetEnabled(false);
    }
  }
  if (const RectMask* m = n->GetRectMask(); m && m->IsActiveAndEnabled()) {
    const IntRect mine = ToClip(world, m->ClipRect(), st.screenHeight);
    clipRect = clip ? Intersect(clipRect, mine) : mine;
    clip = true;
  }
  const auto& children = n->Children();
  for (std::size_t i = 0; i < children.size(); ++i) DrawNode(st, children[i].get(), world, r, alpha, clip, clipRect);
}

}  // namespace

// ---- Application ------------------------------------------------------------------------------------

Application::Application(AppConfig config) : _config(std::move(config)) {
  if (gCurrent) throw base::Failure("Only one Application may exist at a time");
  gCurrent = this;
  Time::Reset();
  Motion::Restart();
  platform::Input::Reset();
  platform::Screen::Reset();
  platform::Screen::SetSize(_config.width, _config.height);
  platform::Screen::SetDpi(_config.dpi);
  if (_config.safeArea) platform::Screen::SetSafeArea(*_config.safeArea);
  platform::WindowConfig wc;
  wc.headless = _config.headless;
  wc.width = _config.width;
  wc.height = _config.height;
  wc.title = _config.title;
  _window = platform::CreateWindow(wc);
  platform::SetCurrentWindow(_window.get());
  // The PNG decoder's one-time set-up, here on the main thread: pictures may decode on others.
  IMG_Init(IMG_INIT_PNG);
  _window->onPause = [this](bool paused) { SetPaused(paused); };
  platform::Screen::SetCaptureFunction([this](const std::string& path) { return SaveFrame(path); });
  for (auto& list : _hooks) list.Reserve(16);
  _lastFrameTime = platform::Clock::MonotonicSeconds();
}

Application::~Application() {
  // Persist hooks come first, while the scenes they may save from still exist. The capture
  // function holds this object and the current-window pointer refers to the window, so both are
  // cleared before the window is destroyed.
  RunPersistHooks();
  SceneManager::UnloadAll();
  Tweens::KillAll();
  RoutineScheduler::Clear();
  EventSystem::Reset();
  detail::ResetLifecycle();
  SceneManager::ClearRegistry();
  platform::Screen::SetCaptureFunction(nullptr);
  platform::SetCurrentWindow(nullptr);
  _window.reset();
  platform::Input::Reset();
  gCurrent = nullptr;
}

Application* Application::Current() { return gCurrent; }

void Application::AddStartupHook(std::function<void()> hook) { StartupHooks().Add(base::Action(std::move(hook))); }

void Application::AddPersistHook(std::function<void()> hook) { PersistHooks().Add(base::Action(std::move(hook))); }

void Application::RunPersistHooks() { PersistHooks().InvokeSnapshot("[Application] Persist hook"); }

void Application::Start(const std::string& firstScene) {
  if (!_started) {
    // Set before the hooks run, so a hook that steps a frame does not start everything again.
    // Later calls to Start only load a scene.
    _started = true;
    StartupHooks().InvokeSnapshot("[Application] Start-up hook");
  }
  if (!firstScene.empty()) SceneManager::LoadImmediate(firstScene);
}

Application::HookId Application::AddHook(FramePhase phase, std::function<void()> hook) {
  const HookId id = _nextHook++;
  if (!hook) return id;  // nothing to run; the id still removes nothing harmlessly
  _hooks[static_cast<std::size_t>(phase)].Add(base::Action(HookKey(id), std::move(hook)));
  return id;
}

void Application::RemoveHook(HookId id) {
  // Ids are unique across the phases, so the search ends at the first list that held the hook.
  for (auto& list : _hooks)
    if (list.Remove(base::Action::ForKey(HookKey(id)))) return;
}

void Application::RunHooks(FramePhase phase) {
  _hooks[static_cast<std::size_t>(phase)].InvokeSnapshot("[Application] Frame hook");
}

Application::HookId Application::AddPauseListener(std::function<void(bool)> listener) {
  return static_cast<HookId>(_pauseListeners.AddListener(std::move(listener)));
}

void Application::RemovePauseListener(HookId id) {
  _pauseListeners.RemoveListener(static_cast<ListenerList<bool>::ListenerId>(id));
}

void Application::SetPaused(bool paused) {
  // Repeated reports of the same state are dropped, so listeners hear only real changes.
  if (_paused == paused) return;
  _paused = paused;
  // Listeners run before the persist hooks, so saves they request are covered as well.
  _pauseListeners.Invoke(paused);
  // The system may end a paused app without another word.
  if (paused) RunPersistHooks();
}

void Application::Poll() {
  const float dt = Time::UnscaledDeltaTime();
  if (!_window->PollEvents()) Quit(0);
  platform::Input::BeginFrame(dt);
  bool input = platform::Input::TouchCount() > 0 || platform::Input::MouseScrollDelta() != Vec2{};
  for (int button = 0; button < 3; ++button) input = input || platform::Input::GetMouseButton(button);
  Motion::FrameInput(input);
  auto& canvases = CanvasList();
  Canvas::CollectRootCanvases(canvases);
  for (Canvas* c : canvases) c->Refresh();
  EventSystem::Process();
}

void Application::Draw() {
  _drawList.Clear();
  auto& canvases = CanvasList();
  Canvas::CollectRootCanvases(canvases);
  const int w = platform::Screen::Width(), h = platform::Screen::Height();
  const DrawState st{&_drawList, h};
  const Rect screen(0, 0, static_cast<float>(w), static_cast<float>(h));
  for (Canvas* c : canvases) {
    c->Refresh();
    DrawNode(st, c->Node(), Affine2D{}, screen, 1, false, {});
  }
  _drawList.ResolveTextures();
  const int ww = _window->Width(), wh = _window->Height();
  _damage.Compute(_drawList, ww, wh, _config.clearColor, _window->ChangedTextures());
  _window->ClearChangedTextures();
  EventSystem::ScreenChanged(_damage.Full(), _damage.Rects().data(), static_cast<int>(_damage.Rects().size()));
  // A window shows the last picture until told otherwise: a frame that changes nothing is not drawn
  // again. Headless frames always draw (tests read their pixels), changed rectangles only.
  if (!_config.headless && _pendingCaptures.empty() && !_window->HadEvents() && _damage.Empty()) {
    _frameDrawn = false;
    return;
  }
  _frameDrawn = true;
  _window->Render(_config.clearColor, _drawList.Vertices().data(), _drawList.Indices().data(),
                  _drawList.Batches().data(), _drawList.Batches().size(), _damage.ForBackEnd());
  if (!_pendingCaptures.empty()) {
    // A window's back buffer is only readable before it is shown.
    for (const auto& path : _pendingCaptures)
      if (!_window->SavePng(path)) base::Log::Error("[Screen] Capture failed: {0}", path);
    _pendingCaptures.clear();
    if (_window->ReadPixels(_pixels)) _pixelsFrame = Time::FrameCount();
  }
  _window->Present();
  // Copies into kept capacity: no allocation once the scene has been shown.
  _damage.Remember(_drawList, _config.clearColor, ww, wh);
}

bool Application::Busy() const {
  if (_window->HadEvents() || platform::Input::TouchCount() > 0) return true;
  for (int button = 0; button < 3; ++button)
    if (platform::Input::GetMouseButton(button)) return true;
  return Tweens::BusyCount() > 0 || SceneManager::IsLoadPending();
}

// Sleeping decoration stands still: a screen with nothing else moving is idle.
bool Application::Moving() const { return Busy() || (Motion::DecorationPlays() && Tweens::ActiveCount() > 0); }

void Application::Step() {
  if (!_frameObserver) {
    StepFrame();
    return;
  }
  const double wall0 = platform::Clock::MonotonicSeconds(), cpu0 = ThreadCpuSeconds();
  StepFrame();
  FrameTiming t;
  t.wallSeconds = platform::Clock::MonotonicSeconds() - wall0;
  t.cpuSeconds = ThreadCpuSeconds() - cpu0;
  t.drawn = _frameDrawn;
  t.changed = _frameDrawn && !_damage.Empty();
  _frameObserver(t);
}

void Application::StepFrame() {
  if (!_started) Start();
  double dt = _config.fixedDeltaTime;
  if (!_config.headless) {
    const double now = platform::Clock::MonotonicSeconds();
    dt = std::clamp(now - _lastFrameTime, 0.0, kMaximumDeltaTime);
    _lastFrameTime = now;
  }
  Time::BeginFrame(dt);
  Poll();

  detail::RunPendingStarts();
  detail::RunUpdates();
  RunHooks(FramePhase::Update);
  RoutineScheduler::StepUpdate();
  Tweens::Update(Time::DeltaTime(), Time::UnscaledDeltaTime());
  detail::FlushDestroyed();

  detail::RunLateUpdates();
  RunHooks(FramePhase::LateUpdate);
  detail::FlushDestroyed();

  RunHooks(FramePhase::PreDraw);
  Draw();

  RoutineScheduler::StepEndOfFrame();
  RunHooks(FramePhase::EndOfFrame);
  detail::FlushDestroyed();
  if (SceneManager::IsLoadPending()) {
    RunPersistHooks();
    SceneManager::ProcessPendingLoad();
  }
  _idle = !_config.headless && !_frameDrawn && !Moving();
  // Motion driven by components' updates (a list coasting after a fling) is not seen here, so the
  // slower rate waits until input and busy tweens have been quiet for a while.
  const double now = platform::Clock::MonotonicSeconds();
  if (_config.headless || Busy()) _lastBusy = now;
  _ambientOnly = !_config.headless && !_idle && now - _lastBusy >= kAmbientSettleSeconds &&
                 RoutineScheduler::SecondsUntilDue(kAmbientFrameSeconds, kIdlePollSeconds) >= kAmbientFrameSeconds;
}

void Application::RunFrames(int frames) {
  for (int i = 0; i < frames && !_quit; ++i) Step();
}

int Application::Run() {
  if (!_started) Start();
  while (!_quit) {
    const double begin = platform::Clock::MonotonicSeconds();
    Step();
    if (!_config.headless && !_quit && _idle) {
      // Sleeps until an event or the first routine due; the next frame's time step covers the gap.
      const double due = RoutineScheduler::SecondsUntilDue(kIdleWakeSeconds, kIdlePollSeconds);
      if (due > 0.001) {
        _window->WaitEvents(due);
        continue;
      }
    }
    if (!_config.headless) {
      const int fps = Time::TargetFrameRate() > 0 ? Time::TargetFrameRate() : 60;
      if (_ambientOnly) {
        // Only decoration turns: fewer frames, and a touch still wakes the loop at once.
        const double left = std::max(1.0 / fps, kAmbientFrameSeconds) - (platform::Clock::MonotonicSeconds() - begin);
        if (left > 0.001) _window->WaitEvents(left);
        continue;
      }
      const double left = 1.0 / fps - (platform::Clock::MonotonicSeconds() - begin);
      if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
    }
  }
  return _exitCode;
}

void Application::Quit(int exitCode) {
  // The first exit code wins: Quit(3) followed by the window closing, which calls Quit(0), still
  // returns 3. The persist hooks run on each call.
  if (!_quit) _exitCode = exitCode;
  _quit = true;
  RunPersistHooks();
}

Pixel Application::ReadPixel(int x, int y) {
  const int w = _window->Width(), h = _window->Height();
  if (x < 0 || y < 0 || x >= w || y >= h) return {};
  // One read-back serves all pixels asked for within the same frame.
  if (_pixelsFrame != Time::FrameCount() || _pixels.empty()) {
    if (!_window->ReadPixels(_pixels)) return {};
    _pixelsFrame = Time::FrameCount();
  }
  // Rows are stored from the top with four bytes per pixel, so y is flipped. At 1080 x 1920, pixel
  // (10, 0) lies in row 1919, at byte (1919 * 1080 + 10) * 4 = 8290120.
  const std::size_t i = (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
  return {_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]};
}

bool Application::SaveFrame(const std::string& path) {
  if (_window->Headless()) return _window->SavePng(path);
  // A waiting path also makes Draw render the next frame even if nothing changed; otherwise an
  // idle window would never write the file.
  _pendingCaptures.push_back(path);
  return true;
}

// ---- HeadlessApp --------------------------------------------------------------------------------

namespace {
AppConfig HeadlessConfig(int w, int h, std::optional<Rect> safe) {
  AppConfig c;
  c.headless = true;
  c.width = w;
  c.height = h;
  c.safeArea = safe;
  return c;
}
}  // namespace

HeadlessApp::HeadlessApp(int width, int height, std::optional<Rect> safeArea)
    : Application(HeadlessConfig(width, height, safeArea)) {}

HeadlessApp::HeadlessApp(AppConfig config)
    : Application([&] {
        config.headless = true;
        return config;
      }()) {}

void HeadlessApp::Step(int frames) {
  // Hides the base class's Step, hence the qualified call. Unlike RunFrames, it does not stop
  // after Quit.
  for (int i = 0; i < frames; ++i) Application::Step();
}

void HeadlessApp::StepSeconds(double seconds) {
  // The small margin absorbs rounding: sixty steps of 1/60 may add up to slightly less than 1,
  // which would otherwise cost an extra frame.
  const double end = Time::RealtimeSinceStartup() + seconds - 1e-9;
  while (Time::RealtimeSinceStartup() < end) Application::Step();
}

void HeadlessApp::Tap(Vec2 position, int id) {
  TouchDown(id, position);
  // Gives the press a frame of its own, so that press and release are not handled in the same one.
  Step();
  TouchUp(id, position);
  Step();
}

void HeadlessApp::Drag(Vec2 from, Vec2 to, int frames, int id) {
  TouchDown(id, from);
  Step();
  // At least one move is made, so the drag reaches its target before the release. From 0 to 100 in
  // 10 frames, the moves land on 10, 20 and so on up to 100.
  frames = std::max(1, frames);
  for (int i = 1; i <= frames; ++i) {
    TouchMove(id, Vec2::Lerp(from, to, static_cast<float>(i) / frames));
    Step();
  }
  TouchUp(id, to);
  Step();
}

Vec2 HeadlessApp::ScreenCenterOf(const Node* node) {
  if (!node) return {};
  const auto& rt = node->Rect();
  return rt.LocalToWorld(rt.rect().center());
}

}  // namespace engine
