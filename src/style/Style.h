#pragma once
// The look shared by our popups: rounded panels and pill buttons from one generated sprite, our
// palette, and builders that name every node after what it is.
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game::style {

inline constexpr engine::Color kPanel{0.98f, 0.97f, 0.94f, 1};
inline constexpr engine::Color kInk{0.16f, 0.17f, 0.23f, 1};
inline constexpr engine::Color kPrimary{0.22f, 0.52f, 0.86f, 1};
inline constexpr engine::Color kSecondary{0.62f, 0.64f, 0.70f, 1};
inline constexpr engine::Color kOnButton{1, 1, 1, 1};
// Settings: a switch button on and off (main menu), a switch row (game screen), an action that
// destroys progress.
inline constexpr engine::Color kSwitchOn = kPrimary;
inline constexpr engine::Color kSwitchOff = kSecondary;
inline constexpr engine::Color kSettingRow{0.89f, 0.90f, 0.93f, 1};
inline constexpr engine::Color kDanger{0.82f, 0.25f, 0.25f, 1};

// Game screen
inline constexpr engine::Color kBarButton{1, 1, 1, 1};                      // the game screen's bar buttons
inline constexpr engine::Color kHeart{0.90f, 0.28f, 0.30f, 1};              // hearts left
inline constexpr engine::Color kHint{0.96f, 0.66f, 0.13f, 1};               // hints left
inline constexpr engine::Color kDpadKey{0.90f, 0.92f, 0.96f, 1};            // the d-pad's keys
inline constexpr engine::Color kGameBackground{0.969f, 0.969f, 0.980f, 1};  // behind the board
inline constexpr engine::Color kCometHalo{1.0f, 0.78f, 0.30f, 0.6f};        // a comet's glow
inline constexpr engine::Color kComet{0.45f, 0.65f, 1.0f, 0.85f};           // a comet's head

// Menus
inline constexpr engine::Color kTopBar{1, 0.99f, 0.97f, 1};                // the main menu's top bar
inline constexpr engine::Color kTabOff = kInk.WithAlpha(0.08f);            // a tab not selected
inline constexpr engine::Color kTabOffText{0.35f, 0.37f, 0.45f, 1};        // its label
inline constexpr engine::Color kScrollTrack = kInk.WithAlpha(0.10f);       // a list's scroll bar
inline constexpr engine::Color kScrollHandle = kPrimary.WithAlpha(0.85f);  // and its handle
inline constexpr engine::Color kTile{1, 1, 1, 1};                          // a level or topic tile
inline constexpr engine::Color kPlaceholder{0.90f, 0.89f, 0.86f, 1};       // a tile whose picture is not in yet
inline constexpr engine::Color kConnector{0.55f, 0.60f, 0.72f, 1};         // the line between tiles
inline constexpr engine::Color kInfo{0.45f, 0.46f, 0.52f, 1};              // a topic's counts
inline constexpr engine::Color kPromoFrame{0.93f, 0.96f, 1.0f, 1};         // a promoted topic
inline constexpr engine::Color kPromoAccent{0.36f, 0.55f, 0.95f, 1};
inline constexpr engine::Color kYear{0.30f, 0.34f, 0.48f, 1};        // the invention timeline's years
inline constexpr engine::Color kTimelineDone{1, 0.91f, 0.76f, 1};    // the timeline up to a solved invention
inline constexpr engine::Color kPageNormal{0.98f, 0.93f, 0.86f, 1};  // the main menu's two pages
inline constexpr engine::Color kPageEvo{0.87f, 0.92f, 0.98f, 1};
inline constexpr engine::Color kMuted{0.80f, 0.81f, 0.85f, 1};  // what is not reached yet: timeline, page dots
// A topic's banner in the top bar: a crisp rounded band in the topic's colour with white text on it,
// the colour darkened where needed until the text reads at kBannerContrast.
inline constexpr engine::Color kBannerText{1, 1, 1, 1};
inline constexpr engine::Color kEvoBanner{0.20f, 0.32f, 0.56f, 1};  // evolution topics have no colour of their own
inline constexpr float kBannerContrast = 4.5f;
inline constexpr engine::Color kLockBadge{0.36f, 0.39f, 0.50f, 1};  // the badge on a locked chain tile

// Popups
inline constexpr engine::Color kDailyToday{0.956f, 0.952f, 0.592f, 1};  // today's daily reward
inline constexpr engine::Color kShadow = kInk.WithAlpha(0.12f);         // under a tile
inline constexpr engine::Color kPictureBack{0.93f, 0.92f, 0.89f, 1};    // behind a level's picture
inline constexpr engine::Color kGold{0.98f, 0.75f, 0.30f, 1};           // stars, the loading dots
inline constexpr engine::Color kTipRow{0.90f, 0.93f, 0.98f, 1};         // a row of the tips list
inline constexpr engine::Color kArtFrame{0.90f, 0.91f, 0.94f, 1};       // around a tutorial picture

// Splash screen
inline constexpr engine::Color kSplashBackground{0.075f, 0.086f, 0.137f, 1};
inline constexpr engine::Color kSplashInk{0.96f, 0.95f, 0.90f, 1};

// Rewarded video
inline constexpr engine::Color kAdBackdrop{0.03f, 0.03f, 0.05f, 0.97f};
inline constexpr engine::Color kAdAccent{0.98f, 0.80f, 0.20f, 1};
inline constexpr engine::Color kAdScreenA{0.16f, 0.30f, 0.62f, 1};  // the video's two colours
inline constexpr engine::Color kAdScreenB{0.45f, 0.22f, 0.58f, 1};
inline constexpr engine::Color kAdDim{1, 1, 1, 0.18f};
inline constexpr engine::Color kAdSkip{0.30f, 0.31f, 0.36f, 1};  // its skip button

inline constexpr float kButtonTextSize = 48;  // MakeButton's label, bold

// A white rounded rectangle with 9-slice borders, tinted by each image that uses it.
std::shared_ptr<engine::Sprite> RoundedSprite();
// A sprite of assets/ui/<file>, loaded once; null, with one warning per file, when the file is
// missing or unreadable.
std::shared_ptr<engine::Sprite> TryUiSprite(const std::string& file, engine::SpriteBorder border = {});
// The same, with the rounded sprite standing in for a missing file, so a screen never loses a
// control to a missing picture.
std::shared_ptr<engine::Sprite> UiSprite(const std::string& file, engine::SpriteBorder border = {});

// WCAG contrast ratio of two opaque colours, 1 to 21.
float ContrastRatio(engine::Color a, engine::Color b);
// `topic` darkened in small steps until kBannerText on it reaches kBannerContrast.
engine::Color BannerColor(engine::Color topic);

// A full-screen popup root under parent: stretched, named, ready for the popup component.
engine::Node* MakeRoot(const std::string& name, engine::Node* parent);
// A centred rounded panel of the given size.
engine::Node* MakePanel(engine::Node* parent, engine::Vec2 size, engine::Vec2 position = {0, 0});
engine::ui::Text* MakeText(engine::Node* parent, const std::string& name, const std::string& text, float size,
                           engine::Color color = kInk);
// A pill button whose label is a child named "txt_" + label name.
engine::ui::Button* MakeButton(engine::Node* parent, const std::string& name, const std::string& labelName,
                               const std::string& label, engine::Color color, engine::Vec2 size);
// The label MakeButton put on the button.
engine::ui::Text* ButtonLabel(const engine::ui::Button* button);

}  // namespace game::style
