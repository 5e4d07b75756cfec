/*
 * Runs the four steps of showing and hiding a popup. Each step calls the class's own virtual hook
 * first and then the matching callback from the setting, when there is one. The two are guarded
 * separately, so an exception in the hook is logged and the callback still runs.
 */
#include "popups/Popup.h"

#include <typeindex>

#include "base/Log.h"

namespace game {
namespace {
// A throwing callback must not leave the popup half shown or half closed.
void Guarded(const std::function<void()>& f, const char* what) {
  if (!f) return;
  try {
    f();
  } catch (...) {
    base::Log::CurrentException(std::string("[Popup] ") + what);
  }
}
}  // namespace

std::shared_ptr<PopupSetting> Popup::CloneSetting() const {
  auto setting = defaultSetting.Clone();
  // Popup is polymorphic, so typeid gives the derived class here. Only the clone is changed;
  // defaultSetting stays as authored.
  setting->popupType = std::type_index(typeid(*this));
  return setting;
}

void Popup::BeforeShow() {
  Guarded([this] { OnWillShow(); }, "OnWillShow failed");
  if (_setting && _setting->evt) Guarded(_setting->evt->onWillShow, "onWillShow failed");
}

void Popup::AfterShow() {
  Guarded([this] { OnDidShow(); }, "OnDidShow failed");
  if (_setting && _setting->evt) Guarded(_setting->evt->onDidShow, "onDidShow failed");
}

void Popup::BeforeHide() {
  Guarded([this] { OnWillHide(); }, "OnWillHide failed");
  if (_setting && _setting->evt) Guarded(_setting->evt->onWillHide, "onWillHide failed");
}

void Popup::AfterHide() {
  Guarded([this] { OnDidHide(); }, "OnDidHide failed");
  if (_setting && _setting->evt) Guarded(_setting->evt->onDidHide, "onDidHide failed");
}

void Popup::Hide() {
  if (HideRequest) HideRequest(this);
}

}  // namespace game
