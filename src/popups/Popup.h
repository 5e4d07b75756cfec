#pragma once
// The base of every popup: a component on the popup's root node. A popup closes itself with Hide(),
// which the popup system turns into closing it and every popup above it.
#include <functional>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "popups/PopupSetting.h"

namespace game {

class Popup : public engine::Component {
 public:
  // Bound by the popup system while the popup is shown.
  std::function<void(Popup*)> HideRequest;
  PopupSetting defaultSetting;

  Popup() = default;
  Popup(const Popup& o) : engine::Component(o), defaultSetting(o.defaultSetting) {}

  const PopupSetting& DefaultSetting() const { return defaultSetting; }
  // The setting of the current showing (never null once the popup was taken from the pool).
  const std::shared_ptr<PopupSetting>& Setting() const { return _setting; }
  void SetSetting(std::shared_ptr<PopupSetting> setting) { _setting = std::move(setting); }

  // A clone of the authored setting with popupType set to this popup's own class.
  std::shared_ptr<PopupSetting> CloneSetting() const;

  void BeforeShow();
  void AfterShow();
  void BeforeHide();
  void AfterHide();
  // Raises HideRequest with this popup; nothing when the popup is not shown.
  void Hide();

  virtual void OnWillShow() {}
  virtual void OnDidShow() {}
  virtual void OnWillHide() {}
  virtual void OnDidHide() {}
  // Called on the template in idle time: lays out the texts OnWillShow will set, so their glyphs are in
  // the atlas before the first frame; leaves the template's texts as they were.
  virtual void WarmShowTexts() {}

  // Positions of the handles its builder handed over that are null or outside this popup (see
  // style/Parts.h); tests run it over every template and its copies.
  virtual std::vector<std::size_t> MissingParts() { return {}; }

 private:
  std::shared_ptr<PopupSetting> _setting = std::make_shared<PopupSetting>();
};

}  // namespace game
