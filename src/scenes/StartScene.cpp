/*
 * Registers a factory that builds a one-node scene, whose component waits 0.15 seconds in a
 * coroutine and then loads SplashScene. The registration has to run before the scene is loaded by
 * name.
 */
#include "scenes/StartScene.h"

#include "base/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace game {

void StartScene::Start() { StartRoutine(Run()); }

engine::Routine StartScene::Run() {
  base::Log::Info("StartScene > Start: {0}", engine::Time::RealtimeSinceStartup());
  co_await engine::WaitSeconds{0.15};
  engine::SceneManager::Load("SplashScene");
  base::Log::Info("StartScene > Splash Loaded: {0}", engine::Time::RealtimeSinceStartup());
}

void RegisterStartScene() {
  engine::SceneManager::Register(kStartSceneName, [] {
    engine::Node* node = engine::Node::Create("StartScene");
    node->AddComponent<StartScene>();
  });
}

}  // namespace game
