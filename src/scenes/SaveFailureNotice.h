#pragma once
// Tells the player, the first time in a session that progress can not be saved (read-only or full
// storage), with a short banner near the bottom of the screen. It takes no touches, goes away on its
// own and play goes on; later failures in the session stay in the log only.
//
//   SaveFailureNotice::Install();   // at boot; again after the application was replaced
#include <string>

#include "base/Connection.h"
#include "game/Signals.h"
#include "engine/Component.h"

namespace engine {
class Node;
}

namespace game {

class SaveFailureNotice : public engine::Component {
 public:
  static constexpr const char* kMessage = "Your progress can't be saved right now";
  static constexpr float kSeconds = 4.0f;
  static constexpr int kSortingOrder = 1001;  // above the popups and the fade

  SaveFailureNotice() = default;
  SaveFailureNotice(const SaveFailureNotice&) = delete;

  // Makes the notice's own canvas (kept across scene loads) once; later calls return it.
  static SaveFailureNotice* Install();

  bool Showing() const;
  // Times the banner came up this session: 0 or 1.
  int TimesShown() const { return _timesShown; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void OnSaveFailed(const RecordSaveFailedSignal& signal);

  engine::Node* _banner = nullptr;  // a child of this node, so it lives as long as the component
  float _left = 0;
  int _timesShown = 0;
  base::Connection _saveFailed;
};

}  // namespace game
