/*
 * Holds the registered scene builders and at most two live scenes, the active one and the
 * persistent one, in one shared state object. Load only notes a request; ProcessPendingLoad later
 * hands it to LoadImmediate, which tears down the active scene, runs the builder and tells the
 * listeners. While the builder runs, SceneForNewRoots returns the scene under construction, which
 * is how new roots find their owner. Scenes own their roots through unique_ptr, so moving a root
 * to the persistent scene is a transfer of ownership.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <map>

#include "base/Log.h"
#include "engine/Lifecycle.h"
#include "engine/Listeners.h"
#include "engine/Node.h"

namespace engine {
namespace {
struct SceneState {
  std::map<std::string, SceneManager::Builder, std::less<>> builders;
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> persistent;
  Scene* building = nullptr;
  std::string pending;
  bool hasPending = false;
  ListenerList<const std::string&> listeners{"[SceneManager] Scene-loaded listener"};
};
// Created on first use, so a Register call made during static initialisation of another source
// file finds it ready.
SceneState& S() {
  static SceneState s;
  return s;
}
const std::string kNoScene;
}  // namespace

Node* Scene::FindRoot(std::string_view name) const {
  for (const auto& r : _roots)
    if (r->Name() == name) return r.get();
  return nullptr;
}

void SceneManager::Register(std::string name, Builder builder) { S().builders[std::move(name)] = std::move(builder); }

bool SceneManager::IsRegistered(std::string_view name) { return S().builders.find(name) != S().builders.end(); }

void SceneManager::Load(std::string name) {
  if (!IsRegistered(name)) {
    base::Log::Error("[SceneManager] Scene is not registered: {0}", name);
    return;
  }
  // A second request before the load replaces the first: after Load("A") and Load("B") only B is
  // loaded.
  S().pending = std::move(name);
  S().hasPending = true;
}

bool SceneManager::IsLoadPending() { return S().hasPending; }

namespace {
// Ends only when the list is empty, so it relies on DestroyImmediate taking the root out of its
// scene.
void DestroyRoots(Scene& scene) {
  // Destroy from the last root so indices of the ones still waiting stay valid.
  while (!scene.Roots().empty()) DestroyImmediate(scene.Roots().back().get());
}
}  // namespace

bool SceneManager::LoadImmediate(const std::string& name) {
  auto& s = S();
  auto it = s.builders.find(name);
  if (it == s.builders.end()) {
    base::Log::Error("[SceneManager] Scene is not registered: {0}", name);
    return false;
  }
  if (s.active) {
    DestroyRoots(*s.active);
    detail::FlushDestroyed();
    s.active.reset();
  }
  s.active = std::make_unique<Scene>();
  s.active->_name = name;
  Builder builder = it->second;  // a builder may register scenes
  s.building = s.active.get();
  try {
    builder();
  } catch (...) {
    // A failed builder does not undo the load: roots made before the exception stay, the listeners
    // are told and the result is true.
    base::Log::CurrentException("[SceneManager] Building scene " + name);
  }
  s.building = nullptr;
  base::Log::Info("[SceneManager] Loaded scene {0}", name);
  s.listeners.Invoke(name);
  return true;
}

void SceneManager::ProcessPendingLoad() {
  auto& s = S();
  if (!s.hasPending) return;
  // Cleared before the load, so a Load called by the builder or a listener stays queued for the
  // next call.
  s.hasPending = false;
  // Taken out of the shared state because such a call would overwrite pending while LoadImmediate
  // still refers to the name.
  const std::string name = std::move(s.pending);
  s.pending.clear();
  LoadImmediate(name);
}

// The reference points into the active scene and dies with it, so copy the name to keep it across
// a load.
const std::string& SceneManager::ActiveSceneName() { return S().active ? S().active->Name() : kNoScene; }

Scene* SceneManager::ActiveScene() { return S().active.get(); }

Scene& SceneManager::PersistentScene() {
  auto& s = S();
  if (!s.persistent) {
    s.persistent = std::make_unique<Scene>();
    s.persistent->_name = "DontDestroyOnLoad";
    s.persistent->_persistent = true;
  }
  return *s.persistent;
}

Scene* SceneManager::PersistentSceneIfLoaded() { return S().persistent.get(); }

Scene& SceneManager::SceneForNewRoots() {
  auto& s = S();
  if (s.building) return *s.building;
  if (!s.active) {
    // Nodes made before any scene was loaded (tests, start-up code) go to an unnamed scene.
    s.active = std::make_unique<Scene>();
  }
  return *s.active;
}

void SceneManager::DontDestroyOnLoad(Node* node) {
  if (!node) return;
  Node* root = node->Root();
  Scene& persistent = PersistentScene();
  if (root->_scene == &persistent) return;
  Scene* from = root->_scene;
  if (!from) return;
  auto& roots = from->_roots;
  auto it = std::find_if(roots.begin(), roots.end(), [root](const auto& p) { return p.get() == root; });
  if (it == roots.end()) return;
  // Ownership is taken before the erase; erasing the slot first would delete the node along with
  // its unique_ptr.
  std::unique_ptr<Node> owned = std::move(*it);
  roots.erase(it);
  root->_scene = &persistent;
  persistent._roots.push_back(std::move(owned));
}

std::vector<Scene*> SceneManager::LoadedScenes() {
  std::vector<Scene*> out;
  if (S().active) out.push_back(S().active.get());
  if (S().persistent) out.push_back(S().persistent.get());
  return out;
}

namespace {
// An inactive node hides its whole subtree, so nothing below it is visited.
Node* FindActiveByName(Node* n, std::string_view name) {
  if (!n->ActiveInHierarchy()) return nullptr;
  if (n->Name() == name) return n;
  for (const auto& c : n->Children())
    if (Node* f = FindActiveByName(c.get(), name)) return f;
  return nullptr;
}
// Keeps looking below a node that matches first but lacks the rest: for "A/B", an A without B that
// holds another A with a B still leads to that inner B.
Node* FindActivePath(Node* n, std::string_view first, std::string_view rest) {
  if (!n->ActiveInHierarchy()) return nullptr;
  if (n->Name() == first) {
    Node* f = n->Find(rest);
    if (f && f->ActiveInHierarchy()) return f;
  }
  for (const auto& c : n->Children())
    if (Node* f = FindActivePath(c.get(), first, rest)) return f;
  return nullptr;
}
}  // namespace

Node* SceneManager::FindNode(std::string_view nameOrPath) {
  if (nameOrPath.empty()) return nullptr;
  const auto slash = nameOrPath.find('/');
  for (Scene* s : LoadedScenes()) {
    for (const auto& r : s->Roots()) {
      Node* f = slash == std::string_view::npos
                    ? FindActiveByName(r.get(), nameOrPath)
                    : FindActivePath(r.get(), nameOrPath.substr(0, slash), nameOrPath.substr(slash + 1));
      if (f) return f;
    }
  }
  return nullptr;
}

SceneManager::ListenerId SceneManager::AddSceneLoadedListener(std::function<void(const std::string&)> listener) {
  return static_cast<ListenerId>(S().listeners.AddListener(std::move(listener)));
}

void SceneManager::RemoveSceneLoadedListener(ListenerId id) {
  S().listeners.RemoveListener(static_cast<ListenerList<const std::string&>::ListenerId>(id));
}

// Registered builders and listeners survive this; ClearRegistry drops them.
void SceneManager::UnloadAll() {
  auto& s = S();
  s.hasPending = false;
  s.pending.clear();
  if (s.active) DestroyRoots(*s.active);
  if (s.persistent) DestroyRoots(*s.persistent);
  detail::FlushDestroyed();
  s.active.reset();
  s.persistent.reset();
}

void SceneManager::ClearRegistry() {
  S().builders.clear();
  S().listeners.RemoveAllListeners();
}

}  // namespace engine
