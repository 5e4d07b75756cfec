#pragma once
// A headless app at the design resolution (one layout unit = one pixel) with a root canvas, and
// helpers to place nodes by centre and size.
#include <gtest/gtest.h>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Node.h"

namespace engine::ui::testing {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    canvas = Node::Create("Canvas");
    canvas->AddComponent<Canvas>();
  }

  // A node whose centre sits at (x, y) on the canvas (bottom-left origin).
  Node* Place(const char* name, Node* parent, float x, float y, float w, float h) {
    Node* n = Node::Create(name, parent);
    auto& rt = n->Rect();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {x, y};
    rt.sizeDelta = {w, h};
    return n;
  }
  Node* Place(const char* name, float x, float y, float w, float h) { return Place(name, canvas, x, y, w, h); }

  HeadlessApp app{1080, 1920};
  Node* canvas = nullptr;
};

}  // namespace engine::ui::testing
