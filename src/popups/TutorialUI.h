#pragma once
// A tutorial overlay: a dark cover over the screen and a panel of pages (picture, title, a few
// sentences). The panel's animator steps the pages: Next() fires its "next" trigger, and each page's
// clip points the trigger at the page after it. The last page's button closes the overlay.
//
//   TutorialUI* ui = config.Show(screen);         // built, Show() already running
//   ui->OnClosed.AddListener([] { ... });          // after the overlay is gone
//
// Node names: "img_black_cover", "panel", "panel/pages/page_N" ("img_art", "txt_title", "txt_text"),
// "panel/dots/dot_N", "panel/btn_next", "panel/btn_done", "panel/btn_close".
#include <future>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Component.h"
#include "engine/Texture.h"
#include "engine/ui/Event.h"

namespace engine {
class CanvasGroup;
class Image;
class Node;
namespace ui {
class Animator;
class Button;
}  // namespace ui
}  // namespace engine

namespace game {

class TutorialConfig;

class TutorialUI : public engine::Component {
 public:
  static constexpr const char* kNextTrigger = "next";
  static constexpr float kCoverAlpha = 0.85f;
  // Text sizes (layout units): the tutorial's name, a page's title (bold) and its text.
  static constexpr float kNameSize = 40, kTitleSize = 70, kTextSize = 50;
  // Button labels (style::MakeButton's bold text).
  static constexpr const char* kNextLabel = "Next";
  static constexpr const char* kDoneLabel = "Got it!";
  static constexpr const char* kCloseLabel = "X";
  static constexpr float kShowSeconds = 0.25f;
  static constexpr float kHideSeconds = 0.15f;
  static constexpr float kPanelScaleFrom = 0.85f;

  // Runs after the overlay has been removed.
  engine::ui::Event<> OnClosed;
  // false: Hide() removes the overlay at once.
  bool hideAnim = true;

  // What the overlay animates and binds. An overlay of its own (a config's tutorialUI builder) hands
  // over what it has; a missing button is simply not bound.
  struct Parts {
    engine::Image* cover = nullptr;
    engine::CanvasGroup* panel = nullptr;
    engine::ui::Animator* animator = nullptr;
    engine::Node* pages = nullptr;
    engine::ui::Button* next = nullptr;
    engine::ui::Button* done = nullptr;
    engine::ui::Button* close = nullptr;
    auto Tie() { return std::tie(cover, panel, animator, pages, next, done, close); }
  };

  explicit TutorialUI(const Parts& parts) : _parts(parts) {}
  // A copy carries no pending pictures: copy an overlay once they are in (LoadPendingPictures).
  TutorialUI(const TutorialUI& o) : engine::Component(o), hideAnim(o.hideAnim), _parts(o._parts) {}

  // The overlay of a tutorial's pages under parent, shown at once.
  static TutorialUI* Build(engine::Node* parent, const TutorialConfig& config);
  // Starts decoding the pictures of a tutorial about to be shown, so its overlay finds them ready.
  // Only the last tutorial prefetched is kept.
  static void Prefetch(const TutorialConfig& config);
  // Without threads the prefetched pictures decode when they are shown; the browser's idle time can
  // decode them sooner, one a call. False when none is left waiting.
  static bool DecodeOnePrefetched();
  // Whether a prefetched picture is still waiting to decode (cheap: for every frame).
  static bool DecodeWaiting();
  // The texts of a tutorial about to be shown under parent, for WarmPrefetchedTexts; only the last is
  // kept.
  static void PrefetchTexts(const TutorialConfig& config, engine::Node* parent);
  static bool TextsWaiting();
  // Lays the prefetched tutorial's texts out in a hidden overlay thrown away after, so their glyphs
  // are in the atlas (and uploaded) when the overlay opens: for the browser's idle time.
  static void WarmPrefetchedTexts();
  // The clip name of page `index` ("page_0", ...).
  static std::string PageClip(int index);

  void Show();
  void Hide();
  void Next();
  void OnNextPressed();
  void OnDonePressed();
  void OnClosePressed();

  int PageCount() const { return _pageCount; }
  // Shows the page pictures still waiting for their frame.
  void LoadPendingPictures();

  struct PendingPicture {
    engine::Ref<engine::Image> image;
    std::string path;  // under the assets folder
    // Decoding on another thread since the overlay was built; not valid when the picture was in
    // memory already (or has no file).
    std::future<std::optional<engine::Texture::Decoded>> decoding;
  };
  // The page the animator last moved to.
  int CurrentPage() const;
  bool IsClosing() const { return _closing; }

 protected:
  void Awake() override;
  void Update() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  void Close();
  // live: a shown overlay (its pictures decode, it shows); otherwise only its nodes.
  static TutorialUI* Make(engine::Node* parent, const TutorialConfig& config, bool live);
  static void StartDecoding(PendingPicture& p);
  static void ShowPicture(PendingPicture& p);

  Parts _parts;
  int _pageCount = 0;
  bool _closing = false;
  std::vector<PendingPicture> _pendingPictures;
};

}  // namespace game
