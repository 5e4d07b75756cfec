/*
 * Runs the popup system on a headless app and checks when popups appear, in which order they
 * animate, where the dimming fader sits and what happens to closed instances. Show files a
 * request, the late-update phase of a later frame pushes it, and the animations play one after
 * another; hiding takes a popup off the stack at once and animates it out afterwards. Small test
 * popups write their hooks into a shared event list, which lets a test compare whole sequences.
 * The last tests use the confirm and notice popups for taps, drawing, and the warming of glyphs
 * before a popup is shown.
 */
#include "popups/PopupSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "base/Log.h"
#include "base/Locator.h"
#include "core/Runner.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/text/Font.h"
#include "engine/ui/Text.h"
#include "popups/ConfirmPopup.h"
#include "style/Style.h"
#include "popups/PopupSystemJob.h"

namespace game {
namespace {

// Points at the running test's event list and is null between tests; hooks that run while it is
// null record nothing.
std::vector<std::string>* gEvents = nullptr;

// A popup that records its hooks as "<name>.<hook>".
class TracePopup : public Popup {
 public:
  // Declaring a copy constructor suppresses the implicit default one, so both are spelled out.
  TracePopup() = default;
  TracePopup(const TracePopup&) = default;
  void OnWillShow() override { Record("WillShow"); }
  void OnDidShow() override { Record("DidShow"); }
  void OnWillHide() override { Record("WillHide"); }
  void OnDidHide() override { Record("DidHide"); }

 private:
  // The name is read when the hook runs, so an event carries the depth the popup has at that
  // moment, as in "AlphaPopup #1.WillShow".
  void Record(const char* hook) {
    if (gEvents) gEvents->push_back(Node()->Name() + "." + hook);
  }
};
// The empty subclasses exist for their types: a request finds its template by class, so each one
// is a separate popup to the system.
class AlphaPopup : public TracePopup {};
class BetaPopup : public TracePopup {};
// No builder for this class is handed to the job, which makes a request for it fail.
class UnregisteredPopup : public TracePopup {};
class GlyphPopup : public TracePopup {};

// Builds the smallest usable popup, a root with a panel, and adds the wanted class to the root.
// One function serves several types, and each instantiation can be passed as a builder.
template <class T>
Popup* BuildTrace(engine::Node* parent) {
  auto* root = style::MakeRoot("trace", parent);
  style::MakePanel(root, {600, 400});
  return root->AddComponent<T>();
}

// Letters and a size no other popup of these tests draws.
Popup* BuildGlyph(engine::Node* parent) {
  auto* root = style::MakeRoot("glyphs", parent);
  auto* panel = style::MakePanel(root, {600, 400});
  style::MakeText(panel, "txt_rare", "Qjxz #&@ 9876", 73);
  return root->AddComponent<GlyphPopup>();
}

class PopupSystemTest : public ::testing::Test {
 protected:
  // The app and the runner start before the scene loads, and the job comes last because it builds
  // its popups into that running world. The job itself is a local object; the system it made
  // outlives it and is reached through the locator.
  void SetUp() override {
    base::Log::SetStderr(false);
    gEvents = &events;
    app.Start();
    core::Runner::InitRunner();
    engine::SceneManager::Register("PopupTestScene", [] { engine::Node::Create("screen"); });
    engine::SceneManager::LoadImmediate("PopupTestScene");
    auto popups = PopupSystemJob::CommonPopups();
    popups.push_back(BuildTrace<AlphaPopup>);
    popups.push_back(BuildTrace<BetaPopup>);
    popups.push_back(BuildGlyph);
    PopupSystemJob job(config, popups);
    job.Start();
    // Checked right after starting and with no frame in between, so the setup relies on the job
    // finishing inside Start.
    ASSERT_TRUE(job.IsComplete());
    system = job.System();
    ASSERT_EQ(base::Locator<PopupSystem>::Instance(), system);
  }
  void TearDown() override {
    // The locator is global and outlives the fixture, so it is emptied here to keep this system
    // out of the next test. The event pointer is cleared before the list it points to is
    // destroyed.
    base::Locator<PopupSystem>::Reset();
    gEvents = nullptr;
  }

  // Frames until every push and pop animation has run.
  void Settle(int maxFrames = 600) {
    // One frame runs before the first check, since a new request is not animating until the
    // late-update phase has pushed it. Without it the loop could end before anything had begun.
    // The frame limit turns an endless animation into a failure.
    app.Step();
    for (int i = 0; i < maxFrames && system->IsAnimating(); ++i) app.Step();
    ASSERT_FALSE(system->IsAnimating());
  }
  PopupFader& Fader() { return *system->Fader(); }
  // Among siblings the later one is drawn on top, so comparing these indices tells which popups
  // lie below the fader.
  int Index(const Popup* p) const { return p->Node()->GetSiblingIndex(); }
  int FaderIndex() { return Fader().Node()->GetSiblingIndex(); }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }

  PopupConfig config;  // defaults: 0.3 s in, 0.2 s out, faders 0.2 s
  engine::HeadlessApp app{540, 960};
  PopupSystem* system = nullptr;
  std::vector<std::string> events;
};

TEST_F(PopupSystemTest, StackedPopupsShowInRequestOrderOneAfterTheOther) {
  system->Show<AlphaPopup>();
  system->Show<BetaPopup>();
  EXPECT_EQ(system->StackCount(), 0u) << "nothing is stacked before the late-update phase";
  app.Step();
  ASSERT_EQ(system->StackCount(), 2u);
  Popup* alpha = system->Stack()[0].Get();
  Popup* beta = system->Stack()[1].Get();
  EXPECT_EQ(alpha->Node()->Name(), "AlphaPopup #1");
  EXPECT_EQ(beta->Node()->Name(), "BetaPopup #2");
  // The second waits for the first to finish animating in.
  EXPECT_EQ(Count("BetaPopup #2.WillShow"), 0);
  // Half of the 0.3 s opening time, so the first popup is still on its way in and the second must
  // not have begun.
  app.StepSeconds(0.15);
  EXPECT_EQ(Count("AlphaPopup #1.DidShow"), 0);
  EXPECT_EQ(Count("BetaPopup #2.WillShow"), 0);
  Settle();
  EXPECT_EQ(events, (std::vector<std::string>{"AlphaPopup #1.WillShow", "AlphaPopup #1.DidShow",
                                              "BetaPopup #2.WillShow", "BetaPopup #2.DidShow"}));
  EXPECT_LT(Index(alpha), FaderIndex());
  EXPECT_LT(FaderIndex(), Index(beta));
  EXPECT_EQ(Fader().GetState(), PopupFader::State::Showing);
  EXPECT_TRUE(alpha->Node()->ActiveSelf());
  EXPECT_FLOAT_EQ(beta->Node()->Rect().localScale.x, 1.0f);
  EXPECT_FLOAT_EQ(beta->Node()->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
}

TEST_F(PopupSystemTest, QueuedPopupsWaitForAnEmptyStackAndComeOneByOne) {
  system->Show<AlphaPopup>();
  // The show type is set on the returned request, in time because requests are not handled until
  // the late-update phase.
  system->Show<BetaPopup>().showType = PopupShowType::Queue;
  system->Show<NoticePopup>().showType = PopupShowType::Queue;
  Settle();
  ASSERT_EQ(system->StackCount(), 1u);
  EXPECT_EQ(system->QueuedCount(), 2u);
  system->Top()->Hide();
  EXPECT_EQ(system->StackCount(), 0u);
  app.Step();  // the late-update phase after the stack became empty pushes the oldest queued popup
  ASSERT_EQ(system->StackCount(), 1u);
  // The number is the depth in the stack, not a count of popups shown: the first popup has left,
  // so this one is again at depth 1.
  EXPECT_EQ(system->Top()->Node()->Name(), "BetaPopup #1");
  EXPECT_EQ(system->QueuedCount(), 1u);
  Settle();
  // Its show ran after Alpha's close animation.
  auto hidden = std::find(events.begin(), events.end(), "AlphaPopup #1.DidHide");
  auto shown = std::find(events.begin(), events.end(), "BetaPopup #1.WillShow");
  // Positions in the event list stand for time, so the smaller iterator is the earlier event.
  EXPECT_LT(hidden, shown);
  system->Top()->Hide();
  app.Step();
  ASSERT_EQ(system->StackCount(), 1u);
  EXPECT_EQ(system->Top()->Node()->Name(), "NoticePopup #1");
}

TEST_F(PopupSystemTest, HidingTheLowerPopupClosesBothAndTheFaderFadesOutOnce) {
  system->Show<AlphaPopup>();
  system->Show<BetaPopup>();
  Settle();
  Popup* alpha = system->Stack()[0].Get();
  Popup* beta = system->Stack()[1].Get();
  // Hiding a popup also closes everything stacked above it. The stack is empty at once, while both
  // closing animations still have to run.
  alpha->Hide();
  EXPECT_EQ(system->StackCount(), 0u);
  app.Step();
  EXPECT_EQ(Fader().GetState(), PopupFader::State::TransitioningOut);
  Settle();
  EXPECT_EQ(Fader().GetState(), PopupFader::State::Hidden);
  EXPECT_FALSE(Fader().GetImage()->Enabled());
  EXPECT_EQ(Count("AlphaPopup #1.DidHide"), 1);
  EXPECT_EQ(Count("BetaPopup #2.DidHide"), 1);
  EXPECT_FALSE(alpha->Node()->ActiveSelf());
  EXPECT_FALSE(beta->Node()->ActiveSelf());
  EXPECT_FALSE(alpha->HideRequest);
  // Hiding a popup that is not shown does nothing.
  alpha->Hide();
  Settle();
  EXPECT_EQ(Count("AlphaPopup #1.WillHide"), 1);
}

TEST_F(PopupSystemTest, ClosingTheTopKeepsTheFaderUnderTheRemainingPopup) {
  system->Show<AlphaPopup>();
  system->Show<BetaPopup>();
  Settle();
  Popup* alpha = system->Stack()[0].Get();
  // Forgets the opening events, so the exact comparison at the end would expose any extra hook
  // caused by the pop.
  events.clear();
  // Has to exist before the pop, as it is the pop's own message that is looked for.
  base::LogCapture log;
  system->Pop();
  Settle();
  EXPECT_EQ(system->StackCount(), 1u);
  EXPECT_EQ(FaderIndex() + 1, Index(alpha)) << "fader directly below the remaining popup";
  EXPECT_EQ(Fader().GetState(), PopupFader::State::Showing);
  EXPECT_TRUE(log.Contains("_Pop: show popup: AlphaPopup #1"));
  EXPECT_EQ(events, (std::vector<std::string>{"BetaPopup #2.WillHide", "BetaPopup #2.DidHide"}))
      << "no new show callbacks for the popup that is on top again";
}

TEST_F(PopupSystemTest, AClosedPopupIsReusedUnderItsNewDepthName) {
  system->Show<AlphaPopup>();
  Settle();
  Popup* first = system->Top();
  first->Hide();
  Settle();
  system->Show<BetaPopup>();
  // Beta takes depth 1 this time, so the pooled Alpha returns at depth 2 and must be renamed from
  // "#1" to "#2".
  system->Show<AlphaPopup>();
  Settle();
  ASSERT_EQ(system->StackCount(), 2u);
  EXPECT_EQ(system->Top(), first) << "the pooled instance comes back";
  EXPECT_EQ(first->Node()->Name(), "AlphaPopup #2");
  // A class shown twice at once gets two instances.
  system->Show<AlphaPopup>();
  Settle();
  EXPECT_NE(system->Top(), first);
}

// The argument of PopTo is the number of popups to keep. On an empty stack zero has nothing to
// remove, and a negative or too large number must be ignored as well.
TEST_F(PopupSystemTest, RequestsThatDoNothingAndRequestsThatFail) {
  system->PopTo(0);
  system->PopTo(-1);
  system->PopTo(5);
  Settle();
  EXPECT_EQ(system->StackCount(), 0u);
  EXPECT_EQ(Fader().GetState(), PopupFader::State::Hidden);
  try {
    // The failure comes from the request itself, not from a later frame, so no step is needed
    // inside the try block.
    system->Show<UnregisteredPopup>();
    FAIL() << "expected a failure";
  } catch (const base::Failure& e) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The template's id follows and is left unchecked.
    EXPECT_EQ(std::string(e.what()).rfind("Can not found template with id: ", 0), 0u) << e.what();
  }
}

TEST_F(PopupSystemTest, ConfirmButtonsCloseFirstThenRunTheirCallbacks) {
  int yes = 0, no = 0;
  // The callbacks refer to local counters, so the popup has to be answered before this test
  // returns.
  system->Show<ConfirmPopup>().data = ConfirmPopup::Data{.message = "Clear all progress?",
                                                         .yesString = "Clear",
                                                         .noString = "Keep",
                                                         .onYes =
                                                             [&] {
                                                               ++yes;
                                                               // Opening another popup from the callback: it shows once
                                                               // the confirm popup has closed.
                                                               system->Show<NoticePopup>().data =
                                                                   std::string("Progress cleared");
                                                             },
                                                         .onNo = [&] { ++no; }};
  Settle();
  Popup* confirm = system->Top();
  engine::Node* root = confirm->Node();
  ASSERT_EQ(root->Name(), "ConfirmPopup #1");
  auto text = [&](const char* path) { return root->Find(path)->GetComponent<engine::ui::Text>()->GetText(); };
  EXPECT_EQ(text("panel/txt_message"), "Clear all progress?");
  EXPECT_EQ(text("panel/buttons/btn_yes/txt_yes"), "Clear");
  EXPECT_EQ(text("panel/buttons/btn_no/txt_no"), "Keep");
  ASSERT_TRUE(root->Find("panel/buttons/btn_no")->ActiveInHierarchy());

  app.Tap(engine::HeadlessApp::ScreenCenterOf(root->Find("panel/buttons/btn_yes")));
  // Checked before any further frame: the callback runs within the tap and does not wait for the
  // closing animation.
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 0);
  Settle();
  ASSERT_EQ(system->StackCount(), 1u);
  Popup* notice = system->Top();
  // Depth 1 shows that the confirm popup had already left the stack when its callback asked for
  // the notice.
  EXPECT_EQ(notice->Node()->Name(), "NoticePopup #1");
  EXPECT_FALSE(root->ActiveSelf()) << "the confirm popup closed before the notice came up";
  EXPECT_EQ(notice->Node()->Find("panel/txt_message")->GetComponent<engine::ui::Text>()->GetText(), "Progress cleared");
  app.Tap(engine::HeadlessApp::ScreenCenterOf(notice->Node()->Find("panel/buttons/btn_ok")));
  Settle();
  EXPECT_EQ(system->StackCount(), 0u);
}

TEST_F(PopupSystemTest, ConfirmWithoutCancelTextShowsOnlyTheConfirmButton) {
  int no = 0;
  system->Show<ConfirmPopup>().data =
      ConfirmPopup::Data{.message = "A new version is out", .noString = "", .onNo = [&] { ++no; }};
  Settle();
  engine::Node* root = system->Top()->Node();
  EXPECT_FALSE(root->Find("panel/buttons/btn_no")->ActiveSelf());
  EXPECT_TRUE(root->Find("panel/buttons/btn_yes")->ActiveInHierarchy());
  // The fader catches a tap outside the panel: nothing below is pressed and the popup stays.
  app.Tap({10, 10});
  Settle();
  EXPECT_EQ(system->StackCount(), 1u);
  // A tap beside the panel must not count as a refusal either.
  EXPECT_EQ(no, 0);
}

TEST_F(PopupSystemTest, ShownConfirmPopupIsDrawnOverTheDimmedScreen) {
  // A white screen underneath, so the fader's dimming can be read back.
  auto* screen = engine::SceneManager::FindNode("screen");
  // The canvas makes the screen node drawable, and the backdrop stretched over it gives the fader
  // a known bright colour to dim.
  screen->AddComponent<engine::Canvas>();
  auto* backdrop = engine::Node::Create("backdrop", screen);
  backdrop->Rect().Stretch();
  backdrop->AddComponent<engine::SolidRect>(engine::Color::White());
  system->Show<ConfirmPopup>().data = ConfirmPopup::Data{.message = "Start this level again?"};
  Settle();
  app.Step();
  app.SaveFrame(std::string(TESSEL_BINARY_DIR) + "/popup_confirm.png");
  const engine::Pixel corner = app.ReadPixel(5, 5);
  EXPECT_LT(corner.r, 120) << "the screen below is dimmed";
  const engine::Vec2 yes = engine::HeadlessApp::ScreenCenterOf(system->Top()->Node()->Find("panel/buttons/btn_yes"));
  // Sampled 60 pixels to the side of the centre, so that the button's own colour is read and not a
  // letter of its label.
  const engine::Pixel button = app.ReadPixel(static_cast<int>(yes.x) - 60, static_cast<int>(yes.y));
  EXPECT_GT(button.b, button.r) << "the confirm button is blue";
  const engine::Vec2 panel = engine::HeadlessApp::ScreenCenterOf(system->Top()->Node()->Find("panel"));
  // A point off the centre in both directions, still inside the panel but away from the message
  // and the buttons.
  const engine::Pixel inside = app.ReadPixel(static_cast<int>(panel.x) - 200, static_cast<int>(panel.y) + 100);
  EXPECT_GT(inside.r, 230) << "the panel is light";
}

TEST_F(PopupSystemTest, TapsOnAClosingConfirmPopupDoNotAnswerAgain) {
  int yes = 0;
  system->Show<ConfirmPopup>().data = ConfirmPopup::Data{.message = "Clear all progress?", .onYes = [&] { ++yes; }};
  Settle();
  engine::Node* root = system->Top()->Node();
  // Taken once while the popup is at rest. The later taps reuse the point, also after reopening,
  // because the same instance comes back in the same place.
  const engine::Vec2 button = engine::HeadlessApp::ScreenCenterOf(root->Find("panel/buttons/btn_yes"));
  app.Tap(button);
  // Guards the meaning of the next two taps: on a popup already hidden they would prove nothing.
  ASSERT_TRUE(root->ActiveSelf()) << "still animating out";
  app.Tap(button);
  app.Tap(button);
  EXPECT_EQ(yes, 1);
  Settle();
  // Shown again, the same instance answers again.
  system->Show<ConfirmPopup>().data = ConfirmPopup::Data{.message = "Again?", .onYes = [&] { ++yes; }};
  Settle();
  // Being the same instance, it must have dropped its "already answered" state when shown again,
  // or the next tap would be ignored.
  ASSERT_EQ(system->Top()->Node(), root);
  app.Tap(button);
  EXPECT_EQ(yes, 2);
}

TEST_F(PopupSystemTest, WarmedTemplatesShowWithoutRasterisingGlyphs) {
  auto& fonts = engine::text::FontLibrary::Default();
  // The font library is shared by the whole process, so the test compares generations before and
  // after instead of expecting a fixed number.
  const auto before = fonts.Generation();
  int steps = 0;
  while (!system->TextsWarm()) {
    system->WarmTexts();
    // Each call warms one template. The limit keeps the loop from running for ever if the system
    // never reports that it has finished.
    ASSERT_LT(++steps, 100) << "one template a step, and they run out";
  }
  // More than one step shows that the work is spread over several calls, which lets a caller do a
  // little in each frame.
  EXPECT_GT(steps, 1);
  // With nothing left to warm, the call reports false.
  EXPECT_FALSE(system->WarmTexts());
  const auto warmed = fonts.Generation();
  EXPECT_GT(warmed, before) << "the rare glyphs went into the atlas";
  system->Show<GlyphPopup>();
  Settle();
  ASSERT_EQ(system->StackCount(), 1u);
  // An unchanged generation means that opening the popup added no glyph to the atlas. The popup
  // uses letters at a size no other one draws, so warming must have supplied them.
  EXPECT_EQ(fonts.Generation(), warmed) << "the shown copy found every glyph ready";
}

// Here the data is a plain string literal, while the confirm test passes a std::string; both forms
// have to reach the same label.
TEST_F(PopupSystemTest, NoticeAcceptsALiteralMessage) {
  system->Show<NoticePopup>().data = "Signed in";
  Settle();
  EXPECT_EQ(system->Top()->Node()->Find("panel/txt_message")->GetComponent<engine::ui::Text>()->GetText(), "Signed in");
}

}  // namespace
}  // namespace game
