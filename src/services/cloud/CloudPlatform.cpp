#include "services/cloud/CloudPlatform.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "engine/Routine.h"
#include "services/DeploymentSettings.h"
#include "services/cloud/UserDataProtocol.h"

namespace game {
namespace {

// Both parameters are taken by value because the coroutine outlives the call that started it;
// references would dangle after the first wait.
engine::Routine AnswerLater(double seconds, std::function<void()> work) {
  // Never inside the call that asked, as on the phones.
  co_await engine::NextFrame{};
  if (seconds > 0) co_await engine::WaitRealSeconds{seconds};
  work();
}

void PostToMain(std::function<void()> work) { core::Runner::CallOnMainThread(base::Action(std::move(work))); }

template <class T>
void Register(T* instance) {
  base::Locator<T>::Set(instance);
}
template <class T>
void Unregister(T* instance) {
  // Clears the slot only if it still holds this instance, so a service registered later by someone
  // else stays.
  if (base::Locator<T>::Instance() == instance) base::Locator<T>::Reset();
}

}  // namespace

platform::LocalSignIn::Config CloudPlatform::SignInConfig(const DeploymentSettings* settings) {
  platform::LocalSignIn::Config config;
  if (!settings) return config;
  // An empty silent result is a valid choice and keeps the default without a warning; the
  // interactive one is parsed in every case.
  if (!settings->signInSilentResult.empty()) {
    if (auto status = platform::ParseSignInStatus(settings->signInSilentResult)) {
      config.silentResult = status;
    } else {
      base::Log::Warning("[Settings] Unknown sign-in status '{0}'", settings->signInSilentResult);
    }
  }
  if (auto status = platform::ParseSignInStatus(settings->signInInteractiveResult)) {
    config.interactiveResult = *status;
  } else {
    base::Log::Warning("[Settings] Unknown sign-in status '{0}'", settings->signInInteractiveResult);
  }
  config.hasLocalUser = settings->signInLocalUser;
  // Negative delays count as none: -1.5 becomes 0, while 2.5 stays 2.5.
  config.delaySeconds = settings->signInDelaySeconds >= 0 ? settings->signInDelaySeconds : 0;
  return config;
}

CloudPlatform::CloudPlatform(platform::IPreferences& preferences, const DeploymentSettings* settings,
                             std::string installId)
    : _web(std::make_unique<platform::CurlWeb>(&PostToMain)) {
  const std::string base = settings ? settings->cloudSaveBaseUrl : std::string();
  std::optional<std::string> server;
  if (settings && !base.empty()) server = cloud::ServiceBaseUrl(*settings);
  if (server) {
    // Holds a raw pointer to the web service. _web is declared before _account, so it is built
    // first and destroyed last.
    _account = std::make_unique<platform::AccountSignIn>(
        preferences, _web.get(), platform::AccountSignIn::Config{.baseUrl = *server, .installId = std::move(installId)},
        [](std::function<void()> work) { core::Runner::StartCoroutine(AnswerLater(0, std::move(work))); });
    Register<platform::IGamesSignIn>(_account.get());
    Register<platform::ILocalGamesUser>(_account.get());
    Register<platform::IIdentityTokens>(_account.get());
    Register<platform::ITesselAccount>(_account.get());
  } else {
    _signIn = std::make_unique<platform::LocalSignIn>(
        preferences, SignInConfig(settings), [](double seconds, std::function<void()> work) {
          core::Runner::StartCoroutine(AnswerLater(seconds, std::move(work)));
        });
    Register<platform::IGamesSignIn>(_signIn.get());
    Register<platform::ILocalGamesUser>(_signIn.get());
  }
  Register<platform::IWeb>(_web.get());
  if (!base::Locator<ICrashReport>::Instance()) Register<ICrashReport>(&_crashReport);
}

CloudPlatform::~CloudPlatform() {
  Unregister<platform::IWeb>(_web.get());
  if (_signIn) {
    Unregister<platform::IGamesSignIn>(_signIn.get());
    Unregister<platform::ILocalGamesUser>(_signIn.get());
  }
  if (_account) {
    Unregister<platform::IGamesSignIn>(_account.get());
    Unregister<platform::ILocalGamesUser>(_account.get());
    Unregister<platform::IIdentityTokens>(_account.get());
    Unregister<platform::ITesselAccount>(_account.get());
  }
  // Safe to call even when the constructor found another crash report and left it in place, since
  // the pointers then differ.
  Unregister<ICrashReport>(&_crashReport);
}

}  // namespace game
