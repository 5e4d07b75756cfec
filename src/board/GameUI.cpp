/*
 * Builds the on-screen controls of the puzzle screen and turns their presses into events for the
 * game controller. Create makes the whole node tree once, with two sizes of the d-pad and action
 * block; Setup then binds the level, inventory and settings, and LayOut picks one size and fits it
 * to the panel. Presses on d-pad keys pass through OnDpadHolding, which tells a tap from a hold,
 * to DpadAction, which raises the cursor move and, while Fill or Mark is down, the cell action as
 * well. The events carry no action type, so listeners read it from GetActionType. Bottom-bar
 * buttons change scene, open popups or share a screenshot, with the longer jobs run as coroutines.
 */
#include "board/GameUI.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/Locator.h"
#include "base/Log.h"
#include "board/BoardUI.h"
#include "board/ResultArt.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "core/MemCache.h"
#include "core/Runner.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "data/SettingsTable.h"
#include "records/UserInventoryData.h"
#include "data/UserSettingData.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Assets.h"
#include "platform/Files.h"
#include "platform/Screen.h"
#include "platform/Share.h"
#include "records/RemoteConfigData.h"
#include "popups/DailyRewardPopup.h"
#include "popups/FadeScreen.h"
#include "popups/PopupSystem.h"
#include "popups/TipsSelectionPopup.h"
#include "popups/TutorialConfigs.h"
#include "popups/TutorialUI.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/LevelRuntimeData.h"
#include "services/DeploymentSettings.h"
#include "style/ButtonPressed.h"
#include "style/Style.h"

namespace game {
namespace {

// Heights of the strips above and below the control block, in layout units before panel scaling.
// LayOut subtracts both from the panel height to find the room for the d-pad and action keys.
constexpr float kStatusHeight = 130;
constexpr float kBarHeight = 150;

// Both anchors collapse to one point, so size is the node's real size and pos is the offset of its
// centre from that point of the parent. Positive y goes up, so callers placing something below a
// top anchor pass a negative y.
engine::Node* Place(engine::Node* node, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size) {
  auto& rt = node->Rect();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return node;
}

engine::Image* Icon(engine::Node* parent, const char* name, const char* file, float side, engine::Color color) {
  auto* node = engine::Node::Create(name, parent);
  node->Rect().sizeDelta = {side, side};
  auto* img = node->AddComponent<engine::Image>(style::UiSprite(file), color);
  // The icon lies over a button, so it must not take the press meant for the button beneath it.
  img->raycastTarget = false;
  return img;
}

// A round button with a white icon; bubbles while pressed and announces its name when clicked.
engine::ui::Button* RoundButton(engine::Node* parent, const char* name, const char* icon, float side,
                                engine::Color background) {
  auto* node = engine::Node::Create(name, parent);
  node->Rect().sizeDelta = {side, side};
  auto* bg = node->AddComponent<engine::Image>(style::UiSprite("btn_round.png"), background);
  auto* button = node->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(bg);
  node->AddComponent<ButtonBubbleAnimation>();
  node->AddComponent<ButtonPressedEventEmitter>(name);
  // The icon fills 55% of the button. On the bar-button background it takes the primary colour; on
  // another background, such as the next button's, it is white.
  Icon(node, "icon", icon, side * 0.55f, background == style::kBarButton ? style::kPrimary : engine::Color{1, 1, 1, 1});
  return button;
}

// A key that reports press and release (the d-pad and the action buttons).
engine::ui::Button* HoldKey(engine::Node* parent, const std::string& name, std::shared_ptr<engine::Sprite> sprite,
                            engine::Vec2 size, engine::Color color) {
  auto* node = engine::Node::Create(name, parent);
  node->Rect().sizeDelta = size;
  // The sprite may be null: the Fill and Mark keys start without a picture and get one from
  // SetActionType.
  auto* img = node->AddComponent<engine::Image>(std::move(sprite), color);
  auto* button = node->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(img);
  button->transition = engine::ui::Selectable::Transition::None;
  // Parts::Build fetches this component straight after creation to attach its press and release
  // handlers, so it has to be on every key made here.
  node->AddComponent<ButtonPressed>();
  node->AddComponent<ButtonBubbleAnimation>();
  node->AddComponent<ButtonPressedEventEmitter>(name);
  return button;
}

// Four corner brackets: the whole-board button's picture, drawn once.
std::shared_ptr<engine::Sprite> WholeBoardIcon() {
  // The static is initialised on the first call and shared by later ones. A null result from a
  // failed texture is kept too, so drawing is not tried again.
  static const std::shared_ptr<engine::Sprite> sprite = [] {
    constexpr int kSide = 64, kArm = 22, kThick = 8;
    std::vector<std::uint8_t> rgba(kSide * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // Distances to the nearest vertical and horizontal edge fold the four corners into one
        // test. Pixel (60, 10) gives dx 3 and dy 10, inside an 8-thick, 22-long arm, so it is
        // drawn; (32, 0) gives dx 31 and dy 0, so the middle of the top edge stays empty.
        const int dx = std::min(x, kSide - 1 - x), dy = std::min(y, kSide - 1 - y);
        const bool on = (dx < kThick && dy < kArm) || (dy < kThick && dx < kArm);
        std::uint8_t* p = rgba.data() + (y * kSide + x) * 4;
        // Every pixel is white and only alpha carries the shape, which leaves the colour to the
        // tint of the image that shows it.
        p[0] = p[1] = p[2] = 255;
        p[3] = on ? 255 : 0;
      }
    auto texture = engine::Texture::FromRgba(kSide, kSide, rgba.data(), "icon_whole_board");
    return texture ? engine::Sprite::Create(texture, {}, "icon_whole_board") : nullptr;
  }();
  return sprite;
}

// Drops a leading "ui/" because UiSprite is given names without that folder:
// "ui/btn_fill_normal.png" becomes "btn_fill_normal.png". A path that does not start with it is
// passed on unchanged.
std::shared_ptr<engine::Sprite> ConfigSprite(const std::string& relative) {
  // Config paths are relative to the assets folder ("ui/btn_fill_normal.png").
  const std::string prefix = "ui/";
  return style::UiSprite(relative.rfind(prefix, 0) == 0 ? relative.substr(prefix.size()) : relative);
}

}  // namespace

// Nested in GameUI so that the handlers it creates can reach the private OnDpadHolding.
struct GameUI::Parts {
  // Builds one control variant: a d-pad cross on the left and the two action buttons on the right.
  static GameControlUI Build(GameUI* ui, engine::Node* parent, const char* name, float key, float action, float width) {
    GameControlUI c;
    c.root = engine::Node::Create(name, parent);
    // Anchored along the parent's whole top edge, so a width delta of 0 means the full parent
    // width and the block hangs downwards from there.
    c.root->Rect().anchorMin = {0, 1};
    c.root->Rect().anchorMax = {1, 1};
    c.root->Rect().pivot = {0.5f, 1};
    // The taller of the d-pad cross and the action keys with their margin decides the height. Key
    // 118 and action 200 give max(365.8, 250) = 365.8; key 140 and action 236 give 434. LayOut
    // scales the block by this value.
    c.height = std::max(key * 3.1f, action * 1.25f);
    c.root->Rect().sizeDelta = {0, c.height};

    c.dPad = engine::Node::Create("dpad", c.root);
    Place(c.dPad, {0, 0.5f}, {width * 0.27f, 0}, {key * 3.1f, key * 3.1f});
    struct Key {
      const char* name;
      engine::Vec2 offset;
      float rotation;
      Direction direction;
    };
    // Offsets here are in layout space, where y grows upwards, unlike the cell offsets in
    // DpadAction. The arrow picture points up at rotation 0, and 90 turns it to the left.
    const Key keys[] = {{"maingame_btn_dpad_top", {0, 1}, 0, Top},
                        {"maingame_btn_dpad_bottom", {0, -1}, 180, Bottom},
                        {"maingame_btn_dpad_left", {-1, 0}, 90, Left},
                        {"maingame_btn_dpad_right", {1, 0}, -90, Right}};
    for (const Key& k : keys) {
      auto* button = HoldKey(ui->Node() ? c.dPad : c.dPad, k.name, style::UiSprite("dpad_button.png"), {key, key},
                             style::kDpadKey);
      // Each key sits 1.03 key sides from the centre. With key 118 that is 121.54, so the cross
      // spans about 361 units and stays inside the 365.8 square made for it.
      button->Node()->Rect().anchoredPosition = {k.offset.x * key * 1.03f, k.offset.y * key * 1.03f};
      auto* arrow = Icon(button->Node(), "arrow", "dpad_arrow.png", key * 0.5f, style::kInk);
      arrow->Node()->Rect().localRotation = k.rotation;
      // Copied by value for the handlers, since k refers to a table that is gone once Build
      // returns, while the handlers live as long as the key.
      const Direction d = k.direction;
      auto* pressed = button->Node()->GetComponent<ButtonPressed>();
      pressed->OnPressed.Add(base::Delegate<void()>([ui, d] { ui->OnDpadHolding(d, true); }));
      pressed->OnReleased.Add(base::Delegate<void()>([ui, d] { ui->OnDpadHolding(d, false); }));
    }

    auto* fill = HoldKey(c.root, "maingame_btn_fill", nullptr, {action, action}, {1, 1, 1, 1});
    Place(fill->Node(), {0, 0.5f}, {width * 0.60f, 0}, {action, action});
    c.imgButtonFill = fill->Node()->GetComponent<engine::Image>();
    auto* fillPressed = fill->Node()->GetComponent<ButtonPressed>();
    fillPressed->OnPressed.Add(base::Delegate<void()>([ui] { ui->OnFillPressed(); }));
    fillPressed->OnReleased.Add(base::Delegate<void()>([ui] { ui->OnFillReleased(); }));

    auto* mark = HoldKey(c.root, "maingame_btn_mark", nullptr, {action, action}, {1, 1, 1, 1});
    // The centres of Fill and Mark are 1.1 action sides apart: for 200-unit keys that is 220,
    // which leaves a gap of 20.
    Place(mark->Node(), {0, 0.5f}, {width * 0.60f + action * 1.1f, 0}, {action, action});
    c.imgButtonMark = mark->Node()->GetComponent<engine::Image>();
    auto* markPressed = mark->Node()->GetComponent<ButtonPressed>();
    markPressed->OnPressed.Add(base::Delegate<void()>([ui] { ui->OnMarkPressed(); }));
    markPressed->OnReleased.Add(base::Delegate<void()>([ui] { ui->OnMarkReleased(); }));
    return c;
  }
};

// Only builds nodes and wires buttons; positions that depend on the screen, the data bindings and
// the Fill and Mark pictures come with Setup. The board may be null, in which case the buttons
// that use it skip the board call.
GameUI* GameUI::Create(engine::Node* parent, BoardUI* board) {
  auto* root = engine::Node::Create("GameUI", parent);
  root->Rect().Stretch();
  auto* ui = root->AddComponent<GameUI>();
  ui->_board = board;
  ui->_root = root;

  auto* back = RoundButton(root, "btn_back", "icon_back.png", 130, style::kBarButton);
  back->onClick.AddListener([ui] { ui->OnBackPressed.InvokeForward("[GameUI] OnBackPressed"); });
  ui->_backButton = back->Node();

  // The whole board at a glance on boards that zoom; beside the back button in the corner.
  auto* fit = engine::Node::Create("btn_fit", root);
  fit->Rect().sizeDelta = {104, 104};
  auto* fitBg = fit->AddComponent<engine::Image>(style::UiSprite("btn_round.png"), style::kBarButton);
  auto* fitButton = fit->AddComponent<engine::ui::Button>();
  fitButton->SetTargetGraphic(fitBg);
  fit->AddComponent<ButtonBubbleAnimation>();
  fit->AddComponent<ButtonPressedEventEmitter>("btn_fit");
  auto* fitIcon = engine::Node::Create("icon", fit);
  fitIcon->Rect().sizeDelta = {56, 56};
  fitIcon->AddComponent<engine::Image>(WholeBoardIcon(), style::kPrimary)->raycastTarget = false;
  fitButton->onClick.AddListener([ui] {
    if (ui->_board) ui->_board->ToggleWholeBoard();
  });
  ui->_fitButton = fit;

  // Everything below the board hangs from one node placed at the control position in Setup.
  auto* controls = engine::Node::Create("GameControls", root);
  // Anchor and pivot are both the top left corner, so LayOut can scale the panel without moving
  // its start position.
  controls->Rect().anchorMin = controls->Rect().anchorMax = {0, 1};
  controls->Rect().pivot = {0, 1};
  ui->_controlRoot = controls;

  auto* status = engine::Node::Create("StatusRow", controls);
  status->Rect().anchorMin = {0, 1};
  status->Rect().anchorMax = {1, 1};
  status->Rect().pivot = {0.5f, 1};
  status->Rect().sizeDelta = {0, kStatusHeight};
  ui->_statusRow = status;

  ui->_heartGroup = engine::Node::Create("heart_group", status);
  Place(ui->_heartGroup, {0, 0.5f}, {150, 0}, {240, 110});
  auto* heartIcon = Icon(ui->_heartGroup, "icon_heart", "heart.png", 96, {1, 1, 1, 1});
  heartIcon->Node()->Rect().anchoredPosition = {-60, 0};
  // The text shown until the first UpdateHeart call.
  ui->_heartText = style::MakeText(ui->_heartGroup, "txt_heart", "X3", 60, style::kHeart);
  ui->_heartText->bold = true;
  ui->_heartText->alignment = engine::ui::TextAnchor::MiddleLeft;
  Place(ui->_heartText->Node(), {0.5f, 0.5f}, {50, 0}, {140, 100});

  auto* color = RoundButton(status, "btn_color", "icon_color_on.png", 110, style::kBarButton);
  Place(color->Node(), {1, 0.5f}, {-400, 0}, {110, 110});
  ui->_imgSwitchColorActive = color->Node()->Find("icon")->GetComponent<engine::Image>();
  // RoundButton tinted this icon with the primary colour; white restores the picture's own
  // colours.
  ui->_imgSwitchColorActive->color = {1, 1, 1, 1};
  // A second icon on the same button, at the same place. UpdateSwitchColorMode keeps exactly one
  // of the two active.
  ui->_imgSwitchColorDeactive = Icon(color->Node(), "icon_off", "icon_color_off.png", 60, style::kPrimary);
  color->onClick.AddListener([ui] { ui->OnSwitchColorPressed(); });
  ui->_colorButton = color->Node();

  // Undo and redo between the hearts and the colour button.
  struct HistoryButton {
    const char* name;
    std::shared_ptr<engine::Sprite> icon;
    float x;
    base::DelegateList<void()>* event;
  };
  // The table points at the event members of ui, not at copies, so listeners added after Create
  // are reached as well.
  const HistoryButton history[] = {{"btn_undo", result_art::UndoIcon(), 390, &ui->OnUndoPressed},
                                   {"btn_redo", result_art::RedoIcon(), 520, &ui->OnRedoPressed}};
  for (const HistoryButton& h : history) {
    auto* node = engine::Node::Create(h.name, status);
    Place(node, {0, 0.5f}, {h.x, 0}, {110, 110});
    auto* bg = node->AddComponent<engine::Image>(style::UiSprite("btn_round.png"), style::kBarButton);
    auto* button = node->AddComponent<engine::ui::Button>();
    button->SetTargetGraphic(bg);
    node->AddComponent<ButtonBubbleAnimation>();
    node->AddComponent<ButtonPressedEventEmitter>(h.name);
    auto* icon = engine::Node::Create("icon", node);
    icon->Rect().sizeDelta = {72, 72};
    icon->AddComponent<engine::Image>(h.icon, style::kPrimary)->raycastTarget = false;
    // The click handler outlives the table, so it takes its own copy of the event pointer and of
    // the tag string.
    auto* event = h.event;
    const std::string tag = std::string("[GameUI] ") + h.name;
    button->onClick.AddListener([event, tag] { event->InvokeForward(tag.c_str()); });
    (h.event == &ui->OnUndoPressed ? ui->_undoButton : ui->_redoButton) = button;
  }
  // Nothing can be undone at the start. This has to follow the loop, because UpdateHistory uses
  // both buttons without a null check.
  ui->UpdateHistory(false, false);

  auto* hint = engine::Node::Create("btn_hint", status);
  Place(hint, {1, 0.5f}, {-190, 0}, {280, 116});
  auto* hintBg = hint->AddComponent<engine::Image>(style::UiSprite("btn_pill.png", {50, 50, 50, 50}), style::kHint);
  // Sliced drawing with the 50-unit borders given above keeps the round ends of the pill in shape
  // while its middle stretches to 280 units.
  hintBg->type = engine::Image::Type::Sliced;
  auto* hintButton = hint->AddComponent<engine::ui::Button>();
  hintButton->SetTargetGraphic(hintBg);
  hint->AddComponent<ButtonBubbleAnimation>();
  hint->AddComponent<ButtonPressedEventEmitter>("btn_hint");
  hintButton->onClick.AddListener([ui] { ui->OnHintPressed.InvokeForward("[GameUI] OnHintPressed"); });
  Icon(hint, "icon_hint", "icon_hint.png", 78, {1, 1, 1, 1})->Node()->Rect().anchoredPosition = {-80, 0};
  ui->_hintText = style::MakeText(hint, "txt_hint", "HINT\n0", 40, {1, 1, 1, 1});
  ui->_hintText->bold = true;
  ui->_hintText->lineSpacing = 0.9f;
  Place(ui->_hintText->Node(), {0.5f, 0.5f}, {36, 0}, {170, 104});
  ui->_hintButton = hint;

  auto* group = engine::Node::Create("ControlGroup", controls);
  group->Rect().anchorMin = {0, 1};
  group->Rect().anchorMax = {1, 1};
  group->Rect().pivot = {0.5f, 1};
  // The canvas group covers the d-pad and action keys only. The status row and the bottom bar are
  // its siblings, so SetInteractable leaves hints, undo and navigation alone.
  ui->_controlGroup = group->AddComponent<engine::CanvasGroup>();
  const float width = VisualHelper::kDesignResolution.x;
  // The two numbers are the d-pad key side and the action key side. Both variants exist from the
  // start and receive the same sprite and visibility updates, so LayOut can switch between them by
  // activating one root.
  ui->_controlUIGroup_9_16 = Parts::Build(ui, group, "ControlUI_9_16", 118, 200, width);
  ui->_controlUIGroup_9_16_Taller = Parts::Build(ui, group, "ControlUI_9_16_Taller", 140, 236, width);

  auto* bar = engine::Node::Create("BottomBar", controls);
  // Anchored to the bottom edge of the controls node, so the bar follows the panel height that
  // LayOut sets.
  bar->Rect().anchorMin = {0, 0};
  bar->Rect().anchorMax = {1, 0};
  bar->Rect().pivot = {0.5f, 0};
  bar->Rect().sizeDelta = {0, kBarHeight};
  ui->_bottomBar = bar;
  struct BarButton {
    const char* name;
    const char* icon;
    void (GameUI::*action)();
  };
  const BarButton buttons[] = {{"btn_list", "icon_list.png", &GameUI::OnListPressed},
                               {"btn_tips", "icon_tips.png", &GameUI::OnTipsPressed},
                               {"btn_share", "icon_share.png", &GameUI::OnSharePressed},
                               {"btn_settings", "icon_settings.png", &GameUI::OnInGameSettingPressed},
                               {"btn_next", "icon_next.png", &GameUI::OnNextLevelPressed}};
  const int n = static_cast<int>(std::size(buttons));
  for (int i = 0; i < n; ++i) {
    auto* b = RoundButton(bar, buttons[i].name, buttons[i].icon, 124, i == n - 1 ? style::kPrimary : style::kBarButton);
    // Anchors at the centre of equal shares: five buttons stand at 0.1, 0.3, 0.5, 0.7 and 0.9 of
    // the bar width, whatever that width is.
    Place(b->Node(), {(i + 0.5f) / n, 0.5f}, {0, 0}, {124, 124});
    auto action = buttons[i].action;
    b->onClick.AddListener([ui, action] { (ui->*action)(); });
  }
  return ui;
}

// The order matters: LayOut reads the visual helper and the level size, and the update calls near
// the end read the user settings, so these are fetched first. Without a data system the
// setting-dependent parts fall back to their defaults.
void GameUI::Setup(const LevelRuntimeData& levelRuntime) {
  _visualHelper = base::Locator<VisualHelper>::Instance();
  _levelRows = levelRuntime.size.y;
  _levelColumns = levelRuntime.size.x;
  auto* data = base::Locator<DataSystem>::Instance();
  if (data) {
    _userInventory = &data->Get<UserInventoryData>();
    _userSetting = &data->Get<UserSettingData>();
    // The check keeps a repeated Setup from connecting the inventory handler a second time.
    if (!_onInventory.Connected())
      _onInventory = _userInventory->OnDataChanged.Connect(base::Delegate<void()>(this, &GameUI::OnInventoryChanged));
  } else {
    base::Log::Error("[GameUI] no data system: counters and settings stay at their defaults");
  }
  LayOut();

  // Paper mode plays without hearts, hints or the colour switch, so their groups are hidden;
  // ShowDialogs also skips the daily reward in this mode.
  const bool paper = _userSetting && _userSetting->paperMode;
  _heartGroup->SetActive(!paper);
  _colorButton->SetActive(!paper);
  _hintButton->SetActive(!paper);

  // Uncovers the screen after the layout is done; this is the counterpart of the FadeIn in
  // LoadScene.
  if (auto* fade = base::Locator<FadeScreen>::Instance()) fade->FadeOut(nullptr);

  _settingChanged = core::SignalHub::Bind<SettingChangedSignal>(this, &GameUI::OnSettingChanged);
  // The setting signal reports later changes only, so the current values are applied once by hand
  // here. SetActionType also gives the Fill and Mark keys their first pictures.
  UpdateDpadVisibility();
  SetActionType(ActionType::Fill);
  UpdateSwitchColorMode();
  StartRoutine(ShowDialogs());
}

void GameUI::LayOut() {
  if (!_visualHelper) return;
  const VisualHelper& vh = *_visualHelper;
  // The back button sits in the empty corner above the row clues and left of the column clues; on
  // boards that zoom it moves up for the whole-board button below it.
  const bool zooms = _levelColumns > 10;
  const float cornerX = vh.HorizontalHintStartPos.x + vh.HorizontalHintWidth * 0.5f;
  // The anchor is the top edge, so distances down are negative. On a zooming board the centres lie
  // at 0.3 and 0.74 of the clue height: with a height of 300 they are 132 apart, more than the 117
  // that the two half sizes (65 + 52) need.
  Place(_backButton, {0, 1}, {cornerX, -vh.VerticalHintHeight * (zooms ? 0.3f : 0.5f) - vh.SafeAreaTop}, {130, 130});
  _fitButton->SetActive(zooms);
  Place(_fitButton, {0, 1}, {cornerX, -vh.VerticalHintHeight * 0.74f - vh.SafeAreaTop}, {104, 104});

  // The controls are laid out for the design width; a narrower panel (beside a landscape board)
  // shows them scaled down whole.
  const float fitWidth = std::min(1.0f, vh.GameUISize.x / VisualHelper::kDesignResolution.x);
  // A panel width of zero or less falls back to scale 1, which keeps the divisions below valid.
  const float panelScale = fitWidth > 0 ? fitWidth : 1.0f;
  // Sizes inside the panel are counted before scaling, so they are divided by the scale: a panel
  // 600 high at scale 0.5 holds 1200 units, which shrink back to 600 on screen.
  const float available = std::max(vh.GameUISize.y, 0.0f) / panelScale;
  auto& rt = _controlRoot->Rect();
  rt.anchoredPosition = vh.GameUIStartPos;
  rt.localScale = {panelScale, panelScale};
  rt.sizeDelta = {vh.GameUISize.x / panelScale, available};

  // 0.5625 is 9:16, and the 0.01 keeps a screen of about that ratio from counting as taller
  // through rounding. Levels under 25 rows use the larger keys on any screen.
  const bool taller = vh.ScreenRatio + 0.01f < 0.5625f || _levelRows < 25;
  _activeControlUI = taller ? &_controlUIGroup_9_16_Taller : &_controlUIGroup_9_16;
  _controlUIGroup_9_16_Taller.root->SetActive(taller);
  _controlUIGroup_9_16.root->SetActive(!taller);

  // The space between the status row and the bottom bar holds the controls, centred, and shrunk
  // only when a tall board leaves less room than the variant needs.
  const float room = std::max(available - kStatusHeight - kBarHeight, 1.0f);
  // Never wider than the screen: the block is laid out for the full design width.
  const float scale = std::clamp(room / _activeControlUI->height, 0.55f, 1.0f);
  // The group stretches across the panel, so its width delta is relative to the panel's width. A
  // panel 300 units wider than the design gets -300, which brings the block back to the design
  // width; a narrower one was already scaled to fit and gets 0.
  auto& group = _controlGroup->Node()->Rect();
  // The block keeps the design width, centred: a wider panel (a tablet) would leave it to the left.
  group.sizeDelta = {std::min(0.0f, VisualHelper::kDesignResolution.x - rt.sizeDelta.x), _activeControlUI->height};
  group.localScale = {scale, scale};
  // An available height of 900 leaves room 620; a block of 434 keeps scale 1 and starts at -130 -
  // 93 = -223, centred. With room 300 the scale is about 0.69, the block fills the room and the
  // extra offset is 0. The scale stops at 0.55.
  const float used = _activeControlUI->height * scale;
  group.anchoredPosition = {0, -kStatusHeight - std::max(0.0f, (room - used) * 0.5f)};
  // Scaling about the top edge keeps it below the status row; x is centred by the pivot.
  group.pivot = {0.5f, 1};
}

void GameUI::UpdateHeart(int heart, bool anim) {
  // Negative counts are shown as X0.
  const int shown = std::max(heart, 0);
  if (!anim) {
    _heartText->SetText("X" + std::to_string(shown));
    return;
  }
  // Ends a pulse still running on the group and resets its scale, which may have been left between
  // 1 and 1.1, so that the new pulse starts from the normal size.
  engine::Tweens::KillNode(_heartGroup);
  _heartGroup->Rect().localScale = {1, 1};
  auto seq = engine::Tweens::NewSequence();
  seq.Append(engine::Tweens::Scale(_heartGroup, 1.1f, 0.2f));
  seq.Append(engine::Tweens::Scale(_heartGroup, 1.0f, 0.2f));
  // The number changes when the pulse ends, 0.4 seconds after the call. The count is captured by
  // value, so it is the one this call was given.
  seq.AppendCallback([this, shown] { _heartText->SetText("X" + std::to_string(shown)); });
  seq.SetLink(_heartGroup);
}

void GameUI::UpdateHistory(bool canUndo, bool canRedo) {
  for (auto [button, can] : {std::pair{_undoButton, canUndo}, std::pair{_redoButton, canRedo}}) {
    button->SetInteractable(can);
    // The icon fades with the button: a greyed arrow reads as "nothing to take back".
    if (auto* icon = button->Node()->Find("icon")) icon->GetComponent<engine::Image>()->color.a = can ? 1.0f : 0.35f;
  }
}

void GameUI::UpdateHint(int hint) { _hintText->SetText("HINT\n" + std::to_string(hint)); }

void GameUI::SetInteractable(bool interactable, bool fade) {
  _controlGroup->interactable = interactable;
  _controlGroup->blocksRaycasts = interactable;
  // Enabling fades back to full opacity whatever fade says, since an earlier call may have dimmed
  // the group. Disabling with fade false blocks input but leaves the look as it is. The running
  // fade is killed first so that two do not pull at the same alpha.
  if (interactable || fade) {
    engine::Tweens::Kill(_controlGroup);
    engine::Tweens::Fade(_controlGroup, interactable ? 1.0f : 0.6f, 0.25f);
  }
}

// Selects the action and redraws the keys without raising OnCellAction. Both variants are updated,
// including the hidden one, so they agree whichever is shown.
void GameUI::SetActionType(ActionType type) {
  _actionType = type;
  const VisualConfigs* cfg = _visualHelper ? &_visualHelper->Configs() : base::Locator<VisualConfigs>::Instance();
  // Declared outside the choice below because the reference c may bind to it and must stay valid
  // to the end of the method.
  const VisualConfigs defaults;
  const VisualConfigs& c = cfg ? *cfg : defaults;
  for (GameControlUI* v : {&_controlUIGroup_9_16, &_controlUIGroup_9_16_Taller}) {
    v->imgButtonFill->sprite = ConfigSprite(type == ActionType::Mark ? c.sprFillNormal : c.sprFillSelected);
    v->imgButtonMark->sprite = ConfigSprite(type == ActionType::Mark ? c.sprMarkSelected : c.sprMarkNormal);
  }
}

void GameUI::OnFillPressed() {
  // While this flag is set, DpadAction repeats the action on each cell the cursor reaches. The
  // type is set before the event is raised, because listeners get no argument and have to ask for
  // it.
  _isPressing = true;
  SetActionType(ActionType::Fill);
  OnCellAction.InvokeForward("[GameUI] OnCellAction");
}

// Ends the repeated action but keeps Fill as the selected type.
void GameUI::OnFillReleased() { _isPressing = false; }

void GameUI::OnMarkPressed() {
  _isPressing = true;
  SetActionType(ActionType::Mark);
  OnCellAction.InvokeForward("[GameUI] OnCellAction");
}

void GameUI::OnMarkReleased() { _isPressing = false; }

// A tap moves on release, a hold moves by timer. Released after 0.3 s, the key gives one step at
// that moment; held for 0.75 s, it gives steps at about 0.5, 0.6 and 0.7 s and none on release.
void GameUI::OnDpadHolding(Direction direction, bool value) {
  // One flag serves all four directions, so a second key pressed during a hold is ignored, as is a
  // release that arrives after OnDisable has cleared the flag.
  if (value == _dpadPressing) return;
  _dpadPressing = value;
  if (value) {
    // Started on the shared Runner, not with StartRoutine as the other coroutines here, so this
    // class has to stop it itself through StopHold.
    _holdRoutine = core::Runner::StartCoroutine(HoldRoutine(direction));
    return;
  }
  // Must be tested before StopHold, which clears the flag.
  if (!_dpadHoldingStarted) DpadAction(direction);
  StopHold();
}

// Loops without an end of its own; StopHold is what ends it.
engine::Routine GameUI::HoldRoutine(Direction direction) {
  co_await engine::WaitSeconds{kDpadHoldDelay};
  for (;;) {
    _dpadHoldingStarted = true;
    DpadAction(direction);
    co_await engine::WaitSeconds{kDpadRepeat};
  }
}

// Can be called with no hold running: the handle is tested first and emptied afterwards.
void GameUI::StopHold() {
  if (_holdRoutine) core::Runner::StopCoroutine(_holdRoutine);
  _holdRoutine = {};
  _dpadHoldingStarted = false;
}

void GameUI::DpadAction(Direction direction) {
  // Indexed by Direction, so the order must stay Top, Bottom, Left, Right. Cell rows count
  // downwards, which is why Top is -1 in y.
  static constexpr Vector2Int kOffsets[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  // The move is raised before the action, so that a held Fill or Mark applies to the cell just
  // reached and not to the one left behind.
  OnCellSelected.InvokeForward("[GameUI] OnCellSelected", kOffsets[direction]);
  if (_isPressing) OnCellAction.InvokeForward("[GameUI] OnCellAction");
}

void GameUI::LoadScene(const char* name) {
  // The fade callback may run after this method has returned, so it holds its own copy of the
  // name. The scene loads from that callback, or at once when there is no fade screen.
  const std::string scene = name;
  if (auto* fade = base::Locator<FadeScreen>::Instance()) {
    fade->FadeIn([scene] { engine::SceneManager::Load(scene); });
  } else {
    engine::SceneManager::Load(scene);
  }
}

// Looks for the first unfinished level after the current one in the selected pack, without
// wrapping round to the start. In a pack A, B, C, D with B current and C completed it opens D; if
// D is completed too, it opens the level list.
void GameUI::OnNextLevelPressed() {
  auto* levels = base::Locator<GameLevelConfigs>::Instance();
  const auto current = core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId);
  const std::string packId = _userSetting && _userSetting->selectedPackId ? *_userSetting->selectedPackId : "";
  const auto* list = levels ? levels->GetLevelConfigs(packId) : nullptr;
  if (list && current) {
    auto it = std::find_if(list->begin(), list->end(), [&](const LevelConfigPtr& l) { return l && l->id == *current; });
    if (it != list->end()) {
      for (++it; it != list->end(); ++it) {
        // Without an inventory no level counts as completed, so the next non-null entry is taken.
        if (!*it || (_userInventory && _userInventory->IsLevelCompleted((*it)->id))) continue;
        base::Log::Info("[GameUI] Next level: {0}", (*it)->id);
        // Stored before the scene is loaded, under the same key from which the current level is
        // read above.
        core::MemCache::Set(core::MemCache::kSelectLevelId, (*it)->id, core::MemCache::kInfinity);
        core::SignalHub::Emit(ResultNextLevelPressedSignal{});
        LoadScene("MainGame");
        return;
      }
    }
  }
  // Reached when there is no level list or current level, when the current level is not in the
  // pack, or when nothing unfinished follows it.
  OnListPressed();
}

void GameUI::OnListPressed() {
  base::Log::Info("[GameUI] Level list");
  core::SignalHub::Emit(ResultListPressedSignal{});
  LoadScene("MainMenu");
}

void GameUI::OnTipsPressed() {
  if (auto* popups = base::Locator<PopupSystem>::Instance()) popups->Show<TipsSelectionPopup>();
}

void GameUI::OnInGameSettingPressed() {
  // Calling an empty std::function throws, so the button does nothing until the game screen has
  // set it.
  if (showInGameSettings) showInGameSettings();
}

void GameUI::OnSharePressed() { StartRoutine(ShareScreenshot()); }

engine::Routine GameUI::ShareScreenshot() {
  const std::filesystem::path path = platform::Files::DataRoot() / kScreenShotName;
  std::error_code ec;
  // The old picture has to go first, or the wait below would find it at once and share it in place
  // of the new one. The error-code overloads keep file errors from throwing.
  std::filesystem::remove(path, ec);
  std::filesystem::create_directories(path.parent_path(), ec);
  platform::Screen::Capture(path.string());
  base::Log::Info("Capture done!");
  int frames = 0;
  while (!std::filesystem::exists(path, ec)) {
    // Gives up without sharing after 200 frames of waiting, a little over three seconds at 60
    // frames per second.
    if (++frames > 200) co_return;
    co_await engine::NextFrame{};
  }
  // The file's existence does not prove that it is fully written, so one more frame passes before
  // it is shared.
  co_await engine::NextFrame{};
  const auto* settings = base::Locator<DeploymentSettings>::Instance();
  const std::string link = settings ? settings->shareLink : std::string();
  platform::Share::ShareFile(path, "Look at this beautiful art. Check out Tessel " + link);
}

void GameUI::OnSwitchColorPressed() {
  // The board switches first and the icons are refreshed from the setting afterwards.
  if (_board) _board->SwitchColor();
  UpdateSwitchColorMode();
}

void GameUI::UpdateSwitchColorMode() {
  const bool colorMode = !_userSetting || _userSetting->colorMode;
  // The icons run opposite to the setting: the one called active shows while colour mode is off,
  // the other while it is on. With no settings, colour mode counts as on.
  _imgSwitchColorActive->Node()->SetActive(!colorMode);
  _imgSwitchColorDeactive->Node()->SetActive(colorMode);
}

void GameUI::OnSettingChanged(const SettingChangedSignal& signal) {
  // The signal only names the changed key; the new value is read from the user settings by the
  // update methods. Other keys are ignored.
  if (signal.key == setting_keys::kShowDpad) UpdateDpadVisibility();
  if (signal.key == setting_keys::kColorMode) UpdateSwitchColorMode();
}

void GameUI::UpdateDpadVisibility() {
  const bool show = !_userSetting || _userSetting->showDpad;
  // Applied to both variants, so the choice holds whichever one LayOut activates. The action keys
  // stay in place when the d-pad is hidden.
  for (GameControlUI* v : {&_controlUIGroup_9_16, &_controlUIGroup_9_16_Taller}) v->dPad->SetActive(show);
}

void GameUI::OnInventoryChanged() {
  if (_userInventory) UpdateHint(_userInventory->hint);
}

namespace {
// The argument is the address of a bool carried as an integer, which lets a plain function serve
// as the wait condition. That bool must stay alive for as long as the wait runs.
bool IsSet(std::uint64_t flag) { return *reinterpret_cast<const bool*>(flag); }
}  // namespace

const TutorialConfig* GameUI::DueTutorial() const {
  // At most one tutorial per level opening: the first that is due.
  const auto* tutorials = base::Locator<TutorialConfigs>::Instance();
  // A set playTutorial flag rules out every tutorial here. The pointer returned further down still
  // belongs to the config list, so callers must not delete it.
  if (!tutorials || (_userSetting && _userSetting->playTutorial)) return nullptr;
  for (const auto& config : tutorials->configs)
    if (config && config->CanShow()) return config.get();
  return nullptr;
}

// Runs in sequence: prefetch, a half-second pause, the tutorial until it is closed, then the daily
// reward, so the reward popup is not requested while the tutorial is open.
engine::Routine GameUI::ShowDialogs() {
  // The pictures decode while the level settles, and idle time can lay its texts out ahead.
  if (const TutorialConfig* due = DueTutorial()) {
    TutorialUI::Prefetch(*due);
    if (!due->tutorialUI) TutorialUI::PrefetchTexts(*due, Node()->Parent());
  }
  co_await engine::WaitSeconds{0.5f};
  // Asked again after the pause instead of keeping the earlier pointer, since what is due may have
  // changed meanwhile.
  if (const TutorialConfig* due = DueTutorial()) {
    if (TutorialUI* view = due->Show(Node()->Parent())) {
      // Shared by the close listener and this coroutine, so the flag stays valid for whichever of
      // them lasts longer.
      auto closed = std::make_shared<bool>(false);
      view->OnClosed.AddListener([closed] { *closed = true; });
      // A condition, not a frame loop, so an idle window can sleep while the tutorial is read (and no
      // capturing lambda: g++ 12 mishandles one inside a co_await expression).
      co_await engine::WaitCondition{&IsSet, reinterpret_cast<std::uint64_t>(closed.get())};
    }
  }
  auto* data = base::Locator<DataSystem>::Instance();
  auto* popups = base::Locator<PopupSystem>::Instance();
  if (!data || !popups || !_userInventory || (_userSetting && _userSetting->paperMode)) co_return;
  const auto& hints = data->Get<RemoteConfigData>().ingameHint;
  // The reward is offered only while the hint stock is below the configured limit: with a limit of
  // 5, a player with 4 hints sees the popup and one with 5 does not.
  if (_userInventory->CanReceiveDailyReward() && _userInventory->hint < hints.maxReceivedDailyReward)
    popups->Show<DailyRewardPopup>().showType = PopupShowType::Queue;
}

void GameUI::OnDisable() {
  // A key held while the screen goes away never gets its release.
  StopHold();
  // If this stayed set, OnDpadHolding would take the next press for a repeat and drop it.
  _dpadPressing = false;
}

// The hold coroutine lives on the Runner and uses this object, so it must not outlast it.
void GameUI::OnDestroy() { StopHold(); }

}  // namespace game
