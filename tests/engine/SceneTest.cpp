/*
 * Checks scene loading, the node tree, templates and destruction, mostly by comparing a trace of
 * lifecycle callbacks. Tracer components append tagged lines to one global list, which SetUp
 * empties before a test starts. Awake runs as soon as a component joins an active node, while
 * Start, scene loads and Destroy take effect only when a frame is stepped, so the tests check
 * state both before and after app.Step. SetUp also registers the two scene builders that the load
 * test names later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Failure.h"
#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace {

// Global because the tracers made inside the scene builders have no link to the fixture.
std::vector<std::string> gLog;

struct Tracer : engine::Component {
  std::string tag;
  explicit Tracer(std::string t) : tag(std::move(t)) {}
  // Instantiate needs components that can be copied. The tag is copied too, which is why two
  // copies of the prototype both log "proto Awake".
  Tracer(const Tracer&) = default;
  void Awake() override { gLog.push_back(tag + " Awake"); }
  void Start() override { gLog.push_back(tag + " Start"); }
  void OnDestroy() override { gLog.push_back(tag + " OnDestroy"); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    // The list outlives a test, and leftover lines would break the exact comparisons below.
    gLog.clear();
    // Registering only stores the builder; no node is made until a load runs it, so tests that
    // load nothing start with an empty trace.
    engine::SceneManager::Register("First", [] {
      engine::Node::Create("Stage")->AddComponent<Tracer>("stage1");
      auto* keeper = engine::Node::Create("Keeper");
      keeper->AddComponent<Tracer>("keeper");
      // Moves the node into the persistent scene, so loading Second destroys Stage but leaves
      // Keeper alive.
      engine::SceneManager::DontDestroyOnLoad(keeper);
    });
    engine::SceneManager::Register("Second", [] {
      auto* stage = engine::Node::Create("Stage");
      stage->AddComponent<Tracer>("stage2");
      engine::Node::Create("Menu", stage);
    });
  }
  engine::HeadlessApp app{100, 100};
};

TEST_F(SceneTest, LoadAtEndOfFrameKeepsDontDestroyOnLoad) {
  std::vector<std::string> loaded;
  // Added before Start so that the load of First is reported as well.
  engine::SceneManager::AddSceneLoadedListener([&](const std::string& n) { loaded.push_back(n); });
  app.Start("First");
  app.Step();
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "First");
  engine::NodeHandle keeper = engine::SceneManager::FindNode("Keeper");
  engine::NodeHandle stage = engine::SceneManager::FindNode("Stage");
  ASSERT_TRUE(keeper && stage);
  gLog.clear();

  // Counts the end-of-frame hooks that still see the load pending. Exactly one after the step
  // shows that the swap comes after these hooks but within the same frame.
  int hookRan = 0;
  app.AddHook(engine::FramePhase::EndOfFrame, [&] {
    // Still the old scene during the frame that asked for the load.
    if (engine::SceneManager::IsLoadPending()) hookRan++;
  });
  engine::SceneManager::Load("Second");
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "First");
  app.Step();
  EXPECT_EQ(hookRan, 1);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Second");
  EXPECT_FALSE(stage.IsAlive());
  EXPECT_TRUE(keeper.IsAlive());
  EXPECT_EQ(keeper->GetScene(), &engine::SceneManager::PersistentScene());
  // The old stage is destroyed before the new one is built. Keeper logs nothing, as it is neither
  // destroyed nor woken again, and the Start of stage2 has to wait for the next frame.
  EXPECT_EQ(gLog, (std::vector<std::string>{"stage1 OnDestroy", "stage2 Awake"}));
  app.Step();
  EXPECT_EQ(gLog.back(), "stage2 Start");
  EXPECT_EQ(loaded, (std::vector<std::string>{"First", "Second"}));
  EXPECT_NE(engine::SceneManager::FindNode("Stage/Menu"), nullptr);
  EXPECT_EQ(engine::SceneManager::FindNode("Stage/Nothing"), nullptr);

  base::LogCapture capture;
  // An unregistered name is reported in the log when the load is carried out, and the current
  // scene stays active.
  engine::SceneManager::Load("Missing");
  app.Step();
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Second");
  EXPECT_TRUE(capture.Contains("[SceneManager] Scene is not registered: Missing"));
}

TEST_F(SceneTest, HierarchyOrderFindAndActivation) {
  auto* root = engine::Node::Create("Root");
  auto* a = engine::Node::Create("A", root);
  auto* b = engine::Node::Create("B", root);
  auto* c = engine::Node::Create("C", root);
  engine::Node::Create("Leaf", b);
  // The order goes from A B C to C A B, which puts A at index 1; moving B to index 0 then gives B
  // C A.
  c->SetAsFirstSibling();
  EXPECT_EQ(root->Child(0), c);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  b->SetSiblingIndex(0);
  EXPECT_EQ(root->Child(0), b);
  // The path given to Find is relative to the node it is called on, while Path starts at the
  // root's own name.
  EXPECT_EQ(root->Find("B/Leaf")->Path(), "Root/B/Leaf");

  b->SetActive(false);
  EXPECT_FALSE(root->Find("B/Leaf")->ActiveInHierarchy());
  // Switching B off leaves the leaf's own flag set; only its state in the hierarchy changes, so
  // switching B on again is enough to bring it back.
  EXPECT_TRUE(root->Find("B/Leaf")->ActiveSelf());
  EXPECT_EQ(engine::SceneManager::FindNode("Leaf"), nullptr);  // only active nodes are found by name

  // Reparenting under an inactive parent deactivates; a component added there waits for Awake.
  a->SetParent(b);
  EXPECT_FALSE(a->ActiveInHierarchy());
  a->AddComponent<Tracer>("late");
  EXPECT_TRUE(gLog.empty());
  b->SetActive(true);
  EXPECT_EQ(gLog, (std::vector<std::string>{"late Awake"}));
  // A now sits under B, which sits under Root, so this would make the root a descendant of itself.
  EXPECT_THROW(root->SetParent(a), base::Failure);
}

struct Linker : engine::Component {
  engine::Node* target = nullptr;
  Linker() = default;
  Linker(const Linker&) = default;
  // The copied pointer still refers to the node in the source tree; the map turns it into the
  // matching node of the copy.
  void OnCloned(const engine::CloneMap& map) override { target = map.Map(target); }
};

TEST_F(SceneTest, InstantiateTemplatesAndCopies) {
  auto* parent = engine::Node::Create("Parent");
  engine::Template fromBuilder([](engine::Node* p) {
    auto* n = engine::Node::Create("Cell", p);
    n->AddComponent<Tracer>("built");
    return n;
  });
  engine::Node* built = engine::Instantiate(fromBuilder, parent);
  EXPECT_EQ(built->Parent(), parent);
  EXPECT_EQ(gLog, (std::vector<std::string>{"built Awake"}));

  // A prototype tree is copied with its components; references inside the tree point at the copy.
  auto proto = engine::Node::CreateDetached("Row");
  auto* label = engine::Node::Create("Label", proto.get());
  label->Rect().anchoredPosition = {5, -7};
  proto->AddComponent<Linker>()->target = label;
  proto->AddComponent<Tracer>("proto");
  auto* image = label->AddComponent<engine::Image>();
  image->color = engine::Color(0, 1, 0);
  EXPECT_EQ(gLog.size(), 1u);  // a prototype is never awake
  // The template takes ownership of the tree; from here on label serves only as an address to
  // compare with.
  engine::Template fromProto = engine::Template::FromPrototype(std::move(proto));

  engine::Node* copy = engine::Instantiate(fromProto, parent);
  engine::Node* copy2 = engine::Instantiate(fromProto, parent);
  // Each copy wakes once when it is placed under the active parent, and the prototype itself adds
  // no line.
  EXPECT_EQ(gLog, (std::vector<std::string>{"built Awake", "proto Awake", "proto Awake"}));
  EXPECT_EQ(copy->Name(), "Row");
  engine::Node* copiedLabel = copy->Find("Label");
  ASSERT_NE(copiedLabel, nullptr);
  EXPECT_NE(copiedLabel, label);
  EXPECT_EQ(copy->GetComponent<Linker>()->target, copiedLabel);
  EXPECT_EQ(copy2->GetComponent<Linker>()->target, copy2->Find("Label"));
  EXPECT_EQ(copiedLabel->Rect().anchoredPosition, (engine::Vec2{5, -7}));
  EXPECT_EQ(copiedLabel->GetGraphic()->color, engine::Color(0, 1, 0));
  EXPECT_EQ(parent->ChildCount(), 3u);

  // The unique_ptr member makes this component impossible to copy, so Instantiate throws instead
  // of leaving the component out of the copy.
  struct Unique : engine::Component {
    std::unique_ptr<int> p;
  };
  auto* odd = engine::Node::Create("Odd");
  odd->AddComponent<Unique>();
  EXPECT_THROW(engine::Instantiate(*odd, nullptr), base::Failure);
}

TEST_F(SceneTest, HandlesAndRefsReportDestroyedObjects) {
  auto* n = engine::Node::Create("N");
  auto* t = n->AddComponent<Tracer>("t");
  engine::NodeHandle h(n);
  engine::Ref<Tracer> ref(t);
  // Destroys only the component: its node stays alive, while the Ref turns false and GetComponent
  // no longer finds it.
  engine::Destroy(t);
  app.Step();
  EXPECT_TRUE(h.IsAlive());
  EXPECT_FALSE(ref);
  EXPECT_EQ(n->GetComponent<Tracer>(), nullptr);
  engine::Destroy(n);
  engine::Destroy(n);  // twice is harmless
  app.Step();
  EXPECT_FALSE(h.IsAlive());
  EXPECT_EQ(h.Get(), nullptr);
}

}  // namespace
