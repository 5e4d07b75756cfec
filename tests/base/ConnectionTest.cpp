/*
 * Checks that a Connection owns one entry in a DelegateList and takes it out when it is reset,
 * destroyed or assigned over. Listeners append their name to a shared vector; a walk with
 * InvokeReverse then shows, through that vector and Count, which entries are left. The list and
 * the vector are declared before the connections, so they outlive them.
 */
#include "base/Connection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/DelegateList.h"

namespace base {
namespace {

struct Listener {
  std::vector<std::string>* calls;
  std::string name;
  void On() { calls->push_back(name); }
};

TEST(DelegateListConnectionTest, AConnectionRemovesItsOwnEntryWhenItGoes) {
  std::vector<std::string> calls;
  DelegateList<void()> list;
  Listener a{&calls, "a"};
  std::optional<Connection> first = list.Connect(Delegate<void()>(&a, &Listener::On));
  // An equal listener bound twice: each connection removes only its own entry.
  Connection second = list.Connect(Delegate<void()>(&a, &Listener::On));
  first.reset();
  list.InvokeReverse("test", false);
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  second.Reset();
  // A second Reset has nothing left to remove and must do no harm.
  second.Reset();
  calls.clear();
  list.InvokeReverse("test", false);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(list.Count(), 0u);
}

TEST(DelegateListConnectionTest, ACopyStartsUnboundAndAMoveCarriesTheEntry) {
  std::vector<std::string> calls;
  DelegateList<void()> list;
  Listener a{&calls, "a"};
  Connection original = list.Connect(Delegate<void()>(&a, &Listener::On));
  {
    // The copy holds no entry, so its destruction at the end of this block must leave the
    // original's entry in the list.
    Connection copy(original);
    EXPECT_FALSE(copy.Connected());
  }
  EXPECT_EQ(list.Count(), 1u);
  Connection moved(std::move(original));
  EXPECT_FALSE(original.Connected());
  EXPECT_EQ(list.Count(), 1u);
  moved = Connection();
  EXPECT_EQ(list.Count(), 0u);
}

TEST(DelegateListConnectionTest, ResettingDuringAWalkSkipsOnlyTheRemovedEntry) {
  std::vector<std::string> calls;
  DelegateList<void()> list;
  Listener a{&calls, "a"}, c{&calls, "c"};
  Connections group;
  group += list.Connect(Delegate<void()>(&a, &Listener::On));
  // Kept out of group, so the callback does not remove its own entry: that is the one still
  // counted at the end.
  Connection self;
  self = list.Connect(Delegate<void()>(&list, [&] {
    calls.push_back("b");
    group.Reset();
  }));
  group += list.Connect(Delegate<void()>(&c, &Listener::On));
  list.InvokeReverse("test", false);
  // Latest first: c, then b removes a and c; a is not called.
  EXPECT_EQ(calls, (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(list.Count(), 1u);
}

}  // namespace
}  // namespace base
