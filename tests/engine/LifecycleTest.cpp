#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace {

std::vector<std::string> gCalls;

class Recorder : public engine::Component {
 public:
  explicit Recorder(std::string tag) : _tag(std::move(tag)) {}
  Recorder(const Recorder&) = default;

 protected:
  void Awake() override { gCalls.push_back(_tag + ".Awake"); }
  void OnEnable() override { gCalls.push_back(_tag + ".OnEnable"); }
  void Start() override { gCalls.push_back(_tag + ".Start"); }
  void Update() override { gCalls.push_back(_tag + ".Update"); }
  void LateUpdate() override { gCalls.push_back(_tag + ".LateUpdate"); }
  void OnDisable() override { gCalls.push_back(_tag + ".OnDisable"); }
  void OnDestroy() override { gCalls.push_back(_tag + ".OnDestroy"); }

 private:
  std::string _tag;
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Log::SetStderr(false);
    gCalls.clear();
  }
  engine::HeadlessApp app{200, 400};
};

TEST_F(LifecycleTest, HooksRunInOrderAcrossFrames) {
  auto* node = engine::Node::Create("A");
  node->AddComponent<Recorder>("a");
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  app.Step();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
  gCalls.clear();
  node->SetActive(false);
  node->SetActive(true);
  app.Step();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.OnDisable", "a.OnEnable", "a.Update", "a.LateUpdate"}));
  gCalls.clear();
  engine::Destroy(node);
  EXPECT_TRUE(gCalls.empty());  // destruction waits for the end of the next phase
  app.Step();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Update", "a.OnDisable", "a.OnDestroy"}));
}

}  // namespace
