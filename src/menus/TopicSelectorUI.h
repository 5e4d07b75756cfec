#pragma once
// The two topic lists of the main menu's pages: ordinary topics (followed by the cross-promotion
// tiles the remote configuration enables) and evolution topics. Each tile shows the topic's progress
// "(completed/total)" and reports a tap through the callback given to Setup. Setup rebuilds the list.
//
//   auto* topics = game::TopicSelectorUI::Create(page, {"promo_puzzles"});
//   topics->Setup(levels.levelPacks, [](const LevelPack& pack) { ... });
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "menus/MenuLayout.h"
#include "puzzle/LevelEvoPack.h"
#include "puzzle/LevelPack.h"

namespace game {

class TopicUI;
class CrossPromoTopicUI;

class TopicSelectorUI : public engine::Component {
 public:
  // promoIds: the cross-promotion tiles this list holds (hidden until a remote entry enables one).
  static TopicSelectorUI* Create(engine::Node* parent, const std::vector<std::string>& promoIds);

  void Setup(const std::vector<LevelPack>& levelPacks, std::function<void(const LevelPack&)> onTopicSelected);

  NestedChildScrollRect* ScrollRect() const { return _scrollRect; }
  const std::vector<TopicUI*>& TopicUIs() const { return _topicUIs; }
  const std::vector<CrossPromoTopicUI*>& PromoTopicUIs() const { return _promoTopicUIs; }

 private:
  friend class TopicEvoSelectorUI;
  NestedChildScrollRect* _scrollRect = nullptr;
  engine::Node* _content = nullptr;
  std::vector<CrossPromoTopicUI*> _promoTopicUIs;
  std::vector<TopicUI*> _topicUIs;
  // Keeps the packs alive for the tiles' callbacks between rebuilds.
  std::vector<LevelPack> _packs;
};

class TopicEvoSelectorUI : public engine::Component {
 public:
  static TopicEvoSelectorUI* Create(engine::Node* parent);

  void Setup(const std::vector<LevelEvoPack>& levelPacks, std::function<void(const LevelEvoPack&)> onTopicSelected);

  NestedChildScrollRect* ScrollRect() const { return _scrollRect; }
  const std::vector<TopicUI*>& TopicUIs() const { return _topicUIs; }

 private:
  NestedChildScrollRect* _scrollRect = nullptr;
  engine::Node* _content = nullptr;
  std::vector<TopicUI*> _topicUIs;
  std::vector<LevelEvoPack> _packs;
};

namespace TopicListLayout {
inline constexpr float kTop = 40, kGap = 36, kBottom = 60;
}

}  // namespace game
