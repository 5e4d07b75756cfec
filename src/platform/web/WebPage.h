#pragma once
// The browser page around the game (web/tessel-page.js): its canvas size, pixel density and safe area
// as the page last reported them.
namespace platform::web {

// Canvas backing pixels, dots per inch and insets (left, top, right, bottom) in backing pixels; applied
// to the window and the screen at the next frame.
void SetInitialPage(int width, int height, float dpi, const float insets[4]);

// Draw with the headless rasteriser instead of WebGL (?draw=software): the same pixels as the native
// headless frames, for tests that compare the two. Before the window opens.
void SetSoftwareDrawing(bool on);

// Tells the page when a text field of the game took or gave up the focus since the last call (after
// each frame: fields take and give up the focus in a frame's input and update).
void TellPageTextWanted();

// Frames put on the canvas so far (unchanged frames are not).
int BlitCount();

}  // namespace platform::web
