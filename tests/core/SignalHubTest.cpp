/*
 * Exercises three ways of delivering a signal: direct listeners run inside Emit, once listeners
 * are dropped after one emission, and batched listeners receive a frame's records together in its
 * late update. Listeners push words into a shared list, whose contents show who was called and in
 * which order. A Connection unbinds its listener when reset or destroyed, so holding connections
 * in a test's locals keeps a later emission from reaching dead variables. The batched tests add a
 * headless app and the runner, which drive the frame phases.
 */
#include "core/SignalHub.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/Connection.h"
#include "core/Runner.h"
#include "engine/Application.h"
#include "engine/Component.h"
#include "engine/Node.h"

namespace core {
namespace {

// Channels live for the process, so every test uses record types of its own.
struct OrderSignal {
  int value = 0;
};
struct IdentitySignal {};
struct BindDuringEmitSignal {};
struct UnbindDuringEmitSignal {};
struct NestedSignal {
  int depth = 0;
};
struct FailingSignal {};
struct OnceSignal {
  int value = 0;
};
struct OnceReentrantSignal {};
struct OnceBindDuringSignal {};
struct OnceUnbindSignal {};
struct OnceFailingSignal {};
struct FillSignal {
  int cell = 0;
};
struct LateSignal {};
struct EarlySignal {};
struct BatchFailSignal {};
struct FirstProxySignal {};
struct SecondProxySignal {};
struct EchoSignal {
  int generation = 0;
};
struct GoneDirectSignal {};
struct GoneOnceSignal {};
struct GoneBatchedSignal {};
struct ResetSignal {};
struct MoveSignal {};
struct CopySignal {};
struct ResetDuringEmitSignal {};
struct ExitOrderSignal {};
struct ComponentSignal {};

// Points at the fixture's list while a test runs. Going through a global lets free functions and
// lambdas without captures record their calls too.
std::vector<std::string>* gCalls = nullptr;

struct Recorder {
  std::string name;
  // Name and value go into one string such as "A1", so a single comparison covers the receiver,
  // the order and the payload.
  void On(const OrderSignal& s) { gCalls->push_back(name + std::to_string(s.value)); }
  void OnIdentity(const IdentitySignal&) { gCalls->push_back(name); }
  // Same receiver and signature as OnIdentity, so nothing but the member function itself can tell
  // the two bindings apart.
  void OnIdentityOther(const IdentitySignal&) { gCalls->push_back(name + "-other"); }
};

void FreeIdentity(const IdentitySignal&) { gCalls->push_back("free"); }

class SignalHubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    gCalls = &calls;
  }
  void TearDown() override { gCalls = nullptr; }
  std::vector<std::string> calls;
};

TEST_F(SignalHubTest, DirectListenersRunLatestFirstAndDuplicatesCount) {
  Recorder a{"A"}, b{"B"};
  Connections connections;
  connections += SignalHub::Bind<OrderSignal>(&a, &Recorder::On);
  connections += SignalHub::Bind<OrderSignal>(&b, &Recorder::On);
  connections += SignalHub::Bind<OrderSignal>(&a, &Recorder::On);
  SignalHub::Emit(OrderSignal{1});
  // Bound as a, b, a and run from the back. Binding the same method on the same object twice gives
  // two entries and so two calls.
  EXPECT_EQ(calls, (std::vector<std::string>{"A1", "B1", "A1"}));

  // One Unbind takes the earliest equal entry and leaves the later duplicate.
  calls.clear();
  SignalHub::Unbind<OrderSignal>(&a, &Recorder::On);
  SignalHub::Emit(OrderSignal{2});
  // Left are b and the later a, so the latest-first order gives A2, B2. Had the later duplicate
  // been removed instead, the result would be B2, A2.
  EXPECT_EQ(calls, (std::vector<std::string>{"A2", "B2"}));

  calls.clear();
  SignalHub::Unbind<OrderSignal>(&a, &Recorder::On);
  SignalHub::Unbind<OrderSignal>(&a, &Recorder::On);  // not bound any more: ignored
  // The connections still refer to entries that are now gone. When they are destroyed at the end
  // of the test they find nothing left to unbind.
  SignalHub::Unbind<OrderSignal>(&b, &Recorder::On);
  SignalHub::Emit(OrderSignal{3});
  EXPECT_TRUE(calls.empty());
}

TEST_F(SignalHubTest, RemovalFindsEqualListenersOfEveryKind) {
  using Listener = Signal<IdentitySignal>::Listener;
  Recorder a{"A"}, b{"B"};
  int lambdaCalls = 0;
  // A lambda bound without a key equals its own copies and nothing else, so it is kept here to be
  // bound and later probed from the same source.
  Listener kept([&lambdaCalls](const IdentitySignal&) { ++lambdaCalls; });
  // The first Unbind creates the once channel, which listens on the direct list; create it now so the
  // counts below only see the test's own listeners.
  SignalProxyOnce<IdentitySignal>::Instance();

  Connections connections;
  connections += SignalHub::Bind<IdentitySignal>(&FreeIdentity);
  connections += SignalHub::Bind<IdentitySignal>(&a, &Recorder::OnIdentity);
  connections += SignalHub::Bind<IdentitySignal>(&a, &Recorder::OnIdentityOther);
  connections += SignalHub::Bind<IdentitySignal>(&b, &Recorder::OnIdentity);
  connections += SignalHub::Bind<IdentitySignal>(&b, [](const IdentitySignal&) { gCalls->push_back("keyed"); });
  connections += SignalHub::Bind<IdentitySignal>(kept);
  SignalHub::Emit(IdentitySignal{});
  // The kept lambda was bound last and ran first, but it counts in lambdaCalls and so leaves no
  // word in this list.
  EXPECT_EQ(calls, (std::vector<std::string>{"keyed", "B", "A-other", "A", "free"}));
  EXPECT_EQ(lambdaCalls, 1);

  // Same method on another receiver, another method on the same receiver, and a fresh lambda with the
  // same body are all different listeners.
  struct Case {
    const char* what;
    Listener probe;
    bool removes;
  };
  Recorder stranger{"S"};
  std::vector<Case> cases;
  cases.push_back({"other receiver", Listener(&stranger, &Recorder::OnIdentity), false});
  cases.push_back(
      {"fresh capturing lambda", Listener([&lambdaCalls](const IdentitySignal&) { ++lambdaCalls; }), false});
  cases.push_back({"free function", Listener(&FreeIdentity), true});
  cases.push_back({"member on a", Listener(&a, &Recorder::OnIdentity), true});
  // A probe built from the key alone. It matches the lambda that was bound under &b and leaves b's
  // member binding in place.
  cases.push_back({"key of b", Listener::ForKey(&b), true});
  cases.push_back({"copy of kept lambda", Listener(kept), true});
  for (auto& c : cases) {
    // Earlier cases have already shortened the list, so the count is taken afresh and the check
    // compares differences. This also keeps the once channel's own entry out of the arithmetic.
    const std::size_t before = Signal<IdentitySignal>::Instance().Count();
    ASSERT_GT(before, 1u);
    SignalHub::Unbind<IdentitySignal>(c.probe);
    EXPECT_EQ(Signal<IdentitySignal>::Instance().Count(), before - (c.removes ? 1 : 0)) << c.what;
  }
  // Left: b's OnIdentity (a key of b removed only the keyed lambda) and a's other method.
  calls.clear();
  SignalHub::Emit(IdentitySignal{});
  EXPECT_EQ(calls, (std::vector<std::string>{"B", "A-other"}));
}

TEST_F(SignalHubTest, ListenerBoundDuringEmitWaitsForTheNextEmit) {
  bool added = false;
  auto late = [](const BindDuringEmitSignal&) { gCalls->push_back("late"); };
  Connections connections;
  connections += SignalHub::Bind<BindDuringEmitSignal>(&added, [&](const BindDuringEmitSignal&) {
    gCalls->push_back("adder");
    // The adder runs again in the second emission; without this flag it would bind another 64
    // listeners.
    if (added) return;
    added = true;
    // Enough bindings to make the list grow under the running listener.
    for (int i = 0; i < 64; ++i) connections += SignalHub::Bind<BindDuringEmitSignal>(+late);
  });
  SignalHub::Emit(BindDuringEmitSignal{});
  EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
  calls.clear();
  SignalHub::Emit(BindDuringEmitSignal{});
  // 64 late listeners and the adder make 65 calls. The adder was bound first, so it comes last.
  EXPECT_EQ(calls.size(), 65u);
  EXPECT_EQ(calls.back(), "adder");
}

TEST_F(SignalHubTest, UnbindingDuringEmitCallsEveryOtherListenerExactlyOnce) {
  using Listener = Signal<UnbindDuringEmitSignal>::Listener;
  // Stored as Listener objects because Bind and Unbind must be given copies of the same lambda to
  // compare equal; writing the lambda out twice would give two different listeners.
  std::vector<Listener> listeners;
  for (int i = 0; i < 5; ++i) {
    listeners.emplace_back([i](const UnbindDuringEmitSignal&) { gCalls->push_back(std::to_string(i)); });
  }
  // 3 removes itself and 1 (not yet called); 2 removes 4 (already called).
  Listener self3;
  // Assigned after its declaration because the lambda refers to self3 itself: when called, it
  // hands Unbind a listener equal to the bound copy.
  self3 = Listener([&](const UnbindDuringEmitSignal&) {
    gCalls->push_back("3");
    SignalHub::Unbind<UnbindDuringEmitSignal>(self3);
    SignalHub::Unbind<UnbindDuringEmitSignal>(listeners[1]);
  });
  Listener remover2([&](const UnbindDuringEmitSignal&) {
    gCalls->push_back("2");
    SignalHub::Unbind<UnbindDuringEmitSignal>(listeners[4]);
  });
  Connections connections;
  connections += SignalHub::Bind<UnbindDuringEmitSignal>(listeners[0]);
  connections += SignalHub::Bind<UnbindDuringEmitSignal>(listeners[1]);
  // remover2 and self3 take the places of elements 2 and 3 of the vector, which are not bound at
  // all.
  connections += SignalHub::Bind<UnbindDuringEmitSignal>(remover2);
  connections += SignalHub::Bind<UnbindDuringEmitSignal>(self3);
  connections += SignalHub::Bind<UnbindDuringEmitSignal>(listeners[4]);

  SignalHub::Emit(UnbindDuringEmitSignal{});
  // Run from the back: 4, then 3, which takes out itself and 1, then 2, which takes out 4, and
  // last 0. Entries vanish on both sides of the running position, and that must neither skip 0 nor
  // call anyone twice.
  EXPECT_EQ(calls, (std::vector<std::string>{"4", "3", "2", "0"}));
  calls.clear();
  SignalHub::Emit(UnbindDuringEmitSignal{});
  // remover2 asks for 4 to be removed again; as that entry is already gone, the request is
  // ignored.
  EXPECT_EQ(calls, (std::vector<std::string>{"2", "0"}));
}

TEST_F(SignalHubTest, NestedEmitOfTheSameTypeDeliversToEveryoneAtEachLevel) {
  Connections connections;
  connections += SignalHub::Bind<NestedSignal>(&calls, [](const NestedSignal& s) {
    gCalls->push_back("outer" + std::to_string(s.depth));
    // The nested record has depth 1, so this check stops the recursion at the second level.
    if (s.depth == 0) SignalHub::Emit(NestedSignal{1});
  });
  connections += SignalHub::Bind<NestedSignal>(
      &calls, [](const NestedSignal& s) { gCalls->push_back("inner" + std::to_string(s.depth)); });
  SignalHub::Emit(NestedSignal{0});
  // The inner listener was bound last and runs first. outer0 is recorded before the nested Emit,
  // which then reaches both listeners at depth 1 before the outer call returns.
  EXPECT_EQ(calls, (std::vector<std::string>{"inner0", "outer0", "inner1", "outer1"}));
}

TEST_F(SignalHubTest, FailingListenerIsLoggedAndTheOthersStillRun) {
  base::LogCapture capture;
  Connections connections;
  // Bound first and therefore called last, so its word proves that delivery went on after both
  // throws.
  connections += SignalHub::Bind<FailingSignal>(&calls, [](const FailingSignal&) { gCalls->push_back("first"); });
  connections += SignalHub::Bind<FailingSignal>(
      &capture, [](const FailingSignal&) -> void { throw std::runtime_error("listener broke"); });
  // A thrown int is not a std::exception and carries no message. It must still be caught, or it
  // would leave Emit and fail the test.
  connections += SignalHub::Bind<FailingSignal>(&gCalls, [](const FailingSignal&) -> void { throw 42; });
  SignalHub::Emit(FailingSignal{});
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  EXPECT_EQ(capture.Count("listener broke", base::LogLevel::Exception), 1);
  // Both failures are logged with the signal's type name, whereas the text "listener broke"
  // appears in just one of them.
  EXPECT_EQ(capture.Count("FailingSignal", base::LogLevel::Exception), 2);
}

TEST_F(SignalHubTest, OnceListenerRunsAtTheNextEmitOnly) {
  Recorder unused{"unused"};
  Connections connections;
  connections += SignalHub::BindOnce<OnceSignal>(
      &calls, [](const OnceSignal& s) { gCalls->push_back("a" + std::to_string(s.value)); });
  connections += SignalHub::BindOnce<OnceSignal>(
      &unused, [](const OnceSignal& s) { gCalls->push_back("b" + std::to_string(s.value)); });
  SignalHub::Emit(OnceSignal{1});
  SignalHub::Emit(OnceSignal{2});
  // Once listeners run latest first as well. Neither word ends in 2, so the second emission
  // reached nobody.
  EXPECT_EQ(calls, (std::vector<std::string>{"b1", "a1"}));
  EXPECT_EQ(SignalProxyOnce<OnceSignal>::Instance().Count(), 0u);
}

TEST_F(SignalHubTest, OnceListenerBoundDuringDeliveryIsDroppedUncalled) {
  int boundLater = 0;
  Connections connections;
  // The listener bound in here takes no part in the running delivery, and the once list is cleared
  // when that delivery ends, so the second Emit cannot reach it either. Code that binds itself
  // again from inside its own once callback therefore hears nothing more.
  connections += SignalHub::BindOnce<OnceBindDuringSignal>(&boundLater, [&](const OnceBindDuringSignal&) {
    connections +=
        SignalHub::BindOnce<OnceBindDuringSignal>(&calls, [&](const OnceBindDuringSignal&) { ++boundLater; });
  });
  SignalHub::Emit(OnceBindDuringSignal{});
  SignalHub::Emit(OnceBindDuringSignal{});
  EXPECT_EQ(boundLater, 0);
}

TEST_F(SignalHubTest, NestedEmitFromAOnceListenerDoesNotCallAnyOnceListenerTwice) {
  int firstCalls = 0, secondCalls = 0;
  Connections connections;
  connections +=
      SignalHub::BindOnce<OnceReentrantSignal>(&firstCalls, [&](const OnceReentrantSignal&) { ++firstCalls; });
  // Bound last, so it runs while the other listener is still waiting. The nested emission and the
  // outer one could both reach that listener, and exactly one of them may call it.
  connections += SignalHub::BindOnce<OnceReentrantSignal>(&secondCalls, [&](const OnceReentrantSignal&) {
    ++secondCalls;
    SignalHub::Emit(OnceReentrantSignal{});
  });
  SignalHub::Emit(OnceReentrantSignal{});
  // A further emission from outside shows that neither listener is left in the list after the
  // nested round.
  SignalHub::Emit(OnceReentrantSignal{});
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 1);
  EXPECT_EQ(SignalProxyOnce<OnceReentrantSignal>::Instance().Count(), 0u);
}

TEST_F(SignalHubTest, UnbindRemovesFromDirectAndOnceLists) {
  // Turned into a function pointer, so the two bindings and the probe given to Unbind compare
  // equal.
  auto listener = +[](const OnceUnbindSignal&) { gCalls->push_back("x"); };
  Connection direct = SignalHub::Bind<OnceUnbindSignal>(listener);
  Connection once = SignalHub::BindOnce<OnceUnbindSignal>(listener);
  // A single call takes the entry out of both lists. The two connections are still alive at this
  // point, so it is not their destruction that silences the listener.
  SignalHub::Unbind<OnceUnbindSignal>(listener);
  SignalHub::Emit(OnceUnbindSignal{});
  EXPECT_TRUE(calls.empty());
}

TEST_F(SignalHubTest, FailingOnceListenerStillClearsTheOnceList) {
  base::LogCapture capture;
  Connections connections;
  connections +=
      SignalHub::BindOnce<OnceFailingSignal>(&calls, [](const OnceFailingSignal&) { gCalls->push_back("ok"); });
  // Bound last and so called first: its exception must neither keep "ok" from running nor prevent
  // the clearing of the list.
  connections += SignalHub::BindOnce<OnceFailingSignal>(
      &capture, [](const OnceFailingSignal&) -> void { throw std::logic_error("once broke"); });
  SignalHub::Emit(OnceFailingSignal{});
  SignalHub::Emit(OnceFailingSignal{});
  EXPECT_EQ(calls, (std::vector<std::string>{"ok"}));
  // One log entry for two emissions: the failed listener was dropped just like the one that
  // succeeded.
  EXPECT_EQ(capture.Count("once broke", base::LogLevel::Exception), 1);
}

// A listener object that binds for its lifetime, the way game objects do. Its calls are counted
// outside it, so a call after its destruction would still be seen.
enum class Kind { Direct, Once, Batched };
template <class T, Kind kKind>
struct Holder {
  explicit Holder(int* hits) {
    if constexpr (kKind == Kind::Direct) {
      // Bound under this as the key, while the lambda captures nothing but the counter's address
      // and so never touches the holder itself.
      connection = SignalHub::Bind<T>(this, [hits](const T&) { ++*hits; });
    } else if constexpr (kKind == Kind::Once) {
      connection = SignalHub::BindOnce<T>(this, [hits](const T&) { ++*hits; });
    } else {
      // Adds the number of records in the batch, so an empty or repeated delivery would show up as
      // a wrong total.
      connection =
          SignalHub::BindIndirect<T>(this, [hits](const std::vector<T>& b) { *hits += static_cast<int>(b.size()); });
    }
  }
  // Destroying the holder destroys this member, which takes the binding out; the holder needs no
  // destructor of its own.
  Connection connection;
};

TEST_F(SignalHubTest, ADestroyedListenerObjectIsNeverCalledAgain) {
  int directHits = 0, onceHits = 0, survivorHits = 0;
  auto direct = std::make_unique<Holder<GoneDirectSignal, Kind::Direct>>(&directHits);
  auto once = std::make_unique<Holder<GoneOnceSignal, Kind::Once>>(&onceHits);
  Holder<GoneDirectSignal, Kind::Direct> survivor(&survivorHits);
  SignalHub::Emit(GoneDirectSignal{});
  EXPECT_EQ(directHits, 1);

  direct.reset();
  // No GoneOnceSignal has been emitted so far, so the entry is still bound and this reset is what
  // removes it.
  once.reset();
  SignalHub::Emit(GoneDirectSignal{});
  SignalHub::Emit(GoneOnceSignal{});
  EXPECT_EQ(directHits, 1);
  EXPECT_EQ(onceHits, 0);
  // The survivor is bound to the same signal type and heard both emissions, so destroying one
  // holder left the other's entry alone.
  EXPECT_EQ(survivorHits, 2);
  EXPECT_EQ(Signal<GoneDirectSignal>::Instance().Count(), 1u);
  EXPECT_EQ(SignalProxyOnce<GoneOnceSignal>::Instance().Count(), 0u);
}

TEST_F(SignalHubTest, ResetUnbindsItsOwnEntryOnceEvenAmongEqualListeners) {
  // Makes a listener that records the given word. It keeps just the pointer, which is fine for
  // string literals, as they live as long as the program.
  auto say = [](const char* word) { return [word](const ResetSignal&) { gCalls->push_back(word); }; };
  // The same key: equal listeners, which an Unbind by equality could not tell apart.
  Connection first = SignalHub::Bind<ResetSignal>(&calls, say("first"));
  Connection second = SignalHub::Bind<ResetSignal>(&calls, say("second"));
  Connection third = SignalHub::Bind<ResetSignal>(&calls, say("third"));
  EXPECT_TRUE(second.Connected());

  second.Reset();
  EXPECT_FALSE(second.Connected());
  SignalHub::Emit(ResetSignal{});
  EXPECT_EQ(calls, (std::vector<std::string>{"third", "first"}));

  calls.clear();
  second.Reset();  // nothing left to unbind; the other equal entries stay
  SignalHub::Emit(ResetSignal{});
  EXPECT_EQ(calls, (std::vector<std::string>{"third", "first"}));

  calls.clear();
  first.Reset();
  third.Reset();
  third.Reset();
  SignalHub::Emit(ResetSignal{});
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Signal<ResetSignal>::Instance().Count(), 0u);
}

TEST_F(SignalHubTest, MovingAConnectionTransfersTheListener) {
  auto say = [](const char* word) { return [word](const MoveSignal&) { gCalls->push_back(word); }; };
  Connection kept;
  {
    Connection original = SignalHub::Bind<MoveSignal>(&calls, say("moved"));
    kept = std::move(original);
    EXPECT_TRUE(kept.Connected());
    EXPECT_FALSE(original.Connected());  // NOLINT: checking the moved-from state is the point
    // Neither this Reset nor the destruction at the closing brace may unbind the listener, because
    // it now belongs to kept.
    original.Reset();
  }
  SignalHub::Emit(MoveSignal{});
  EXPECT_EQ(calls, (std::vector<std::string>{"moved"}));

  // Move construction hands the binding over in the same way as the move assignment above and
  // leaves kept empty.
  Connection constructed(std::move(kept));
  EXPECT_FALSE(kept.Connected());  // NOLINT
  // Assigning over a live connection unbinds what it held.
  constructed = SignalHub::Bind<MoveSignal>(&calls, say("replacement"));
  calls.clear();
  SignalHub::Emit(MoveSignal{});
  EXPECT_EQ(calls, (std::vector<std::string>{"replacement"}));
  // Assigning an empty connection lets go of the current listener, just as Reset would.
  constructed = Connection();
  calls.clear();
  SignalHub::Emit(MoveSignal{});
  EXPECT_TRUE(calls.empty());
}

TEST_F(SignalHubTest, ACopyStartsUnboundAndLeavesTheOriginalBound) {
  auto say = [](const char* word) { return [word](const CopySignal&) { gCalls->push_back(word); }; };
  Connection original = SignalHub::Bind<CopySignal>(&calls, say("original"));
  {
    // Two owners of one binding would mean that whichever was destroyed first unbinds the other's
    // listener, so a copy starts with nothing.
    Connection copy(original);
    EXPECT_FALSE(copy.Connected());
    Connection assigned = SignalHub::Bind<CopySignal>(&calls, say("assigned"));
    assigned = original;  // unbinds what it held and takes nothing
    EXPECT_FALSE(assigned.Connected());
    Connections group;
    group += SignalHub::Bind<CopySignal>(&calls, say("group"));
    // The same rule holds for a group: its copy is empty, and "group" is called once below and not
    // twice.
    Connections groupCopy(group);
    EXPECT_TRUE(groupCopy.Empty());
    SignalHub::Emit(CopySignal{});
    // "assigned" is missing because the assignment from original dropped that binding.
    EXPECT_EQ(calls, (std::vector<std::string>{"group", "original"}));
  }
  // The copies have been destroyed by now, and the original's binding outlived them.
  EXPECT_TRUE(original.Connected());
  calls.clear();
  SignalHub::Emit(CopySignal{});
  EXPECT_EQ(calls, (std::vector<std::string>{"original"}));
}

TEST_F(SignalHubTest, AConnectionResetDuringAnEmissionLeavesTheOthersCalledOnce) {
  Connection c[5];
  auto say = [](const char* word) { return [word](const ResetDuringEmitSignal&) { gCalls->push_back(word); }; };
  c[0] = SignalHub::Bind<ResetDuringEmitSignal>(&c[0], say("0"));
  c[1] = SignalHub::Bind<ResetDuringEmitSignal>(&c[1], say("1"));
  // 2 resets itself while running, 1 (not yet called) and 4 (already called).
  c[2] = SignalHub::Bind<ResetDuringEmitSignal>(&c[2], [&c](const ResetDuringEmitSignal&) {
    gCalls->push_back("2");
    // The running listener unbinds itself here. Its closure has to stay intact until it returns,
    // because the next two lines still read the captured reference to c.
    c[2].Reset();
    c[1].Reset();
    c[4].Reset();
    gCalls->push_back("2 still running");
  });
  c[3] = SignalHub::Bind<ResetDuringEmitSignal>(&c[3], say("3"));
  c[4] = SignalHub::Bind<ResetDuringEmitSignal>(&c[4], say("4"));

  SignalHub::Emit(ResetDuringEmitSignal{});
  // 1 was removed before its turn and is not called. 0 lies beyond it and still gets its one call.
  EXPECT_EQ(calls, (std::vector<std::string>{"4", "3", "2", "2 still running", "0"}));
  calls.clear();
  SignalHub::Emit(ResetDuringEmitSignal{});
  // Listeners 1, 2 and 4 are gone; what remains keeps the latest-first order.
  EXPECT_EQ(calls, (std::vector<std::string>{"3", "0"}));
}

// Channels are function statics: one made after a static connection is destroyed before it at exit.
TEST(SignalHubExitTest, AConnectionThatOutlivesItsChannelIsHarmless) {
  // The block runs in a child process, so std::exit can destroy the statics there without ending
  // the test program. A crash while they are being destroyed would give something other than exit
  // code 0.
  EXPECT_EXIT(
      {
        static Connection outlives;
        outlives = SignalHub::Bind<ExitOrderSignal>(+[](const ExitOrderSignal&) {});
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Batched delivery on the frame loop.
class BatchedSignalTest : public SignalHubTest {
 protected:
  void SetUp() override {
    SignalHubTest::SetUp();
    app = std::make_unique<engine::HeadlessApp>(360, 640);
    app->Start();
    Runner::InitRunner();
  }
  void TearDown() override {
    // gCalls is cleared afterwards, in the base TearDown, so a listener that runs while the app
    // goes down still has a list to write to.
    app.reset();
    SignalHubTest::TearDown();
  }
  // Runs `emit` in the update phase of the next frame only, then steps that frame.
  template <class F>
  void StepEmittingInUpdate(F emit) {
    // The address of emit is the key by which UnscheduleUpdate finds the action again. Without
    // that call after the step, the action would run in later frames too, with a key and captures
    // that may no longer exist.
    base::Action action(&emit, emit);
    Runner::ScheduleUpdate(action);
    app->Step();
    Runner::UnscheduleUpdate(action);
  }
  std::unique_ptr<engine::HeadlessApp> app;
};

struct BatchRecorder {
  std::vector<std::vector<int>> batches;
  // Each batch becomes an inner vector of its own, so one batch of three records can be told from
  // three batches of one. The numbers are copied out because the batch is not kept after the call.
  void OnFills(const std::vector<FillSignal>& fills) {
    std::vector<int> cells;
    for (const auto& f : fills) cells.push_back(f.cell);
    batches.push_back(cells);
  }
};

TEST_F(BatchedSignalTest, RecordsOfAFrameArriveAsOneBatchInItsLateUpdate) {
  BatchRecorder audio, vibration;
  Connections connections;
  connections += SignalHub::BindIndirect<FillSignal>(&audio, &BatchRecorder::OnFills);
  connections += SignalHub::BindIndirect<FillSignal>(&vibration, &BatchRecorder::OnFills);

  StepEmittingInUpdate([] {
    SignalHub::Emit(FillSignal{1});
    SignalHub::Emit(FillSignal{2});
    SignalHub::Emit(FillSignal{3});
    // Nothing is delivered while the frame's update phase runs.
    EXPECT_TRUE(SignalProxyIndirect<FillSignal>::Instance().Pending().size() == 3);
  });
  // Within a batch the records keep the order in which they were emitted, in contrast to direct
  // listeners, which run latest first.
  EXPECT_EQ(audio.batches, (std::vector<std::vector<int>>{{1, 2, 3}}));
  EXPECT_EQ(vibration.batches, audio.batches);
  app->Step(2);  // no new record: no call
  EXPECT_EQ(audio.batches.size(), 1u);

  // Unbind by equality finds a batched listener by its type.
  SignalHub::Unbind<FillSignal>(&audio, &BatchRecorder::OnFills);
  StepEmittingInUpdate([] { SignalHub::Emit(FillSignal{4}); });
  EXPECT_EQ(audio.batches.size(), 1u);
  // The listener that is still bound receives a new batch holding record 4 alone, without
  // leftovers from the first frame.
  EXPECT_EQ(vibration.batches.back(), std::vector<int>{4});
}

// Needs a channel that does not exist yet, so it holds only once per process.
TEST_F(BatchedSignalTest, RecordEmittedBeforeTheBatchedChannelExistedIsNeverBatched) {
  int batches = 0;
  std::size_t size = 0;
  Connection connection;
  StepEmittingInUpdate([&] {
    // Emitted while the batched channel does not exist. The binding that follows still falls in
    // the update phase, ahead of this frame's late update, yet the record is not picked up.
    SignalHub::Emit(EarlySignal{});
    connection = SignalHub::BindIndirect<EarlySignal>(&batches, [&](const std::vector<EarlySignal>& b) {
      ++batches;
      size = b.size();
    });
  });
  app->Step();
  EXPECT_EQ(batches, 0);
  StepEmittingInUpdate([] { SignalHub::Emit(EarlySignal{}); });
  EXPECT_EQ(batches, 1);
  // A size of 1 shows that the early record was not kept aside and added to this batch.
  EXPECT_EQ(size, 1u);
}

TEST_F(BatchedSignalTest, RecordEmittedAfterItsDispatchWaitsForTheNextFrame) {
  int batches = 0;
  Connection connection =
      SignalHub::BindIndirect<LateSignal>(&batches, [&](const std::vector<LateSignal>&) { ++batches; });
  // Scheduled after the channel's Dispatch, so it emits once this frame's delivery is done.
  base::Action emitLate(&emitLate, [] { SignalHub::Emit(LateSignal{}); });
  Runner::ScheduleLateUpdate(emitLate);
  app->Step();
  // Removed after one frame, so the next step delivers the waiting record without a new one being
  // emitted behind it.
  Runner::UnscheduleLateUpdate(emitLate);
  EXPECT_EQ(batches, 0);
  app->Step();
  EXPECT_EQ(batches, 1);
}

TEST_F(BatchedSignalTest, ChannelsDispatchInTheOrderTheyWereCreated) {
  Connections connections;
  // Binding creates the channel, so SecondProxySignal comes first here despite its name.
  connections += SignalHub::BindIndirect<SecondProxySignal>(
      &calls, [](const std::vector<SecondProxySignal>&) { gCalls->push_back("second"); });
  connections += SignalHub::BindIndirect<FirstProxySignal>(
      &calls, [](const std::vector<FirstProxySignal>&) { gCalls->push_back("first"); });
  StepEmittingInUpdate([] {
    SignalHub::Emit(FirstProxySignal{});
    SignalHub::Emit(SecondProxySignal{});
  });
  // The records were emitted in the opposite order, so the result follows the creation of the
  // channels and not the order of emission.
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
}

TEST_F(BatchedSignalTest, FailingBatchedListenerIsLoggedAndThePendingListStillClears) {
  base::LogCapture capture;
  int good = 0;
  Connections connections;
  connections += SignalHub::BindIndirect<BatchFailSignal>(&good, [&](const std::vector<BatchFailSignal>&) { ++good; });
  connections += SignalHub::BindIndirect<BatchFailSignal>(
      &capture, [](const std::vector<BatchFailSignal>&) -> void { throw std::runtime_error("batch broke"); });
  StepEmittingInUpdate([] { SignalHub::Emit(BatchFailSignal{}); });
  // If the failure had left the record pending, this extra frame would deliver it again and good
  // would reach 2.
  app->Step();
  EXPECT_EQ(good, 1);
  EXPECT_EQ(capture.Count("batch broke", base::LogLevel::Exception), 1);
  EXPECT_TRUE(SignalProxyIndirect<BatchFailSignal>::Instance().Pending().empty());
}

TEST_F(BatchedSignalTest, RecordEmittedByABatchedListenerOfItsOwnTypeWaitsForTheNextFrame) {
  // The listener reads the batch after emitting into the same channel: the batch must not change
  // (or move) under it.
  std::vector<std::vector<int>> seen;
  Connection connection = SignalHub::BindIndirect<EchoSignal>(&seen, [&](const std::vector<EchoSignal>& batch) {
    // Answers generation 0 alone, so the echo does not go on for ever. The condition reads
    // batch.front() again on each pass, and a hundred emits are enough to make a list grow, so a
    // batch that shared its storage with the pending list would be disturbed here.
    for (int i = 0; i < 100 && batch.front().generation == 0; ++i) SignalHub::Emit(EchoSignal{1});
    std::vector<int> generations;
    for (const auto& record : batch) generations.push_back(record.generation);
    seen.push_back(generations);
  });
  StepEmittingInUpdate([] { SignalHub::Emit(EchoSignal{0}); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::vector<int>{0});
  app->Step();
  ASSERT_EQ(seen.size(), 2u);
  // The hundred echoes arrive together, one frame later, as a single batch of generation 1.
  EXPECT_EQ(seen[1], std::vector<int>(100, 1));
  app->Step();
  // The second batch emitted nothing, so this last frame brings no further call.
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(BatchedSignalTest, ADestroyedListenerObjectMissesTheBatchPendingAtItsDestruction) {
  int goneHits = 0, survivorHits = 0;
  auto gone = std::make_unique<Holder<GoneBatchedSignal, Kind::Batched>>(&goneHits);
  Holder<GoneBatchedSignal, Kind::Batched> survivor(&survivorHits);
  StepEmittingInUpdate([&] {
    SignalHub::Emit(GoneBatchedSignal{});
    gone.reset();  // the record waits for this frame's late update
  });
  // The record was emitted while gone was still bound. Who receives a batch is settled at delivery
  // and not at emission, so the survivor alone hears it.
  EXPECT_EQ(goneHits, 0);
  EXPECT_EQ(survivorHits, 1);
}

// Binds while enabled, the way the game's components do; keeps no hand-written copy constructor.
class ListeningComponent : public engine::Component {
 public:
  // The counter lies outside the component and must outlive it. A copied component copies the
  // pointer, so original and copy add to the same number.
  explicit ListeningComponent(int* hits) : _hits(hits) {}

 protected:
  // Binding here and not in the constructor lets a copied component bind with its own this. If it
  // is enabled again, the assignment replaces the earlier binding, so the component does not hear
  // a record twice.
  void OnEnable() override { _connection = SignalHub::Bind<ComponentSignal>(this, &ListeningComponent::On); }

 private:
  void On(const ComponentSignal&) { ++*_hits; }
  int* _hits;
  // Copies as an unbound connection, which is why the generated copy constructor is enough: the
  // copy neither shares nor takes over the original's binding.
  Connection _connection;
};

TEST_F(BatchedSignalTest, ACopiedComponentBindsForItselfAndADestroyedOneHearsNothing) {
  int hits = 0;
  engine::Node* original = engine::Node::Create("Listener");
  original->AddComponent<ListeningComponent>(&hits);
  // A frame is stepped between adding the component and emitting, so that OnEnable has run and the
  // binding is in place.
  app->Step();
  SignalHub::Emit(ComponentSignal{});
  EXPECT_EQ(hits, 1);

  engine::Node* copy = engine::Instantiate(*original, nullptr);
  app->Step();
  hits = 0;
  SignalHub::Emit(ComponentSignal{});
  EXPECT_EQ(hits, 2) << "the copy binds in its own OnEnable and leaves the original's binding alone";

  engine::Destroy(copy);
  // The destroyed node is gone after this step, and the connection inside its component with it;
  // the count is reset next so that earlier hits do not blur the check.
  app->Step();
  hits = 0;
  SignalHub::Emit(ComponentSignal{});
  EXPECT_EQ(hits, 1) << "destroying the copy left the original bound";

  engine::Destroy(original);  // mid-game, as a scene object goes
  app->Step();
  hits = 0;
  SignalHub::Emit(ComponentSignal{});
  EXPECT_EQ(hits, 0);
}

}  // namespace
}  // namespace core
