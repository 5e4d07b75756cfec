/*
 * Checks a pool keyed by string id and one keyed by component type. Get hands out a spare or makes
 * a new node under the configured parent, and Return takes the node back and applies the active
 * state from the settings. The fixture's coin builder counts its runs in made, which tells a
 * reused node from a fresh one. After a destroy, the tests step the headless app before they look
 * at the result.
 */
#include "core/ObjectPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Node.h"

namespace core {
namespace {

class CoinUI : public engine::Component {
 public:
  CoinUI() = default;
  // The user-written copy has to pass o to the base and carry value over by hand; otherwise an
  // instance made from a template would start at 7 instead of the template's number.
  CoinUI(const CoinUI& o) : engine::Component(o), value(o.value) {}
  int value = 7;
};

class GemUI : public engine::Component {
 public:
  GemUI() = default;
  GemUI(const GemUI& o) : engine::Component(o) {}
};

class ObjectPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    app = std::make_unique<engine::HeadlessApp>(360, 640);
    app->Start();
    parent = engine::Node::Create("PoolParent");
    pool.settings.parentTransform = parent;
    // The builder puts its node under p, the parent handed in by the pool, and captures the
    // fixture to count its runs.
    pool.Register("coin", engine::Template([this](engine::Node* p) {
                    ++made;
                    return engine::Node::Create("coin", p);
                  }));
  }
  void TearDown() override { app.reset(); }

  std::unique_ptr<engine::HeadlessApp> app;
  engine::Node* parent = nullptr;
  ObjectPool pool;
  int made = 0;
};

TEST_F(ObjectPoolTest, GetMakesInstancesUntilSomeAreReturnedThenReusesTheLatest) {
  engine::Node* a = pool.Get("coin");
  engine::Node* b = pool.Get("coin");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(a->Parent(), parent);

  pool.Return("coin", a);
  pool.Return("coin", b);
  EXPECT_EQ(pool.Get("coin"), b);  // last in, first out
  EXPECT_EQ(pool.Get("coin"), a);
  // Both spares are out again, so this Get has to build, which takes made from 2 to 3.
  EXPECT_EQ(pool.Get("coin")->Name(), "coin");
  EXPECT_EQ(made, 3);
}

TEST_F(ObjectPoolTest, ObjectsTakeTheConfiguredActiveStates) {
  struct Case {
    bool getEnabling;
    bool returnEnabling;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}, Case{false, true}}) {
    pool.settings.getEnabling = c.getEnabling;
    pool.settings.returnEnabling = c.returnEnabling;
    // Each round ends with the node still taken out, so no spare is left over and this Get builds
    // a new one under the new settings.
    engine::Node* fresh = pool.Get("coin");
    EXPECT_EQ(fresh->ActiveSelf(), c.getEnabling);
    pool.Return("coin", fresh);
    EXPECT_EQ(fresh->ActiveSelf(), c.returnEnabling);
    EXPECT_EQ(pool.Get("coin"), fresh);
    EXPECT_EQ(fresh->ActiveSelf(), c.getEnabling);
  }
}

TEST_F(ObjectPoolTest, UnknownIdsFailWithTheTemplateMessageExceptOnReturn) {
  try {
    pool.Get("gem");
    // Reached when Get did not throw; without it a missing exception would let the test pass.
    FAIL() << "no failure";
  } catch (const base::Failure& e) {
    EXPECT_STREQ(e.what(), "Can not found template with id: gem");
  }
  EXPECT_THROW(pool.GetTemplate("gem"), base::Failure);

  engine::Node* stray = engine::Node::Create("stray");
  pool.Return("gem", stray);  // neither kept nor destroyed
  app->Step();
  EXPECT_FALSE(stray->IsDestroyPending());
  EXPECT_EQ(pool.SpareCount("gem"), 0u);
}

TEST_F(ObjectPoolTest, ClearDestroysSparesAndForgetsTheTemplate) {
  engine::Node* a = pool.Get("coin");
  // The handle can still be asked about the node after its destruction, when the raw pointer must
  // no longer be used.
  engine::NodeHandle handle = a;
  pool.Return("coin", a);
  pool.Clear("coin");
  app->Step();
  EXPECT_FALSE(handle.IsAlive());
  EXPECT_THROW(pool.Get("coin"), base::Failure);

  pool.ClearAll();  // leaves pools as they are
  // An id may be registered again after Clear. The new builder names its node coin2, which shows
  // that the old template is not used.
  pool.Register("coin", engine::Template([](engine::Node* p) { return engine::Node::Create("coin2", p); }));
  EXPECT_EQ(pool.Get("coin")->Name(), "coin2");
}

TEST_F(ObjectPoolTest, SpareDestroyedElsewhereIsSkipped) {
  engine::Node* a = pool.Get("coin");
  engine::Node* b = pool.Get("coin");
  pool.Return("coin", a);
  pool.Return("coin", b);
  // b was returned last and would be the next one out, so the pool has to notice that it is gone
  // and fall through to a.
  engine::Destroy(b);
  app->Step();
  EXPECT_EQ(pool.Get("coin"), a);
}

TEST_F(ObjectPoolTest, PoolByTypeKeysTemplatesByTheirComponentType) {
  engine::Node* coinTemplate = engine::Node::Create("CoinTemplate");
  coinTemplate->AddComponent<CoinUI>()->value = 42;
  ObjectPoolByType byType;
  byType.settings.parentTransform = parent;
  // The component's type becomes the key, and its node serves as the template that Get copies: the
  // instance below sits on another node but carries the value 42.
  byType.Register(coinTemplate->GetComponent<CoinUI>());

  CoinUI* first = byType.Get<CoinUI>();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->Node(), coinTemplate);
  EXPECT_EQ(first->value, 42);
  EXPECT_EQ(first->Node()->Parent(), parent);
  EXPECT_EQ(byType.GetTemplate<CoinUI>(), coinTemplate->GetComponent<CoinUI>());

  // A lookup by run-time type has to find the same entry as the one by template argument.
  EXPECT_EQ(byType.GetTemplateComponent(typeid(CoinUI)), coinTemplate->GetComponent<CoinUI>());

  byType.Return(first);
  EXPECT_EQ(byType.Get<CoinUI>(), first);

  // A builder template registered for a type.
  byType.Register<GemUI>(engine::Template([](engine::Node* p) {
    engine::Node* gem = engine::Node::Create("gem", p);
    gem->AddComponent<GemUI>();
    return gem;
  }));
  GemUI* gem = byType.Get<GemUI>();
  ASSERT_NE(gem, nullptr);
  EXPECT_EQ(gem->Node()->Name(), "gem");
  // A template made from a builder has no component to show, so the lookup gives null even though
  // Get works for the type.
  EXPECT_EQ(byType.GetTemplate<GemUI>(), nullptr);
  byType.Clear<GemUI>();

  try {
    byType.Get<GemUI>();  // cleared above: its template is gone
    FAIL() << "no failure";
  } catch (const base::Failure& e) {
    EXPECT_STREQ(e.what(), "Can not found template with id: GemUI");
  }
  try {
    // A pool that never had a template fails with the same message as a cleared one; the id in it
    // is the bare type name without its namespace.
    ObjectPoolByType().Get<CoinUI>();
    FAIL() << "no failure";
  } catch (const base::Failure& e) {
    EXPECT_STREQ(e.what(), "Can not found template with id: CoinUI");
  }
  byType.Clear<CoinUI>();
  EXPECT_THROW(byType.Get<CoinUI>(), base::Failure);
}

}  // namespace
}  // namespace core
