/*
 * Fills a scrolling list with one row per registered tutorial and opens the tapped tutorial as an
 * overlay on the same popup. Build makes the panel, the scroll area and one inactive row template;
 * MakeCells clones that template for each config and runs from Awake and again before each
 * showing, so a changed list is picked up. While an overlay is open the panel is made invisible
 * through its canvas group, and the overlay's close event brings it back. The handle to the open
 * overlay is the shared state that keeps a second one from opening.
 */
#include "popups/TipsSelectionPopup.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/RectMask.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "popups/TutorialConfigs.h"
#include "popups/TutorialUI.h"
#include "popups/PopupParts.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {
namespace {

constexpr engine::Vec2 kPanelSize{900, 1520};
// Used for the template's size as well as its preferred and minimum layout height, so that the
// layout group can't squeeze rows when the list is long.
constexpr float kCellHeight = 140;

}  // namespace

// Every row is a clone of the template, and its copied pointers first name the template's button
// and label. Without the remap, SetText and SetOnClick would change the template instead of the
// row.
void TipSelectionCell::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }

void TipSelectionCell::SetText(const std::string& text) { popup_parts::SetText(_parts.label, text); }

void TipSelectionCell::SetOnClick(std::function<void()> action) { popup_parts::Bind(_parts.button, std::move(action)); }

TipsSelectionPopup* TipsSelectionPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("TipsSelectionPopup", parent);
  auto* panel = style::MakePanel(root, kPanelSize);
  Parts p;
  // The group sits on the panel, not on the root: overlays are parented to the root, so fading the
  // panel leaves them visible and usable.
  p.panel = panel->AddComponent<engine::CanvasGroup>();

  auto* title = style::MakeText(panel, "txt_title", "Tips", 76);
  title->bold = true;
  title->Node()->Rect().anchorMin = title->Node()->Rect().anchorMax = {0.5f, 1};
  title->Node()->Rect().anchoredPosition = {0, -100};
  title->Node()->Rect().sizeDelta = {700, 110};

  auto* viewport = engine::Node::Create("viewport", panel);
  viewport->Rect().Stretch();
  // The insets leave 800 by 1100 of the 900 by 1520 panel, with room for the title above and the
  // close button below. Six rows take 6 * 140 + 5 * 24 = 960 and fit; seven take 1124 and have to
  // scroll.
  viewport->Rect().SetOffsetMin({50, 230});
  viewport->Rect().SetOffsetMax({-50, -190});
  // Invisible at alpha 0, but it gives drags something to hit in the gaps between rows.
  viewport->AddComponent<engine::Image>()->color = engine::Color{1, 1, 1, 0};
  viewport->AddComponent<engine::RectMask>();

  auto* content = p.content = engine::Node::Create("content", viewport);
  // Stretched across the viewport's width and pinned to its top edge, with the pivot there too, so
  // the list grows downwards as the size fitter raises its height.
  content->Rect().anchorMin = {0, 1};
  content->Rect().anchorMax = {1, 1};
  content->Rect().pivot = {0.5f, 1};
  content->Rect().sizeDelta = {0, 0};
  auto* layout = content->AddComponent<engine::ui::VerticalLayoutGroup>();
  layout->spacing = 24;
  layout->childControlWidth = true;
  layout->childControlHeight = true;
  layout->childForceExpandHeight = false;
  content->AddComponent<engine::ui::ContentSizeFitter>()->verticalFit =
      engine::ui::ContentSizeFitter::Fit::PreferredSize;

  auto* scroll = viewport->AddComponent<engine::ui::ScrollRect>();
  scroll->content = content->Handle();
  scroll->horizontal = false;
  scroll->movementType = engine::ui::ScrollRect::MovementType::Clamped;

  // The row template: a light pill with the tip's name.
  auto* cell = engine::Node::Create(TipSelectionCell::kTemplateName, content);
  cell->Rect().sizeDelta = {800, kCellHeight};
  auto* img = cell->AddComponent<engine::Image>(style::RoundedSprite(), style::kTipRow);
  img->type = engine::Image::Type::Sliced;
  auto* button = cell->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(img);
  button->pressedScale = 0.97f;
  auto* element = cell->AddComponent<engine::ui::LayoutElement>();
  element->preferredHeight = kCellHeight;
  element->minHeight = kCellHeight;
  auto* label = style::MakeText(cell, "txt_tip", "", 52);
  label->alignment = engine::ui::TextAnchor::MiddleLeft;
  label->Node()->Rect().Stretch();
  label->Node()->Rect().SetOffsetMin({50, 0});
  // Keeps long names clear of the arrow at the right edge.
  label->Node()->Rect().SetOffsetMax({-90, 0});
  // The menu's chevron, so a row that opens something looks the same everywhere.
  auto* arrow = engine::Node::Create("img_arrow", cell);
  arrow->Rect().anchorMin = arrow->Rect().anchorMax = {1, 0.5f};
  arrow->Rect().anchoredPosition = {-55, 0};
  arrow->Rect().sizeDelta = {56, 56};
  auto* chevron = arrow->AddComponent<engine::Image>(style::TryUiSprite("chevron.png"), style::kPrimary);
  chevron->raycastTarget = false;
  chevron->preserveAspect = true;
  // Without the sprite the image would have nothing proper to draw, so the arrow is switched off
  // and the row works without it.
  arrow->SetActive(chevron->sprite != nullptr);
  p.cellTemplate = cell->AddComponent<TipSelectionCell>(TipSelectionCell::Parts{button, label});
  // The template stays in the content node beside the real rows, so it must be inactive; MakeCells
  // activates each clone itself.
  cell->SetActive(false);

  auto* close = p.close = style::MakeButton(panel, "btn_close", "txt_close", "Close", style::kPrimary, {400, 130});
  close->Node()->Rect().anchorMin = close->Node()->Rect().anchorMax = {0.5f, 0};
  close->Node()->Rect().anchoredPosition = {0, 115};
  return root->AddComponent<TipsSelectionPopup>(p);
}

void TipsSelectionPopup::Awake() {
  popup_parts::Bind(_parts.close, [this] { OnClosePressed(); });
  MakeCells();
}

void TipsSelectionPopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> TipsSelectionPopup::MissingParts() { return style::MissingParts(_parts, Node()); }

void TipsSelectionPopup::OnClosePressed() { Hide(); }

// Brings the rows in line with the registered list, doing nothing when they already match. Content
// and template are both required; if either is missing the list is left as it is.
void TipsSelectionPopup::MakeCells() {
  const auto* configs = base::Locator<TutorialConfigs>::Instance();
  engine::Node* content = _parts.content;
  engine::Node* cellTemplate = _parts.cellTemplate ? _parts.cellTemplate->Node() : nullptr;
  if (!content || !cellTemplate) {
    base::Log::Error("[Tutorial] TipsSelectionPopup has no list to fill");
    return;
  }
  const std::size_t count = configs ? configs->configs.size() : 0;
  // The list is recognised by its address and length. ChildCount above 1 means that there is at
  // least one child besides the template. Five rows for an unchanged list of five return here; a
  // sixth config leads to a full rebuild.
  if (configs == _cellsFor && count == _cellsCount && (count == 0 || content->ChildCount() > 1)) return;
  // Removed at once, not at a later point, so that old and new rows never stand side by side. A
  // copied popup starts with empty bookkeeping, so rows it brought along from its source are
  // replaced here as well.
  for (TipSelectionCell* old : Cells()) engine::DestroyImmediate(old->Node());
  _cellsFor = configs;
  _cellsCount = count;
  if (!configs) {
    base::Log::Warning("[Tutorial] No tutorial list registered; the tips list is empty");
    return;
  }
  for (const auto& config : configs->configs) {
    engine::Node* node = engine::Instantiate(*cellTemplate, content);
    node->SetName(TipSelectionCell::kTemplateName + std::string("_") + config->id);
    node->SetActive(true);
    auto* cell = node->GetComponent<TipSelectionCell>();
    cell->SetText(config->name);
    // The list holds the configs for the process, so the row may keep a pointer.
    const TutorialConfig* target = config.get();
    cell->SetOnClick([this, target] { OnTipPressed(*target); });
  }
}

std::vector<TipSelectionCell*> TipsSelectionPopup::Cells() const {
  std::vector<TipSelectionCell*> cells;
  engine::Node* content = _parts.content;
  if (!content) return cells;
  for (std::size_t i = 0; i < content->ChildCount(); ++i) {
    engine::Node* child = content->Child(i);
    // The template shares the parent with the rows and carries the same component, so it has to be
    // told apart by node. Rows already marked for destruction no longer count.
    if ((_parts.cellTemplate && child == _parts.cellTemplate->Node()) || child->IsDestroyPending()) continue;
    if (auto* cell = child->GetComponent<TipSelectionCell>()) cells.push_back(cell);
  }
  return cells;
}

void TipsSelectionPopup::OnWillShow() {
  MakeCells();
  SetPanelVisible(true);
}

void TipsSelectionPopup::OnDidHide() {
  // An overlay left open when the popup closed goes with it, without its closing action.
  if (engine::Node* open = _openTutorial.Get()) engine::Destroy(open);
  _openTutorial = {};
  SetPanelVisible(true);
}

// Alpha alone would leave invisible rows that still react to taps, so the three settings change
// together. The node stays active, and its rows keep their state.
void TipsSelectionPopup::SetPanelVisible(bool visible) {
  engine::CanvasGroup* panel = _parts.panel;
  if (!panel) return;
  panel->alpha = visible ? 1.0f : 0.0f;
  panel->interactable = visible;
  panel->blocksRaycasts = visible;
}

void TipsSelectionPopup::OnTipPressed(const TutorialConfig& config) {
  // One overlay at a time: a further tap is ignored until the close event or the hiding of the
  // popup resets the handle.
  if (_openTutorial.Get()) return;
  SetPanelVisible(false);
  TutorialUI* ui = config.Show(Node());
  // Nothing was opened, so no close event will come to bring the list back; it is restored here.
  if (!ui) {
    SetPanelVisible(true);
    return;
  }
  ui->hideAnim = false;
  // Seen from the list, a tip is not recorded as shown.
  ui->OnClosed.RemoveAllListeners();
  // Added after the removal above, which would otherwise drop it too. The overlay's event may fire
  // when the popup is already gone, so the handle is checked before anything reached through this
  // is touched.
  ui->OnClosed.AddListener([this, handle = Node()->Handle()] {
    if (!handle.Get()) return;
    _openTutorial = {};
    SetPanelVisible(true);
  });
  _openTutorial = ui->Node();
}

// An overlay marked for destruction counts as closed, although its handle may still resolve.
TutorialUI* TipsSelectionPopup::OpenTutorial() const {
  engine::Node* node = _openTutorial.Get();
  return node && !node->IsDestroyPending() ? node->GetComponent<TutorialUI>() : nullptr;
}

}  // namespace game
