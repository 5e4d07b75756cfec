/*
 * Checks the rich text parser and the UTF-8 helpers by comparing whole results with literals. Each
 * parsed span list is flattened by a describing helper into one string, so a table row can state
 * style, sprite and text together. The same table runs through the call that returns a fresh list
 * and the one that fills a list passed in, which must agree. Two last tests look at colour
 * numbers, plain text and broken byte sequences directly.
 */
#include "engine/text/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::text {
namespace {

// A compact picture of a span list: "[b:1.0]text" per span, "{sprite N}" for sprites.
std::string Describe(const std::vector<RichSpan>& spans) {
  std::string out;
  for (const RichSpan& s : spans) {
    out += "[";
    if (s.bold) out += "b";
    // An absolute size takes the place of the scale in the picture, so a span with both shows only
    // the "@" form.
    if (s.absoluteSize > 0) {
      out += "@" + std::to_string(static_cast<int>(s.absoluteSize));
    } else if (s.sizeScale != 1.0f) {
      // Adding 0.5 before the cut to int rounds to the nearest percent. Nested halves give 0.25,
      // shown as "25%".
      out += std::to_string(static_cast<int>(s.sizeScale * 100 + 0.5f)) + "%";
    }
    if (s.hasColor) out += "c";
    out += "]";
    // Sprite 0 is a real sprite; a negative number marks a text span.
    if (s.sprite >= 0) {
      out += "{sprite " + std::to_string(s.sprite) + "}";
    } else {
      out += EncodeUtf8(s.text);
    }
  }
  return out;
}

struct Case {
  const char* markup;
  const char* expected;
};

TEST(RichText, ParsesTagsAndKeepsMalformedMarkupAsText) {
  const Case cases[] = {
      {"", ""},
      {"plain", "[]plain"},
      {"<b>bold</b> normal", "[b]bold[] normal"},
      {"a<size=80%>small</size>b", "[]a[80%]small[]b"},
      {"<size=50%><size=50%>q</size>h</size>", "[25%]q[50%]h"},
      {"<size=40>abs</size>", "[@40]abs"},
      {"<b>x<size=80%>y</size>z</b>", "[b]x[b80%]y[b]z"},
      {"Hint <sprite=3> x2", "[]Hint []{sprite 3}[] x2"},
      {"<color=#FF000080>red</color>", "[c]red"},
      // Closing an outer tag closes what was opened inside it.
      {"<b>a<size=50%>b</b>c", "[b]a[b50%]b[]c"},
      // Not tags: shown as written.
      {"1 < 2 > 0", "[]1 < 2 > 0"},
      {"<i>it</i>", "[]<i>it</i>"},
      {"<size=abc>x", "[]<size=abc>x"},
      {"<size=-5%>x", "[]<size=-5%>x"},
      {"<sprite=1.5>", "[]<sprite=1.5>"},
      {"<color=red>x", "[]<color=red>x"},
      {"</b>stray", "[]</b>stray"},
      {"<b", "[]<b"},
      {"<<b>x", "[]<[b]x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(ParseRichText(c.markup)), c.expected) << "markup: " << c.markup;
  }
  // Parsing into a list left from other markup (as a label does) must give exactly the same spans.
  std::vector<RichSpan> reused;
  for (const Case& c : cases) {
    ParseRichText(c.markup, true, reused);
    EXPECT_EQ(Describe(reused), c.expected) << "reused, markup: " << c.markup;
  }
  // Going backwards gives the rows other predecessors: "" now follows "plain", so spans left in
  // the list would show.
  for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
    ParseRichText(it->markup, true, reused);
    EXPECT_EQ(Describe(reused), it->expected) << "reused backwards, markup: " << it->markup;
  }
}

TEST(RichText, PlainModeIgnoresTags) { EXPECT_EQ(Describe(ParseRichText("<b>x</b>", false)), "[]<b>x</b>"); }

TEST(RichText, ColourValuesAndPlainText) {
  auto spans = ParseRichText("<color=#336699>a</color><sprite=0>");
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NEAR(spans[0].color.r, 0x33 / 255.0f, 1e-6);
  EXPECT_NEAR(spans[0].color.g, 0x66 / 255.0f, 1e-6);
  EXPECT_NEAR(spans[0].color.b, 0x99 / 255.0f, 1e-6);
  EXPECT_EQ(spans[0].color.a, 1.0f);
  // A sprite counts as one character in plain text, U+FFFC.
  EXPECT_EQ(PlainText(spans), U"a\uFFFC");
}

TEST(RichText, Utf8DecodingReplacesBrokenSequences) {
  EXPECT_EQ(DecodeUtf8("h\xC3\xA9llo"), U"h\u00E9llo");
  EXPECT_EQ(DecodeUtf8("\xE2\x9C\x93"), U"\u2713");
  EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80"), U"\U0001F600");
  // The literal is split because a hex escape takes every hex digit after it, and 'b' is one.
  EXPECT_EQ(DecodeUtf8("a\xFF"
                       "b"),
            U"a\uFFFDb");
  EXPECT_EQ(DecodeUtf8("a\xC3"), U"a\uFFFD");        // cut short at the end
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), U"\uFFFD");      // overlong '/'
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), U"\uFFFD");  // surrogate
  EXPECT_EQ(EncodeUtf8(U"h\u00E9\u2713\U0001F600"), "h\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace engine::text
