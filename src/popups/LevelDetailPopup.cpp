/*
 * Shows one level's picture, name and fact, with buttons to close or replay it. Build lays out an
 * empty panel, and OnWillShow copies the passed Data into _data and fills the panel from its
 * level. Missing data or missing fields give empty texts and a hidden picture instead of stopping
 * the show. OnReplay later hands the level's id from _data to the caller's callback.
 */
#include "popups/LevelDetailPopup.h"

#include "base/Log.h"
#include "engine/ui/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/PictureSprite.h"
#include "engine/ui/Text.h"
#include "popups/PopupParts.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

namespace {

// Stretches the node across its parent's width, less the inset on both sides, with its top edge
// the given distance below the parent's. In the 900-wide panel the default inset of 70 gives a
// width of 900 - 140 = 760.
void Place(engine::Node* node, float top, float height, float inset = 70) {
  auto& rect = node->Rect();
  rect.anchorMin = {0, 1};
  rect.anchorMax = {1, 1};
  rect.pivot = {0.5f, 1};
  rect.anchoredPosition = {0, -top};
  rect.sizeDelta = {-2 * inset, height};
}
}  // namespace

LevelDetailPopup* LevelDetailPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("LevelDetailPopup", parent);
  auto* panel = style::MakePanel(root, {900, 1360});
  Parts p;
  p.close = parts::MakeCloseButton(panel);

  // A light frame behind the picture, so transparent pixels read as background, not as holes.
  auto* frame = engine::Node::Create("picture_frame", panel);
  frame->Rect().anchorMin = frame->Rect().anchorMax = {0.5f, 1};
  frame->Rect().pivot = {0.5f, 1};
  frame->Rect().anchoredPosition = {0, -140};
  frame->Rect().sizeDelta = {600, 600};
  auto* back = frame->AddComponent<engine::Image>(style::RoundedSprite(), style::kPictureBack);
  back->type = engine::Image::Type::Sliced;
  back->raycastTarget = false;
  auto* picture = engine::Node::Create("img_picture", panel);
  picture->Rect().anchorMin = picture->Rect().anchorMax = {0.5f, 1};
  picture->Rect().pivot = {0.5f, 1};
  // Centres the picture in the frame: it starts 40 below the frame's top at 140, and (600 - 520) /
  // 2 = 40 also remains at the sides and bottom.
  picture->Rect().anchoredPosition = {0, -180};
  picture->Rect().sizeDelta = {520, 520};
  auto* img = p.picture = picture->AddComponent<engine::Image>();
  img->preserveAspect = true;
  img->raycastTarget = false;

  auto* name = p.name = style::MakeText(panel, "txt_name", "", 66);
  name->bold = true;
  // The three text blocks span 770 to 860, 875 to 945 and 960 to 1150, leaving 15 between
  // neighbours; changing one height means moving the blocks below it.
  Place(name->Node(), 770, 90);
  auto* title = p.factTitle = style::MakeText(panel, "txt_fact_title", "", 46, style::kPrimary);
  title->bold = true;
  Place(title->Node(), 875, 70);
  auto* desc = p.factDesc = style::MakeText(panel, "txt_fact_desc", "", 40);
  desc->alignment = engine::ui::TextAnchor::UpperCenter;
  desc->minSize = 28;
  Place(desc->Node(), 960, 190);

  auto* row = parts::MakeButtonRow(panel, 60, 130);
  p.replay = style::MakeButton(row, "btn_replay", "txt_replay", "Play Again", style::kPrimary, {420, 130});
  return root->AddComponent<LevelDetailPopup>(p);
}

// "animals/cat/3" gives "cat", and so does "animals/cat", since a missing second slash keeps the
// whole rest. A name without a slash is returned unchanged, and "animals/" gives an empty string.
std::string LevelDetailPopup::DisplayName(std::string_view name) {
  const auto first = name.find('/');
  if (first == std::string_view::npos) return std::string(name);
  const auto rest = name.substr(first + 1);
  return std::string(rest.substr(0, rest.find('/')));
}

void LevelDetailPopup::Awake() {
  parts::Bind(_parts.close, [this] { OnClosePressed(); });
  parts::Bind(_parts.replay, [this] { OnReplay(); });
}

void LevelDetailPopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> LevelDetailPopup::MissingParts() { return style::MissingParts(_parts, Node()); }

void LevelDetailPopup::OnClosePressed() { Hide(); }

void LevelDetailPopup::OnWillShow() {
  const Data* data = Setting() ? Setting()->DataAs<Data>() : nullptr;
  // Replaced on every show, so a reused instance does not keep the previous level or callback. The
  // raw level pointer below is taken from this copy.
  _data = data ? *data : Data{};
  const LevelConfig* level = _data.levelConfig.get();
  if (!level) base::Log::Warning("[Popup] LevelDetailPopup shown without a level");
  parts::SetText(_parts.name, level ? DisplayName(level->name.value_or("")) : "");
  parts::SetText(_parts.factTitle, level ? level->factTitle.value_or("") : "");
  parts::SetText(_parts.factDesc, level ? level->factDesc.value_or("") : "");
  if (engine::Image* img = _parts.picture) {
    // Also cleared when there is no level, so a picture from an earlier show cannot remain.
    img->sprite = level ? engine::SpriteFromPicture(level->spr) : nullptr;
    // No picture: nothing drawn rather than a white square.
    img->SetEnabled(img->sprite != nullptr);
  }
}

void LevelDetailPopup::OnReplay() {
  // Copied first: the callback loads another scene and this instance goes back to the pool.
  auto onReplay = _data.onReplay;
  // Copied as a string so the id does not depend on _data while the callback runs. Without a level
  // the callback still runs, with an empty id.
  const std::string id = _data.levelConfig ? _data.levelConfig->id : std::string();
  if (onReplay) onReplay(id);
  Hide();
}

}  // namespace game
