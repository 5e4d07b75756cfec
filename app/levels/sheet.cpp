// tessel-levels sheet OUT.png [--pack ID]: the solved pictures of every level (or one pack) side by
// side, each labelled with its id and size, to review a pack at a glance.
#include "sheet.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>

#include "Drawing.h"
#include "Tool.h"
#include "puzzle/CatalogueCheck.h"

namespace levels {
namespace {

// A 3x5 pixel font: enough for ids and sizes. Rows top first, '#' is ink.
struct Glyph {
  // Letters are stored in lower case; FindGlyph folds capitals before it searches.
  char c;
  // Indexed [gy][gx] by Text, so each of the five strings must be three characters long.
  std::array<const char*, 5> rows;
};

// The '?' entry must stay: FindGlyph falls back to it by calling itself, and without the entry
// that call would never end.
constexpr Glyph kFont[] = {
    {'a', {".#.", "#.#", "###", "#.#", "#.#"}}, {'b', {"##.", "#.#", "##.", "#.#", "##."}},
    {'c', {".##", "#..", "#..", "#..", ".##"}}, {'d', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'e', {"###", "#..", "##.", "#..", "###"}}, {'f', {"###", "#..", "##.", "#..", "#.."}},
    {'g', {".##", "#..", "#.#", "#.#", ".##"}}, {'h', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'i', {"###", ".#.", ".#.", ".#.", "###"}}, {'j', {"..#", "..#", "..#", "#.#", ".#."}},
    {'k', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'l', {"#..", "#..", "#..", "#..", "###"}},
    {'m', {"#.#", "###", "###", "#.#", "#.#"}}, {'n', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'o', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'p', {"##.", "#.#", "##.", "#..", "#.."}},
    {'q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'r', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'s', {".##", "#..", ".#.", "..#", "##."}}, {'t', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'u', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'v', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'w', {"#.#", "#.#", "###", "###", "#.#"}}, {'x', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'z', {"###", "..#", ".#.", "#..", "###"}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}}, {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "##."}},
    {'-', {"...", "...", "###", "...", "..."}}, {'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {'?', {"##.", "..#", ".#.", "...", ".#."}},
};

// Null means a space, which has width but no ink. Other characters missing from the table, such as
// '_', come back as the '?' glyph.
const Glyph* FindGlyph(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const auto& g : kFont) {
    if (g.c == c) return &g;
  }
  return c == ' ' ? nullptr : FindGlyph('?');
}

// A plain pixel buffer with four bytes per pixel, R, G, B, A, top row first and no padding between
// rows. Sheet relies on this layout when it hands the bytes to SDL.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Canvas(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {}

  // Clips the rectangle to the canvas, so callers may pass one that lies partly or wholly outside:
  // x0 = -2 with w = 5 paints columns 0 to 2. Painted pixels become opaque and replace what was
  // there, without blending.
  void Fill(int x0, int y0, int w, int h, SheetColor c) {
    for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y) {
      for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
        // On a canvas 100 wide, the pixel at x 3, y 2 starts at byte (2 * 100 + 3) * 4 = 812.
        auto* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
      }
    }
  }

  // The pair x, y is the top left corner of the first character. A character advances by four
  // units, three for the glyph and one for the gap, so at scale 2 it takes 8 pixels and stands 10
  // high.
  void Text(int x, int y, const std::string& text, int scale, SheetColor c) {
    for (char ch : text) {
      if (const Glyph* g = FindGlyph(ch)) {
        for (int gy = 0; gy < 5; ++gy) {
          for (int gx = 0; gx < 3; ++gx) {
            if (g->rows[gy][gx] == '#') Fill(x + gx * scale, y + gy * scale, scale, scale, c);
          }
        }
      }
      x += 4 * scale;
    }
  }
};

// Adding 0.5 rounds to the nearest step, so 0.5 becomes 128; the clamp comes first because
// converting an out-of-range float to a byte is undefined.
std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

int Sheet(const Args& args) {
  std::string out, packId;
  for (std::size_t i = 0; i < args.rest.size(); ++i) {
    if (args.rest[i] == "--pack" && i + 1 < args.rest.size()) {
      packId = args.rest[++i];
    } else if (out.empty()) {
      out = args.rest[i];
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();
  Session session(args.assets, false);
  if (!session.loaded) return 1;
  std::vector<SheetEntry> entries;
  game::CatalogueCheck::ForEachLevel(session.configs, [&](const game::LevelConfigPtr& level, const std::string& pack) {
    // An empty packId means no filter; a level from another pack is left out before its picture is
    // looked at.
    if (!packId.empty() && pack != packId) return;
    // DrawSheet dereferences the picture of every entry, so levels without one must be dropped
    // here.
    if (level->spr) entries.push_back({level->id, level->spr});
  });
  // An unknown pack id also ends here, as no level matches it. Stopping now keeps DrawSheet from
  // making an image of zero size.
  if (entries.empty()) {
    std::fprintf(stderr, "no levels with pictures%s%s\n", packId.empty() ? "" : " in pack ", packId.c_str());
    return 1;
  }
  const auto image = DrawSheet(entries);
  // The surface borrows the pixels of image and does not copy them, so image must outlive it. SDL
  // takes a non-const pointer, hence the cast; RGBA32 names the byte order R, G, B, A on any
  // machine, and the pitch is width * 4.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                            image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    std::fprintf(stderr, "cannot make the sheet: %s\n", SDL_GetError());
    return 1;
  }
  // IMG_SavePNG returns 0 on success. The result is kept so that the surface is freed once, before
  // either outcome returns.
  const bool ok = IMG_SavePNG(surface, out.c_str()) == 0;
  SDL_FreeSurface(surface);
  if (!ok) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%zu levels on %dx%d\n", entries.size(), image.width, image.height);
  return 0;
}

const CommandRegistration kSheet{SheetCommand(Sheet)};

}  // namespace

// Lays the entries out row by row in tiles, each with a label strip below it, and returns the
// pixels without touching any file. Entries keep their order, so the sheet follows the order in
// which the levels were collected.
SheetImage DrawSheet(const std::vector<SheetEntry>& entries) {
  const int columns = std::min<int>(kSheetColumns, static_cast<int>(entries.size()));
  // Rounds up so that a part-filled last row gets its space: with 10 columns, 23 entries need (23
  // + 9) / 10 = 3 rows.
  const int rows = (static_cast<int>(entries.size()) + kSheetColumns - 1) / kSheetColumns;
  Canvas canvas(columns * kSheetTile, rows * (kSheetTile + kSheetLabel));
  canvas.Fill(0, 0, canvas.width, canvas.height, kSheetBackground);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& pic = *entries[i].picture;
    const int ox = static_cast<int>(i % kSheetColumns) * kSheetTile + kSheetMargin;
    const int oy = static_cast<int>(i / kSheetColumns) * (kSheetTile + kSheetLabel) + kSheetMargin;
    const int box = kSheetTile - 2 * kSheetMargin;
    // Cells have a whole number of pixels so that they stay square and equal: a 15x20 picture in a
    // box of 110 gets 110 / 20 = 5 per cell. The 1 in the inner max prevents a division by zero,
    // and the outer one keeps cells of a very large picture visible.
    const int cell = std::max(1, box / std::max({pic.width, pic.height, 1}));
    for (int y = 0; y < pic.height; ++y) {
      for (int x = 0; x < pic.width; ++x) {
        // Pictures are stored bottom row first; the sheet is drawn top first.
        const auto& px = pic.PixelFromBottom(x, pic.height - 1 - y);
        // Nearly transparent pixels, with alpha below 0.1, show this two-tone checker, which sets
        // empty cells apart from pale ones. Other pixels are drawn in their full colour with the
        // alpha dropped.
        SheetColor c = (x + y) % 2 ? kSheetEmptyA : kSheetEmptyB;
        if (px.a >= 0.1f) c = {Channel(px.r), Channel(px.g), Channel(px.b)};
        canvas.Fill(ox + x * cell, oy + y * cell, cell, cell, c);
      }
    }
    const std::string label = entries[i].id + " " + std::to_string(pic.width) + "x" + std::to_string(pic.height);
    // The label hangs from the box and not from the picture's own lower edge, so labels in one row
    // line up whatever the picture heights.
    canvas.Text(ox, oy + box + 4, label, 2, kSheetInk);
  }
  // The pixel vector is moved out, which spares a copy of the whole sheet; the canvas is not used
  // after this.
  return {canvas.width, canvas.height, std::move(canvas.rgba)};
}

}  // namespace levels
