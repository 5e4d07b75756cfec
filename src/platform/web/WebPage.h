#pragma once
// The browser page around the game (web/tessel-page.js): its canvas size, pixel density and safe area
// as the page last reported them.
namespace platform::web {

// Canvas backing pixels, dots per inch and insets (left, top, right, bottom) in backing pixels; applied
// to the window and the screen at the next frame.
void SetInitialPage(int width, int height, float dpi, const float insets[4]);

// Frames put on the canvas so far (unchanged frames are not).
int BlitCount();

}  // namespace platform::web
