#pragma once
// "MainGame": the game screen. The board, the controls and the result view around one
// GameController; opened with a level id under "select_level_id" in the memory cache, or without
// one to resume the saved game. Started directly (`tessel --scene MainGame --level ID`) it boots
// through FakeBootstrap.
namespace game {

inline constexpr const char* kMainGameSceneName = "MainGame";

void RegisterMainGameScene();

}  // namespace game
