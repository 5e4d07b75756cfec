#pragma once
// Shared by the cloud-save tests: a headless frame loop with the runner, records on a temp folder, the
// real libcurl web service and a cloud-save service on 127.0.0.1 that keeps one inventory per account.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "data/DataSystem.h"
#include "data/DataTestUtil.h"
#include "records/UserInventoryData.h"
#include "data/UserSettingData.h"
#include "engine/Application.h"
#include "platform/desktop/CurlWeb.h"
#include "services/DeploymentSettings.h"
#include "services/cloud/CrashReport.h"

namespace game::testing {

using namespace std::chrono_literals;

class FakeCloudServer {
 public:
  FakeCloudServer() {
    _server.Get("/user_data/download", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(_mutex);
      ++downloads;
      queriedIds.push_back(req.get_param_value("userId"));
      authorizations.push_back(req.get_header_value("Authorization"));
      const int status = downloadStatus;
      const std::string body = downloadBody;
      const auto delay = downloadDelay;
      const std::string stored = Stored(req.get_param_value("userId"));
      lock.unlock();
      if (delay.count() > 0) std::this_thread::sleep_for(delay);
      res.status = status;
      if (status != 200) {
        res.set_content("{\"error\":\"failed\"}", "application/json");
      } else if (!body.empty()) {
        res.set_content(body, "application/json");
      } else {
        res.set_content(R"({"success":true,"errorCode":0,"data":)" + stored + "}", "application/json");
      }
    });
    _server.Post("/user_data/upload", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(_mutex);
      if (uploadDelay.count() > 0) {
        // Silent for a while, without holding up the other handlers.
        const auto delay = uploadDelay;
        lock.unlock();
        std::this_thread::sleep_for(delay);
        lock.lock();
      }
      ++uploads;
      if (failingUploads > 0) {
        // A proxy whose server went away: nothing stored.
        --failingUploads;
        res.status = failingUploadStatus;
        return;
      }
      uploadBodies.push_back(req.body);
      uploadContentTypes.push_back(req.get_header_value("Content-Type"));
      authorizations.push_back(req.get_header_value("Authorization"));
      auto json = nlohmann::json::parse(req.body, nullptr, false);
      if (json.is_object() && json["userId"].is_string() && json["data"].is_object()) {
        stored[json["userId"].get<std::string>()] = json["data"].dump();
      }
      if (!uploadBody.empty()) {
        res.set_content(uploadBody, "application/json");
      } else {
        res.set_content(R"({"success":true,"errorCode":0,"message":"saved","data":)" + json["data"].dump() + "}",
                        "application/json");
      }
    });
    // One request per connection, so stopping never waits for an idle kept-alive client.
    _server.set_keep_alive_max_count(1);
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    for (int i = 0; i < 500 && !_server.is_running(); ++i) std::this_thread::sleep_for(2ms);
  }
  ~FakeCloudServer() {
    _server.stop();
    _thread.join();
  }

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }

  void Store(const std::string& userId, const std::string& inventoryJson) {
    std::lock_guard lock(_mutex);
    stored[userId] = inventoryJson;
  }
  std::vector<std::string> UploadBodies() {
    std::lock_guard lock(_mutex);
    return uploadBodies;
  }
  std::vector<std::string> UploadContentTypes() {
    std::lock_guard lock(_mutex);
    return uploadContentTypes;
  }
  // The Authorization header of every request, in arrival order ("" when absent).
  std::vector<std::string> Authorizations() {
    std::lock_guard lock(_mutex);
    return authorizations;
  }
  std::vector<std::string> QueriedIds() {
    std::lock_guard lock(_mutex);
    return queriedIds;
  }
  void Configure(const std::function<void(FakeCloudServer&)>& change) {
    std::lock_guard lock(_mutex);
    change(*this);
  }

  // Set through Configure.
  int downloadStatus = 200;
  std::string downloadBody;  // replaces the stored answer when not empty
  std::chrono::milliseconds downloadDelay{0};
  std::string uploadBody;  // replaces the echo when not empty
  std::chrono::milliseconds uploadDelay{0};
  int failingUploads = 0;  // this many uploads are answered failingUploadStatus first
  int failingUploadStatus = 502;

  std::atomic<int> downloads = 0;
  std::atomic<int> uploads = 0;

 private:
  std::string Stored(const std::string& userId) const {
    auto it = stored.find(userId);
    return it == stored.end() ? "null" : it->second;
  }

  httplib::Server _server;
  int _port = 0;
  std::thread _thread;
  std::mutex _mutex;
  std::map<std::string, std::string> stored;
  std::vector<std::string> uploadBodies;
  std::vector<std::string> uploadContentTypes;
  std::vector<std::string> queriedIds;
  std::vector<std::string> authorizations;
};

class CloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    app.Start();
    core::Runner::InitRunner();
    data = std::make_unique<DataSystem>(root.Path());
    data->Load();
    base::Locator<DataSystem>::Set(data.get());
    settings.cloudSaveBaseUrl = server.BaseUrl();
    base::Locator<DeploymentSettings>::Set(&settings);
    web = std::make_unique<platform::CurlWeb>(
        [](std::function<void()> work) { core::Runner::CallOnMainThread(base::Action(std::move(work))); });
    base::Locator<platform::IWeb>::Set(web.get());
    base::Locator<ICrashReport>::Set(&crash);
  }
  void TearDown() override {
    base::Locator<DataSystem>::Reset();
    base::Locator<DeploymentSettings>::Reset();
    base::Locator<platform::IWeb>::Reset();
    base::Locator<ICrashReport>::Reset();
  }

  // Steps frames until `done`, waiting (bounded) for the local server thread between frames.
  bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      app.Step();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // Steps frames while the web service still has answers to deliver.
  bool Settle() {
    bool ok = StepUntil([&] { return web->Pending() == 0; });
    app.Step();
    app.Step();
    return ok;
  }

  UserSettingData& Settings() { return data->Get<UserSettingData>(); }
  UserInventoryData& Inventory() { return data->Get<UserInventoryData>(); }
  void SignIn(const std::string& id) {
    Settings().userStoreId = id;
    Settings().Save();
  }
  // The inventory as the next start of the game reads it from its file.
  UserInventoryData Reloaded() {
    DataSystem fresh(root.Path());
    fresh.Load();
    return fresh.Get<UserInventoryData>();
  }
  // Every log line with the text, at any level.
  bool Logged(const std::string& text) const { return log.Contains(text); }

  base::LogCapture log;
  engine::HeadlessApp app{270, 480};
  TempRoot root;
  std::unique_ptr<DataSystem> data;
  DeploymentSettings settings;
  FakeCloudServer server;
  std::unique_ptr<platform::CurlWeb> web;
  LocalCrashReport crash;
};

}  // namespace game::testing
