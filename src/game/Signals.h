#pragma once
// Every signal record of the game. Records are small values copied into each call; a record without
// fields means "the thing changed, read it again" (a setting's listeners re-read UserSettingData).
// Who emits and who listens is noted per record.
#include <string>

#include "game/InteractionMode.h"
#include "core/SignalHub.h"
#include "game/Vector2Int.h"

namespace game {

using core::SignalHub;

// GameController on entering the game screen ("ingame-" + pack id); the main menu on topic and back
// navigation ("MainMenu-" / "mainmenu-" + pack id, "mainmenu"). Analytics tracks it.
struct SceneChangedSignal {
  std::string sceneName;
};

// A correct fill (any fill in paper mode) that did not complete the board. Audio, batched.
struct FillCorrectSignal {};

// A wrong fill that left at least one heart. Audio and vibration, batched.
struct FillIncorrectSignal {};

// A mark placed by GameRules.HandleMark. Audio, batched.
struct MarkSignal {};

// A drag selection started on this cell. Vibration.
struct CellSelectionBegan {
  Vector2Int pos;
};

// The current end cell of the drag selection. Vibration.
struct CellSelectionMoved {
  Vector2Int pos;
};

// The drag left the board. Vibration.
struct CellSelectionCanceled {};

// Emitted after the game record is saved. size is the level's row count. Analytics, cloud sync, audio.
struct WinGameSignal {
  int size = 0;
  std::string levelId;
};

// The last heart was lost (instead of FillIncorrectSignal). Analytics, audio, vibration.
struct LoseGameSignal {
  int size = 0;
  std::string levelId;
};

// Replay chosen; the game record is saved and the scene reload requested. Analytics.
struct ReplayGameSignal {
  int size = 0;
  std::string levelId;
};

// Whether a rewarded video was ready when the game-over popup opened. Analytics.
struct ContinueAdReadySignal {
  bool ready = false;
};

// Whether a rewarded video was ready when the watch-ad-for-hint popup opened. Analytics.
struct HintAdReadySignal {
  bool ready = false;
};

// The list button of the game-over popup or the result view. The ad job's rating check, batched.
struct ResultListPressedSignal {};

// The next-level button of the result view. The ad job's rating check, batched.
struct ResultNextLevelPressedSignal {};

// A setting changed and was saved; key is its member name in the settings record (data/SettingsTable.h
// lists the keys). The settings popups and the highlight colour picker emit it. The board view (colour
// mode, highlight colour, auto check), the game screen (d-pad, colour mode), audio (sound, music)
// and the in-game settings popup (highlight colour) listen for their keys.
struct SettingChangedSignal {
  std::string key;
};

// GameController switched to a different interaction mode. Audio.
struct InteractionModeChangedSignal {
  InteractionMode mode = InteractionMode::Drag;
};

// Every click of a button carrying a ButtonPressedEventEmitter, with its configured name. Analytics
// (direct) and audio (batched).
struct ButtonPressedSignal {
  std::string buttonName;
};

// A record file could not be written (read-only or full storage); fileName is the file's name. The
// record writer, handed to the main thread, once per failed write. The save-failure notice listens.
struct RecordSaveFailedSignal {
  std::string fileName;
};

}  // namespace game
