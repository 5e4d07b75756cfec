/*
 * Fills a scroll area with one tile per level pack and places the tiles by hand. Setup first
 * retires the old topic tiles, then copies the packs into a member, builds new tiles from that
 * copy and lays the content out last, once it is settled which tiles are visible. Promotion tiles
 * are made once in Create and survive every Setup, which only refreshes, hides or reorders them.
 */
#include "menus/TopicSelectorUI.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "menus/MenuProgress.h"
#include "menus/NestedChildScrollRect.h"
#include "menus/TopicUI.h"

namespace game {
namespace {

// Without a data system a default-constructed inventory stands in, so callers need no null check.
const UserInventoryData& Inventory() {
  static const UserInventoryData kNothing;
  auto* data = base::Locator<DataSystem>::Instance();
  return data ? data->Get<UserInventoryData>() : kNothing;
}

// Stacks the visible tiles from the top and sizes the content to them.
void LayOut(engine::Node* content) {
  // Two visible tiles 200 high sit at 40 and 276 below the top; y ends at 512, and swapping the
  // trailing gap of 36 for the bottom margin of 60 gives a content height of 536.
  float y = TopicListLayout::kTop;
  for (const auto& child : content->Children()) {
    if (!child->ActiveSelf() || child->IsDestroyPending()) continue;
    const float h = child->Rect().sizeDelta.y;
    child->Rect().anchorMin = child->Rect().anchorMax = {0.5f, 1};
    child->Rect().pivot = {0.5f, 1};
    child->Rect().anchoredPosition = {0, -y};
    y += h + TopicListLayout::kGap;
  }
  content->Rect().sizeDelta = {0, y - TopicListLayout::kGap + TopicListLayout::kBottom};
}

void ClearTiles(std::vector<TopicUI*>& tiles) {
  for (TopicUI* tile : tiles) {
    // Out of the layout at once; gone at the end of the phase.
    tile->Node()->SetActive(false);
    engine::Destroy(tile->Node());
  }
  tiles.clear();
}

}  // namespace

TopicSelectorUI* TopicSelectorUI::Create(engine::Node* parent, const std::vector<std::string>& promoIds) {
  auto area = MenuLayout::BuildScrollArea(parent, "topic_selector_normal");
  auto* ui = area.root->AddComponent<TopicSelectorUI>();
  ui->_scrollRect = area.scroll;
  ui->_content = area.content;
  for (const auto& id : promoIds) {
    auto* promo = CrossPromoTopicUI::Create(area.content, id);
    promo->Node()->SetActive(false);
    ui->_promoTopicUIs.push_back(promo);
  }
  return ui;
}

namespace {

// One tile per pack, named "topic_<id>", showing its progress; a click hands the stored pack over.
template <class Pack>
void AddTopicTiles(engine::Node* content, const std::vector<Pack>& packs, const UserInventoryData& inventory,
                   std::function<void(const Pack&)> onTopicSelected, std::vector<TopicUI*>& tiles) {
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const Pack& pack = packs[i];
    TopicUI* tile = TopicUI::Create(content);
    tile->Node()->SetName("topic_" + pack.id);
    tile->Setup(pack.spriteIcon, pack.spriteRotate, pack.name, MenuProgress::Text(MenuProgress::Of(pack, inventory)));
    tile->button->onClick.AddListener([&packs, i, onTopicSelected] {
      // The bound check covers a press that reaches a tile after the vector has shrunk.
      if (onTopicSelected && i < packs.size()) onTopicSelected(packs[i]);
    });
    tiles.push_back(tile);
  }
}

}  // namespace

void TopicSelectorUI::Setup(const std::vector<LevelPack>& levelPacks,
                            std::function<void(const LevelPack&)> onTopicSelected) {
  ClearTiles(_topicUIs);
  // Must come before the tiles are built, since their listeners read this member rather than the
  // caller's vector.
  _packs = levelPacks;
  const UserInventoryData& inventory = Inventory();
  AddTopicTiles(_content, _packs, inventory, std::move(onTopicSelected), _topicUIs);
  // Promotion tiles go after the topics, shown only when their remote entry enables them.
  auto* data = base::Locator<DataSystem>::Instance();
  const std::vector<CrossPromoConfig>* promos = data ? &data->Get<RemoteConfigData>().crossPromos : nullptr;
  const int completed = static_cast<int>(inventory.completedLevelIds.size());
  for (CrossPromoTopicUI* tile : _promoTopicUIs) {
    const CrossPromoConfig* config = nullptr;
    if (promos) {
      // The first entry with the tile's id wins; entries without an id are skipped.
      for (const auto& c : *promos) {
        if (c.id && *c.id == tile->id) {
          config = &c;
          break;
        }
      }
    }
    if (!config) {
      tile->Node()->SetActive(false);
      continue;
    }
    tile->Setup(*config);
    // The threshold is inclusive: with 20 required, 19 completed levels keep the tile hidden and
    // 20 show it.
    tile->Node()->SetActive(config->enabled && completed >= config->requireCompletedLevel);
    // New topic tiles were just added behind the surviving promotion tiles, and LayOut follows
    // child order, so each promotion has to move to the end again.
    tile->Node()->SetAsLastSibling();
  }
  LayOut(_content);
}

TopicEvoSelectorUI* TopicEvoSelectorUI::Create(engine::Node* parent) {
  auto area = MenuLayout::BuildScrollArea(parent, "topic_selector_evo");
  auto* ui = area.root->AddComponent<TopicEvoSelectorUI>();
  ui->_scrollRect = area.scroll;
  ui->_content = area.content;
  return ui;
}

void TopicEvoSelectorUI::Setup(const std::vector<LevelEvoPack>& levelPacks,
                               std::function<void(const LevelEvoPack&)> onTopicSelected) {
  ClearTiles(_topicUIs);
  // The same rule as for ordinary topics: the listeners index this copy, so it is replaced before
  // new tiles refer to it.
  _packs = levelPacks;
  const UserInventoryData& inventory = Inventory();
  AddTopicTiles(_content, _packs, inventory, std::move(onTopicSelected), _topicUIs);
  LayOut(_content);
}

}  // namespace game
