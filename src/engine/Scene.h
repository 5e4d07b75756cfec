#pragma once
// Scenes by name. A scene is a builder function that creates root nodes (Node::Create(name) with no
// parent). Load(name) takes effect at the end of the frame: the current scene's roots are destroyed,
// except those moved to the persistent scene with DontDestroyOnLoad, and the new scene is built.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Recycler.h"

namespace engine {

class Node;

class Scene {
 public:
  const std::string& Name() const { return _name; }
  const NodeList& Roots() const { return _roots; }
  bool IsPersistent() const { return _persistent; }
  // The first root with that name.
  Node* FindRoot(std::string_view name) const;

 private:
  friend class SceneManager;
  friend class Node;
  friend struct NodeAccess;
  std::string _name;
  bool _persistent = false;
  NodeList _roots;
};

class SceneManager {
 public:
  using Builder = std::function<void()>;
  using ListenerId = int;

  static void Register(std::string name, Builder builder);
  static bool IsRegistered(std::string_view name);
  // Queues a load for the end of this frame. An unknown name is logged and ignored.
  static void Load(std::string name);
  // Loads now (start-up, tests). Do not call from inside a component hook of the scene being replaced.
  static bool LoadImmediate(const std::string& name);
  static bool IsLoadPending();
  static const std::string& ActiveSceneName();
  static Scene* ActiveScene();
  // The scene of objects that survive loads ("DontDestroyOnLoad").
  static Scene& PersistentScene();
  static Scene* PersistentSceneIfLoaded();
  // Moves the node's root into the persistent scene.
  static void DontDestroyOnLoad(Node* node);
  // The active scene (if any) first, then the persistent scene.
  static std::vector<Scene*> LoadedScenes();
  template <class F>
  static void ForEachRoot(F&& f);

  // The first active node with that name (depth first over the loaded scenes), or with that path
  // ("A/B/C": a node named A anywhere, then children B and C).
  static Node* FindNode(std::string_view nameOrPath);

  static ListenerId AddSceneLoadedListener(std::function<void(const std::string&)> listener);
  static void RemoveSceneLoadedListener(ListenerId id);

  // Frame loop / shutdown.
  static void ProcessPendingLoad();
  static void UnloadAll();
  static void ClearRegistry();

  // Where Node::Create puts new roots.
  static Scene& SceneForNewRoots();
};

template <class F>
void SceneManager::ForEachRoot(F&& f) {
  for (Scene* s : LoadedScenes())
    for (std::size_t i = 0; i < s->Roots().size(); ++i) f(s->Roots()[i].get());
}

}  // namespace engine
