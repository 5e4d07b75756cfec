/*
 * Steps a headless app frame by frame and checks which component hooks fire, and in what order, as
 * nodes are created, toggled and destroyed. Recording components append their tag and hook name to
 * one shared list, so calls from different components show up interleaved in a single sequence.
 * The tests compare that list with the expected one and clear it between stages, so a comparison
 * covers only the calls since the last clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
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
    base::Log::SetStderr(false);
    // The list outlives a test, so calls left by the previous one would otherwise appear in this
    // one's first comparison.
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
  // Toggling the node repeats neither Awake nor Start: both run once per component.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.OnDisable", "a.OnEnable", "a.Update", "a.LateUpdate"}));
  gCalls.clear();
  engine::Destroy(node);
  EXPECT_TRUE(gCalls.empty());  // destruction waits for the end of the next phase
  app.Step();
  // The destroyed node still gets this frame's Update, then goes before LateUpdate, which is why
  // that hook is absent.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Update", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, ActivationRunsParentsFirstAndAwakeBeforeEnablePerComponent) {
  auto* parent = engine::Node::Create("P");
  parent->SetActive(false);
  parent->AddComponent<Recorder>("p1");
  parent->AddComponent<Recorder>("p2");
  auto* child = engine::Node::Create("C", parent);
  child->AddComponent<Recorder>("c");
  auto* hiddenChild = engine::Node::Create("H", parent);
  hiddenChild->SetActive(false);
  hiddenChild->AddComponent<Recorder>("h");
  EXPECT_TRUE(gCalls.empty());  // nothing wakes below an inactive node
  parent->SetActive(true);
  // Each component wakes and enables before the next one wakes, and both of the parent's come
  // before the child's. "h" stays out because its own node is still inactive.
  EXPECT_EQ(gCalls,
            (std::vector<std::string>{"p1.Awake", "p1.OnEnable", "p2.Awake", "p2.OnEnable", "c.Awake", "c.OnEnable"}));
  gCalls.clear();
  parent->SetActive(false);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"p1.OnDisable", "p2.OnDisable", "c.OnDisable"}));
  gCalls.clear();
  // A node destroyed before it ever woke gets no hooks at all.
  engine::Destroy(hiddenChild);
  app.Step();
  EXPECT_TRUE(gCalls.empty());
}

struct Spawner : engine::Component {
  bool spawned = false;
  void Update() override {
    gCalls.push_back("spawner.Update");
    // Without this flag every frame would add another Recorder and the expected lists would keep
    // growing.
    if (!spawned) {
      spawned = true;
      Node()->AddComponent<Recorder>("new");
    }
  }
};

struct Thrower : engine::Component {
  void Update() override { throw std::runtime_error("update failed"); }
};

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartNextFrameAndEnableToggles) {
  auto* node = engine::Node::Create("S");
  node->AddComponent<Spawner>();
  app.Step();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"spawner.Update", "new.Awake", "new.OnEnable"}));
  gCalls.clear();
  app.Step();
  // Start of the new component precedes the Update of the older Spawner, so pending starts run
  // ahead of the frame's updates.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"new.Start", "spawner.Update", "new.Update", "new.LateUpdate"}));
  gCalls.clear();
  auto* rec = node->GetComponent<Recorder>();
  rec->SetEnabled(false);
  app.Step();
  rec->SetEnabled(true);
  app.Step();
  // The first step, with the Recorder disabled, yields only the Spawner's call. Enabling it again
  // brings OnEnable but no second Start.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"new.OnDisable", "spawner.Update", "new.OnEnable", "spawner.Update",
                                              "new.Update", "new.LateUpdate"}));
}

TEST_F(LifecycleTest, AFailingHookIsLoggedAndTheFrameGoesOn) {
  base::LogCapture capture;
  engine::Node::Create("Bad")->AddComponent<Thrower>();
  engine::Node::Create("Good")->AddComponent<Recorder>("good");
  app.Step();
  EXPECT_TRUE(capture.Contains("update failed"));
  // Reaching LateUpdate shows that both the rest of the Update phase and the phase after it
  // survived the exception.
  EXPECT_EQ(gCalls.back(), "good.LateUpdate");

  std::vector<bool> pauses;
  app.AddPauseListener([&](bool paused) { pauses.push_back(paused); });
  app.SetPaused(true);
  app.SetPaused(true);
  app.SetPaused(false);
  // Three calls give two notifications, because setting the state it already has tells the
  // listeners nothing.
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

}  // namespace
