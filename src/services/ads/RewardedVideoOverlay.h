#pragma once
// What the local ad SDK puts on screen while its "video" plays: a full-screen video break above
// everything that swallows touches, so the game behaves as it does under a real video. It counts
// down to the reward, offers "btn_skip" after a delay (skipping forfeits the reward), and after a
// video watched to the end shows a "reward earned" card that "btn_close" (or a short wait) dismisses.
//
//   sdk.onVideoStarted = [](double s) { RewardedVideoOverlay::Show(s, [] { /* sdk.SkipVideo() */ }); };
//   sdk.onVideoEnded = &RewardedVideoOverlay::OnVideoEnded;
//
// Node names under "OrbiRewardedVideo": "img_video", "img_screen", "txt_countdown", "img_ring",
// "img_progress", "btn_skip", "end_card" ("txt_reward_title", "btn_close").
#include <functional>

#include "engine/Component.h"
#include "engine/Node.h"

namespace engine {
class Image;
namespace ui {
class Text;
}
}  // namespace engine

namespace game {

class RewardedVideoOverlay : public engine::Component {
 public:
  static constexpr const char* kNodeName = "OrbiRewardedVideo";
  static constexpr int kSortingOrder = 30000;
  // The skip button waits this long, or a third of a shorter video.
  static constexpr double kSkipDelaySeconds = 5.0;
  // The reward card closes by itself after this long, so unattended runs go on.
  static constexpr double kEndCardSeconds = 3.0;

  RewardedVideoOverlay() = default;
  RewardedVideoOverlay(const RewardedVideoOverlay& o) : engine::Component(o) {}

  // Covers the screen for a video of `seconds`; `skip` is what the skip button asks of the SDK.
  static void Show(double seconds, std::function<void()> skip = nullptr);
  // The SDK's end of the video: a reward card after a watched one, else the overlay goes at once.
  static void OnVideoEnded(bool rewarded);
  // Removes the overlay, whatever it shows.
  static void Hide();
  static bool IsShown();
  // The overlay while it is shown, for tests.
  static RewardedVideoOverlay* Current();

  static double SkipDelay(double videoSeconds);

  double Remaining() const { return _remaining; }
  bool IsSkipShown() const;
  bool IsEndCardShown() const { return _endCard; }

  void Update() override;

 private:
  void Build();
  void Skip();
  void ShowEndCard();

  static inline engine::NodeHandle _root;

  std::function<void()> _skip;
  double _seconds = 0;
  double _elapsed = 0;
  double _remaining = 0;
  double _endCardElapsed = 0;
  int _shownSecond = -1;
  bool _endCard = false;
  engine::Image* _progress = nullptr;
  engine::Image* _ring = nullptr;
  engine::ui::Text* _countdown = nullptr;
  engine::Node* _skipButton = nullptr;
  engine::Node* _videoParts = nullptr;
  engine::Node* _endCardNode = nullptr;
  engine::Node* _screen = nullptr;
};

}  // namespace game
